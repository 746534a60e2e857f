#pragma once
#include <string>
#include <vector>

// The mission index initdata/qorv.mis from content/missions.txt.
namespace qorvdata {

struct MissionSource {
    std::string title, label, summary;  // the game's bytes
    int number = 0;
    int statusLine = 0;
    std::string text;  // the briefing, lines joined with CR LF
};

// The file: header, records, text sizes, the ten-byte gap and the texts. False (with the
// reason) for a text that does not fit its field.
bool buildMissionFile(const std::vector<MissionSource>& missions, std::string& out, std::string& error);

// The missions of a source text; false (with the reason and line) for a malformed block.
bool readMissionSource(const std::string& text, std::vector<MissionSource>& missions, std::string& error);

}  // namespace qorvdata
