#pragma once
// What the stage writer's section readers share.
#include <map>
#include <string>

#include "StageWriter.h"
#include "WordSource.h"
#include "engine/FileHelpers.h"

namespace qorvdata {
namespace stagesource {

inline std::string folded(std::string name) {
    toUpperPath(name.data());
    return name;
}

inline bool isLabel(const std::string& word) { return word.size() > 1 && word[0] == '@'; }

inline void appendRecord(std::string& out, const unsigned char* bytes, size_t size) {
    out.append(reinterpret_cast<const char*>(bytes), size);
}

// Keyword values after the fixed words of a line: "flags 8 trigger 30 ...".
struct Options {
    std::map<std::string, size_t> at;  // keyword -> index of its first value

    bool read(const WordLine& line, size_t first, const std::map<std::string, int>& arity, std::string& why) {
        for (size_t i = first; i < line.words.size();) {
            auto found = arity.find(line.words[i]);
            if (found == arity.end()) {
                why = "unknown option '" + line.words[i] + "'";
                return false;
            }
            if (i + size_t(found->second) >= line.words.size()) {
                why = "'" + line.words[i] + "' takes " + std::to_string(found->second) + " values";
                return false;
            }
            at[line.words[i]] = i + 1;
            i += size_t(found->second) + 1;
        }
        return true;
    }
    bool has(const std::string& key) const { return at.count(key) > 0; }
    bool getFloat(const WordLine& line, const std::string& key, float& v, std::string& why) const {
        return !has(key) || wordFloat(line, at.at(key), v, why);
    }
    bool getInt(const WordLine& line, const std::string& key, int& v, std::string& why) const {
        return !has(key) || wordInt(line, at.at(key), v, why);
    }
};

// Labels of one stage's records, by kind: objects, item points, triggers and spawn records.
struct StageLabels {
    std::map<std::string, int> objects, spawns;
};

bool readObjects(const std::string& path, const std::vector<WordLine>& lines, const std::string& stageName, const StageCatalogue& catalogue,
                 StageBuild& stage, StageLabels& labels, std::string& error);
bool readPoints(const std::string& path, const std::vector<WordLine>& lines, const StageCatalogue& catalogue, StageBuild& stage, std::string& error);
// After the objects and the actors, whose labels and counts the commands use.
bool readMission(const std::string& path, const std::vector<WordLine>& lines, const std::string& stageName, const std::string& gameDir,
                 const StageCatalogue& catalogue, const StageLabels& labels, StageBuild& stage, std::string& error);
bool readActors(const std::string& path, const std::vector<WordLine>& lines, const StageCatalogue& catalogue, StageBuild& stage, StageLabels& labels,
                std::string& error);

}  // namespace stagesource
}  // namespace qorvdata
