/*
 * Turns text tables of character profiles into the binary files the game loads, one per language,
 * and makes fuzz seeds of the same format. Text is first parsed into CharacterProfileSource
 * values, which are then packed into fixed-size records behind a header, a count and a version.
 * Both halves report failure through a bool and an error text, and the build step prints that text
 * with the source path. The seeds skip the parser and go straight to the packer.
 */
#include "CharacterProfileWriter.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "Registry.h"
#include "TableSource.h"
#include "shell/CharacterProfiles.h"
#include "shell/ProfileKey.h"

namespace qorvdata {

bool buildCharacterProfiles(const std::vector<CharacterProfileSource>& profiles, std::string& out,
                            std::string& error) {
    out.assign(kCharacterProfileHeaderSize, '\0');
    std::memcpy(&out[0], kCharacterProfileHeader, std::strlen(kCharacterProfileHeader));
    // Zeroes fill the gap between header and count, so the count lands exactly at its fixed
    // offset.
    out.resize(kCharacterProfileCountOffset, '\0');
    appendInt32(out, static_cast<int32_t>(profiles.size()));
    appendInt32(out, kCharacterProfileVersion);
    for (size_t i = 0; i < profiles.size(); ++i) {
        const CharacterProfileSource& p = profiles[i];
        // Checked before the copies below, which would otherwise run into the next field. Exactly
        // 16 bytes is allowed and leaves no terminating zero.
        if (p.name.size() > 16 || p.secondText.size() > 16) {
            error = "profile " + std::to_string(i) + ": a text is longer than 16 bytes";
            return false;
        }
        std::string record(32, '\0');
        std::memcpy(&record[0], p.name.data(), p.name.size());
        std::memcpy(&record[16], p.secondText.data(), p.secondText.size());
        appendInt32(record, p.textIndex);
        appendInt32(record, p.number);
        for (int32_t b : p.bonus) appendInt32(record, b);
        // Runs once the record is complete, so the numbers are transformed along with the texts.
        // The key grows by one per record and wraps at 256, so a record's bytes depend on its
        // position and reordering profiles changes them.
        xorRecordBy(reinterpret_cast<uint8_t*>(&record[0]), static_cast<uint8_t>(kProfileKey + i));
        out += record;
    }
    return true;
}

// On failure out keeps the rows parsed before the bad one. Text length is not checked here but
// when the records are built.
bool readCharacterProfileSource(const std::string& text, bool korean, std::vector<CharacterProfileSource>& out,
                                std::string& error) {
    std::vector<SourceRow> rows;
    if (!readTableSource(text, 5, rows, error)) return false;
    out.clear();
    for (const SourceRow& row : rows) {
        CharacterProfileSource p{};
        int textIndex = 0, number = 0;
        if (!toGameText(row.fields[0], korean, p.name, error) ||
            !toGameText(row.fields[1], korean, p.secondText, error) || !sourceInt(row, 2, textIndex, error) ||
            !sourceInt(row, 3, number, error)) {
            error = "line " + std::to_string(row.line) + ": " + error;
            return false;
        }
        p.textIndex = textIndex;
        p.number = number;
        std::istringstream bonuses(row.fields[4]);
        int count = 0;
        int v = 0;
        while (bonuses >> v) {
            // Extra numbers are counted but not stored, so a tenth one makes the count wrong
            // without writing past the array.
            if (count < 9) p.bonus[count] = v;
            ++count;
        }
        // The end-of-input test catches trailing junk: nine numbers followed by "x" stop the loop
        // with the count right but text left over. Trailing spaces are accepted.
        if (count != 9 || !bonuses.eof()) {
            error = "line " + std::to_string(row.line) + ": nine bonuses expected";
            return false;
        }
        out.push_back(p);
    }
    return true;
}

namespace {

bool writeCharacterProfiles(const GameContext& context) {
    struct Language {
        const char* source;
        const char* target;
        bool korean;
    };
    const Language languages[] = {{"tables/profiles-english.txt", "initdata/profeng.dat", false},
                                  {"tables/profiles-korean.txt", "initdata/profkor.dat", true}};
    for (const Language& l : languages) {
        std::string path = context.contentDir + "/" + l.source;
        std::string source, bytes, error;
        std::vector<CharacterProfileSource> profiles;
        if (!readFile(path, source)) {
            std::fprintf(stderr, "qorvdata: cannot read %s\n", path.c_str());
            return false;
        }
        if (!readCharacterProfileSource(source, l.korean, profiles, error) ||
            !buildCharacterProfiles(profiles, bytes, error)) {
            std::fprintf(stderr, "qorvdata: %s: %s\n", path.c_str(), error.c_str());
            return false;
        }
        // Languages are written in turn, so a failure in the second leaves the first file already
        // written.
        if (!writeFile(context.outDir + "/" + l.target, bytes)) return false;
    }
    return true;
}

bool profileSeeds(const std::string& dir) {
    std::vector<CharacterProfileSource> two = {
        {"Kestrel", "Iron Wing", 0, 34, {30, 31, -5, 0, 10, 20, 30, 50, 1}},
        {"SixteenCharsName", "\xc7\xd1", 1, 21, {0, 0, 0, 0, 0, 0, 0, 51, 31}},
    };
    std::string good, none, error;
    if (!buildCharacterProfiles(two, good, error) || !buildCharacterProfiles({}, none, error)) return false;
    // Ten bytes are less than one record, so the count still says two while the second record is
    // cut short.
    std::string truncated = good.substr(0, good.size() - 10);
    return writeFile(dir + "/two.dat", good) && writeFile(dir + "/none.dat", none) &&
           writeFile(dir + "/truncated.dat", truncated);
}

QORVDATA_REGISTER(GameStep{20, "character profiles", writeCharacterProfiles});
QORVDATA_REGISTER(SeedMaker{"profiles", profileSeeds});

}  // namespace
}  // namespace qorvdata
