#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qorvdata {

struct CharacterProfileSource {
    std::string name;        // game bytes, at most 16
    std::string secondText;  // game bytes, at most 16
    int32_t textIndex;
    int32_t number;
    int32_t bonus[9];
};

// profkor.dat / profeng.dat: header, the unread block, count, version and the records, each
// with its own key of the byte transform.
bool buildCharacterProfiles(const std::vector<CharacterProfileSource>& profiles, std::string& out,
                            std::string& error);

// Rows "name | second text | text index | number | nine bonuses" of a UTF-8 source.
bool readCharacterProfileSource(const std::string& text, bool korean, std::vector<CharacterProfileSource>& out,
                                std::string& error);

}  // namespace qorvdata
