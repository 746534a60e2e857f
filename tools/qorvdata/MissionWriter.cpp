/*
 * Turns the mission source text into the binary mission index and makes damaged variants of that
 * index as seeds. In the build step, readMissionSource parses the text into MissionSource values
 * whose strings are already in the game's encoding, and buildMissionFile then only measures, pads
 * and copies those bytes. Both return false with a reason in error, which writeMissions prints
 * together with the path of the source. The seeds skip the parser and call the builder directly,
 * then overwrite bytes of its result.
 */
#include "MissionWriter.h"

#include <cstdio>
#include <cstdlib>

#include "Registry.h"
#include "TableSource.h"
#include "screens/MissionFile.h"

namespace qorvdata {
namespace {

// A text must be shorter than its field, so at least one zero byte follows it: in a field of 4,
// "abc" gets one zero and "abcd" is refused. Nothing is appended on refusal, but fields written
// before stay in out.
bool field(std::string& out, const std::string& text, size_t size, const char* name, std::string& error) {
    if (text.size() >= size) {
        error = std::string(name) + " \"" + text + "\" does not fit its " + std::to_string(size) + " bytes";
        return false;
    }
    out += text;
    out.append(size - text.size(), '\0');
    return true;
}

bool numberOf(const std::string& word, int& value) {
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "12x" leaves end on the x and is
    // refused. The empty word needs its own test, since there end already stands on the
    // terminator. The value is set only after all tests pass.
    if (word.empty() || *end || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace

bool buildMissionFile(const std::vector<MissionSource>& missions, std::string& out, std::string& error) {
    out.clear();
    // The header is the mission count and three zero words.
    appendInt32(out, static_cast<int32_t>(missions.size()));
    for (int i = 0; i < 3; ++i) appendInt32(out, 0);
    for (const MissionSource& m : missions) {
        appendInt32(out, 0);
        // The order of the fields and words here is the record layout itself. A text that does not
        // fit ends the build with out partly filled, so a caller must not use out after false.
        if (!field(out, m.title, kMissionTitleSize, "title", error) ||
            !field(out, m.label, kMissionLabelSize, "label", error) ||
            !field(out, m.summary, kMissionSummarySize, "summary", error))
            return false;
        appendInt32(out, m.number);
        appendInt32(out, 0);
        appendInt32(out, m.statusLine);
        appendInt32(out, 0);
    }
    // The sizes stand in a table of their own, in mission order, and no offsets are stored: with
    // sizes 5 and 3 the second text starts 5 bytes into the text area. The loop that appends the
    // texts must therefore keep the same order.
    for (const MissionSource& m : missions) appendInt32(out, static_cast<int32_t>(m.text.size()));
    out.append(kMissionGapSize, '\0');
    for (const MissionSource& m : missions) out += m.text;
    return true;
}

// Works line by line with two states: inside a text, lines are content until "end"; outside, they
// are keys of the latest mission. A source without any mission gives an empty list and true.
bool readMissionSource(const std::string& text, std::vector<MissionSource>& missions, std::string& error) {
    missions.clear();
    bool korean = false, inText = false, inMission = false;
    int lineNo = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its line end; start then passes the end of the text and the loop
        // stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        // This comes before the test for blank lines and "#", so inside a text both are kept as
        // content. A briefing line that is exactly "end" cannot be written, as it closes the text.
        if (inText) {
            if (line == "end") {
                inText = false;
                continue;
            }
            std::string bytes;
            if (!toGameText(line, korean, bytes, error)) {
                error = where + error;
                return false;
            }
            MissionSource& m = missions.back();
            // The separator goes before a line and only when the text has bytes already, so there
            // is none after the last line. "A", an empty line and "B" become A, two CR LF pairs
            // and B. A second text block in one mission continues the first.
            if (!m.text.empty()) m.text += "\r\n";
            m.text += bytes;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        // The value is all that follows the first space, further spaces included, so titles may
        // hold several words.
        const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (key == "mission") {
            if (value != "english" && value != "korean") {
                error = where + "a mission is english or korean";
                return false;
            }
            // The language holds for all keys and texts up to the next mission line, so it has to
            // be known before any of them is converted.
            korean = value == "korean";
            missions.emplace_back();
            inMission = true;
            continue;
        }
        // Guards missions.back() below, which needs at least one element.
        if (!inMission) {
            error = where + "a block starts with \"mission LANGUAGE\"";
            return false;
        }
        MissionSource& m = missions.back();
        std::string bytes;
        if (key == "title" || key == "label" || key == "summary") {
            if (!toGameText(value, korean, bytes, error)) {
                error = where + error;
                return false;
            }
            (key == "title" ? m.title : key == "label" ? m.label : m.summary) = bytes;
        } else if (key == "number" || key == "status") {
            if (!numberOf(value, key == "number" ? m.number : m.statusLine)) {
                error = where + key + " needs a number";
                return false;
            }
        } else if (key == "text") {
            inText = true;
        } else {
            error = where + "unknown key \"" + key + "\"";
            return false;
        }
    }
    // Without this test a forgotten "end" would take the following missions into the text
    // unnoticed.
    if (inText) {
        error = "a text has no \"end\"";
        return false;
    }
    return true;
}

namespace {

bool writeMissions(const GameContext& context) {
    const std::string path = context.contentDir + "/missions.txt";
    std::string source, file, error;
    std::vector<MissionSource> missions;
    if (!readFile(path, source)) {
        std::fprintf(stderr, "qorvdata: cannot read %s\n", path.c_str());
        return false;
    }
    // The build runs only after a successful parse, so error holds the reason of whichever failed
    // first.
    if (!readMissionSource(source, missions, error) || !buildMissionFile(missions, file, error)) {
        std::fprintf(stderr, "qorvdata: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return writeFile(context.outDir + "/initdata/qorv.mis", file);
}

MissionSource seedMission(const std::string& title, const std::string& text) {
    MissionSource m;
    m.title = title;
    m.label = "LABEL";
    m.summary = "A summary|on two lines";
    m.number = 7;
    m.statusLine = 8;
    m.text = text;
    return m;
}

bool missionSeeds(const std::string& dir) {
    std::string good, empty, error;
    const std::vector<MissionSource> two = {
        seedMission("First", "One line\r\nand \xc7\xd1\xb1\xdb on the next|and a third"),
        seedMission("Second", std::string(300, 'x'))};
    if (!buildMissionFile(two, good, error) || !buildMissionFile({}, empty, error)) return false;
    std::vector<MissionSource> many(31, seedMission("M", "t"));
    std::string crowded;
    if (!buildMissionFile(many, crowded, error)) return false;
    // A negative size, a size past the end, a file cut inside its records.
    std::string negative = good, past = good;
    // The size table starts right after the header and the two records.
    const size_t sizes = kMissionHeaderSize + 2 * kMissionRecordSize;
    // Four bytes of 0xff make the first size -1 in either byte order.
    negative[sizes] = '\xff', negative[sizes + 1] = '\xff', negative[sizes + 2] = '\xff', negative[sizes + 3] = '\xff';
    // Changes the first byte of the second size, which was 300 (0x012c). With the low byte stored
    // first it becomes 0x017f, 383, which is 83 more than the text has.
    past[sizes + 4] = '\x7f';
    return writeFile(dir + "/good.mis", good) && writeFile(dir + "/empty.mis", empty) &&
           writeFile(dir + "/crowded.mis", crowded) && writeFile(dir + "/negative.mis", negative) &&
           writeFile(dir + "/past.mis", past) && writeFile(dir + "/cut.mis", good.substr(0, 300));
}

}  // namespace

QORVDATA_REGISTER(GameStep{20, "mission index", writeMissions});
QORVDATA_REGISTER(SeedMaker{"missionfile", missionSeeds});

}  // namespace qorvdata
