/*
 * Tests the readers of the startup data: text messages, short labels, character profiles, map
 * descriptions and skirmish rows. Small builders lay out each binary file byte by byte, and the
 * tests pass the result straight to a parser, or write it into a temporary folder for a loader to
 * find by relative path. The parser tests check stored values, capacity and refusals; the loader
 * tests check the error boxes as well. Text lines and labels live in global tables, so a test that
 * uses them fills them first.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/GamePath.h"
#include "shell/CharacterProfiles.h"
#include "shell/MapInfo.h"
#include "shell/ProfileKey.h"
#include "shell/ShortLabels.h"
#include "shell/SkirmishInfo.h"
#include "shell/TextTable.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"

namespace {

// Byte fixtures written by hand here, so that a fault shared by our writer and reader shows.
void putInt(std::string& bytes, size_t offset, int32_t v) {
    // Grows the buffer when needed but never shortens it, so a field can be set inside a header or
    // appended at its end. The bytes go lowest first, and the cast to unsigned gives negatives
    // their two's complement form: -1 becomes four 0xff bytes.
    if (bytes.size() < offset + 4) bytes.resize(offset + 4, '\0');
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
}

void putText(std::string& bytes, size_t offset, const std::string& text) {
    if (bytes.size() < offset + text.size()) bytes.resize(offset + text.size(), '\0');
    std::memcpy(&bytes[offset], text.data(), text.size());
}

struct ProfileRow {
    std::string name;
    int32_t bonus[9];
};

// Builds a header of 66802 bytes, with the count and version as its last two integers, then
// records of 76 bytes: name at 0, second text at 16, two integers at 32 and 36, nine bonuses from
// 40. The count is independent of the number of rows, which lets a test claim more records than
// the file holds.
std::string profileFile(const std::vector<ProfileRow>& rows, int32_t count, int32_t version = 4547) {
    std::string bytes(66802, '\0');
    putText(bytes, 0, std::string("QORV CHARACTER PROFILE DATA FILE") + '\0');
    putInt(bytes, 66794, count);
    putInt(bytes, 66798, version);
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string record(76, '\0');
        putText(record, 0, rows[i].name.substr(0, 16));
        putText(record, 16, "second");
        putInt(record, 32, static_cast<int32_t>(i));
        putInt(record, 36, 100 + static_cast<int32_t>(i));
        for (int b = 0; b < 9; ++b) putInt(record, 40 + 4 * b, rows[i].bonus[b]);
        // Each record has its own key, one higher than the record before, and byte j is combined
        // with key + j cut to a byte. This must come after all fields are in place, since it
        // covers the whole record.
        uint8_t key = static_cast<uint8_t>(kProfileKey + i);
        for (size_t j = 0; j < 76; ++j) record[j] = static_cast<char>(record[j] ^ static_cast<uint8_t>(key + j));
        bytes += record;
    }
    return bytes;
}

// Stores each character as 255 minus its value, so 'A' (65) becomes 190. The padding stays plain
// zero and is not inverted, which is how the reader can tell where a short text ends.
std::string inverted(const std::string& text, size_t size) {
    std::string out(size, '\0');
    for (size_t i = 0; i < text.size() && i < size; ++i) out[i] = static_cast<char>(255 - static_cast<uint8_t>(text[i]));
    return out;
}

// The buffer starts at 128 bytes, and writing the count at offset 128 extends it to 132. That has
// to happen before the maps are appended, 32 + 80 = 112 bytes each, or they would begin where the
// count belongs.
std::string mapFile(const std::vector<std::pair<std::string, std::string>>& maps, int32_t count, char mark = 26) {
    std::string bytes(128, '\0');
    putText(bytes, 0, std::string("QORV MAP INFOMATION DATA FILE") + '\0');
    bytes[50] = mark;
    putInt(bytes, 128, count);
    for (const auto& m : maps) bytes += inverted(m.first, 32) + inverted(m.second, 80);
    return bytes;
}

// The count takes the last four bytes of the 25132-byte header. Each putInt at bytes.size() then
// appends one value, 23 to a row, and r * 100 + v - 3 makes every value show its row and column.
std::string skirmishFile(int rows, int32_t count, size_t minimumSize = 0) {
    std::string bytes(25132, '\0');
    putText(bytes, 0, std::string("QORV SKIRMISH INFOMATION DATA FILE") + '\0');
    putInt(bytes, 25128, count);
    for (int r = 0; r < rows; ++r)
        for (int v = 0; v < 23; ++v) putInt(bytes, bytes.size(), r * 100 + v - 3);
    if (bytes.size() < minimumSize) bytes.resize(minimumSize, '\0');
    return bytes;
}

// ASSERT_TRUE leaves only this helper, which has to return void for it; the calling test carries
// on after a failed write.
void writeGameFile(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(platform::writeFileAtomically(path, bytes.data(), bytes.size()));
}

}  // namespace

TEST(TextTable, LinesCommentsAndLineEnds) {
    std::string text =
        "// comment\n"
        "first\r\n"
        "\n"
        "\r\n"
        "x\n"
        " // not a comment\n"
        "/ single slash\n" +
        std::string(130, 'L') + "\n"
        "last without a line end";
    static TextTableLine table[8];
    // Six lines remain: the comment and both blank lines are skipped, the carriage return is
    // dropped, and 130 letters are cut to 127. A comment must start in the first column with two
    // slashes.
    EXPECT_EQ(parseTextMessages(text, table, 8), 6);
    EXPECT_STREQ(table[0], "first");
    EXPECT_STREQ(table[1], "x");  // one character is a line
    EXPECT_STREQ(table[2], " // not a comment");
    EXPECT_STREQ(table[3], "/ single slash");
    EXPECT_EQ(std::string(table[4]), std::string(127, 'L'));
    EXPECT_STREQ(table[5], "last without a line end");
    EXPECT_STREQ(table[6], "");

    static TextTableLine small[2];
    EXPECT_EQ(parseTextMessages("a\nb\nc\n", small, 2), 2);  // beyond the capacity: not stored
    EXPECT_STREQ(small[1], "b");
}

// A table of the given first line and then numbered lines, lines in all.
std::string textFile(const std::string& first, int lines) {
    std::string text = "// texts\n" + first + "\n";
    for (int i = 1; i < lines; ++i) text += "t" + std::to_string(i) + "\n";
    return text;
}

TEST(TextTable, LoadPicksTheLanguageFileOrReportsIt) {
    TempDir dir;
    // Locals are destroyed in reverse order, so cd ends before the folder it points into does.
    ScopedChdir cd(dir.path());
    ::mkdir("initdata", 0755);
    writeGameFile("initdata/msgeng.dat", textFile("Hello", kTextTableLinesUsed));
    writeGameFile("initdata/msgkor.dat", textFile("\xc7\xd1", kTextTableLinesUsed));
    // Language 2 reads msgeng.dat and language 1 reads msgkor.dat. Bytes above 0x7f must reach the
    // table unchanged.
    ASSERT_TRUE(loadTextMessages("initdata/", 2));
    EXPECT_STREQ(textTable[0], "Hello");
    ASSERT_TRUE(loadTextMessages("initdata/", 1));
    EXPECT_STREQ(textTable[0], "\xc7\xd1");

    // Missing, empty, and one line short of the texts the game uses: each refused with its box.
    writeGameFile("initdata/msgeng.dat", "");
    writeGameFile("initdata/msgkor.dat", textFile("short", kTextTableLinesUsed - 1));
    const struct {
        const char* folder;
        int language;
    } refused[] = {{"missing/", 2}, {"initdata/", 2}, {"initdata/", 1}};
    for (const auto& r : refused) {
        // A fresh capture for each case, so exactly one box is expected each time; the size is
        // asserted first because the next lines index the list.
        ErrorCapture capture;
        EXPECT_FALSE(loadTextMessages(r.folder, r.language)) << r.folder << r.language;
        ASSERT_EQ(capture.boxes().size(), 1u);
        EXPECT_EQ(capture.boxes()[0].header, "ERROR");
        EXPECT_EQ(capture.boxes()[0].message, "Text Message Data File Not Found");
    }
}

TEST(ShortLabels, CopiedFromTheTextTableAndCut) {
    for (int line = 441; line <= 470; ++line) std::snprintf(textTable[line], kTextTableLineSize, "L%d", line);
    std::snprintf(textTable[456], kTextTableLineSize, "%s", "A very long label for death match");
    copyShortLabels();
    EXPECT_STREQ(lobbyShortLabels[2], "L443");
    EXPECT_STREQ(offLabels[1], "L444");
    EXPECT_STREQ(onLabels[0], "L445");
    EXPECT_STREQ(gameTypeLabels[0], "A very long label f");
    EXPECT_STREQ(gameTypeLabels[14], "L470");
}

TEST(CharacterProfiles, TransformUsesKeyPlusPositionAsAByte) {
    uint8_t record[76] = {};
    xorRecordBy(record, 0xff);
    // The record is all zero, so the result is the key stream itself: 0xff + 0 is 0xff, 0xff + 1
    // wraps to 0, and 0xff + 75 wraps to 74. Applying it twice restores the record.
    EXPECT_EQ(record[0], 0xff);
    EXPECT_EQ(record[1], 0x00);
    EXPECT_EQ(record[75], 74);
    xorRecordBy(record, 0xff);
    for (uint8_t b : record) ASSERT_EQ(b, 0);
}

TEST(CharacterProfiles, ReadsRecordsAndClampsBonuses) {
    std::vector<ProfileRow> rows = {
        {"Kestrel", {30, 31, -5, 0, 10, 20, 30, 50, 1}},
        {"SixteenCharsName", {0, 0, 0, 0, 0, 0, 0, 51, 31}},
    };
    CharacterProfile profiles[4];
    int count = -1;
    ASSERT_EQ(parseCharacterProfiles(profileFile(rows, 2), profiles, 4, count), ProfileFileResult::ok);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(profiles[0].name, "Kestrel");
    EXPECT_STREQ(profiles[0].secondText, "second");
    EXPECT_EQ(profiles[1].textIndex, 1);
    EXPECT_EQ(profiles[1].number, 101);
    // A bonus above its limit becomes 0 and is not lowered to the limit: 31 turns to 0 at
    // positions 1 and 8, and 51 at position 7, where 50 is still kept. The -5 passes unchanged.
    const int32_t first[9] = {30, 0, -5, 0, 10, 20, 30, 50, 1};
    const int32_t second[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int b = 0; b < 9; ++b) {
        EXPECT_EQ(profiles[0].bonus[b], first[b]) << b;
        EXPECT_EQ(profiles[1].bonus[b], second[b]) << b;
    }
    EXPECT_STREQ(profiles[1].name, "SixteenCharsName");  // a full field stays terminated
}

TEST(CharacterProfiles, RefusedFiles) {
    const ProfileRow one = {"One", {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    std::string good = profileFile({one, one}, 2);
    std::string badHeader = good;
    badHeader[32] = 'X';  // the text must end with its zero byte
    struct Case {
        std::string bytes;
        ProfileFileResult result;
        int count;
        const char* what;
    };
    // The parser has room for two records here. Three records with a count of 3 are accepted and
    // two stored, but a count of 3 over two records is refused, although the third would not be
    // stored anyway: the file must hold all it claims.
    const Case cases[] = {
        {good, ProfileFileResult::ok, 2, "good"},
        {profileFile({one, one}, 2, 4546), ProfileFileResult::wrongVersion, 0, "wrong version"},
        {badHeader, ProfileFileResult::bad, 0, "header without its zero byte"},
        {good.substr(0, 9999), ProfileFileResult::bad, 0, "9999 bytes"},
        {good.substr(0, 10000), ProfileFileResult::bad, 0, "ends before the count"},
        {profileFile({one, one}, 3), ProfileFileResult::bad, 0, "ends before the third record"},
        {good.substr(0, good.size() - 1), ProfileFileResult::bad, 0, "last record cut"},
        {profileFile({}, -1), ProfileFileResult::bad, 0, "negative count"},
        {profileFile({one, one, one}, 3), ProfileFileResult::ok, 2, "beyond the capacity: not stored"},
        {profileFile({one, one}, 1000000), ProfileFileResult::bad, 0, "count far beyond the file"},
        {profileFile({}, 0), ProfileFileResult::ok, 0, "no records"},
    };
    for (const Case& c : cases) {
        CharacterProfile profiles[2];
        // Starting from -1 shows that the parser sets the count itself, to 0 when it refuses a
        // file.
        int count = -1;
        EXPECT_EQ(parseCharacterProfiles(c.bytes, profiles, 2, count), c.result) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }
}

TEST(CharacterProfiles, LoadShowsItsMessages) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    ::mkdir("initdata", 0755);
    const ProfileRow one = {"One", {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    writeGameFile("initdata/profeng.dat", profileFile({one}, 1));
    writeGameFile("initdata/profkor.dat", profileFile({one}, 1, 1));
    ASSERT_TRUE(loadCharacterProfiles("initdata/", 2));
    EXPECT_EQ(characterProfileCount, 1);

    // Opened after the good load, so the two boxes belong to the two failing loads, in call order:
    // the wrong version first, then the missing folder.
    ErrorCapture capture;
    EXPECT_FALSE(loadCharacterProfiles("initdata/", 1));
    EXPECT_FALSE(loadCharacterProfiles("missing/", 2));
    ASSERT_EQ(capture.boxes().size(), 2u);
    EXPECT_EQ(capture.boxes()[0].header, "ERROR");
    EXPECT_EQ(capture.boxes()[0].message, "Character Profile wrong version");
    EXPECT_EQ(capture.boxes()[1].message, "Character Profile Data File Not Found");
}

TEST(MapInfo, NamesDescriptionsAndBlanks) {
    MapInfo maps[4];
    int count = -1;
    // Trailing blanks are cut from a name. The second map fills its 32 and 80 bytes completely, so
    // the file has no zero after those texts and the parser must end them itself.
    ASSERT_TRUE(parseMapInfo(mapFile({{"Dunes   ", "Sand and wind"}, {std::string(32, 'n'), std::string(80, 'd')}}, 2),
                             maps, 4, count));
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(maps[0].name, "Dunes");
    EXPECT_STREQ(maps[0].description, "Sand and wind");
    EXPECT_EQ(std::string(maps[1].name), std::string(32, 'n'));
    EXPECT_EQ(std::string(maps[1].description), std::string(80, 'd'));

    char text[] = "AB";
    // The size includes the closing zero, which has to stay zero; inverting it to 255 would lose
    // the end of the text.
    invertTextBytes(text, sizeof text);
    EXPECT_EQ(static_cast<uint8_t>(text[0]), 255 - 'A');
    EXPECT_EQ(text[2], 0);
}

TEST(MapInfo, RefusedFiles) {
    std::string good = mapFile({{"a", "b"}, {"c", "d"}}, 2);
    std::string badText = good;
    badText[0] = 'q';
    struct Case {
        std::string bytes;
        bool ok;
        int count;
        const char* what;
    };
    const Case cases[] = {
        {good, true, 2, "good"},
        {mapFile({{"a", "b"}}, 1, 25), false, 0, "byte 50 not 26"},
        {badText, false, 0, "header text"},
        {good.substr(0, 130), false, 0, "ends inside the count"},
        {good.substr(0, good.size() - 1), false, 0, "last map cut"},
        {mapFile({{"a", "b"}, {"c", "d"}, {"e", "f"}}, 3), true, 2, "beyond the capacity: not stored"},
        {mapFile({}, -2), false, 0, "negative count"},
        {"", false, 0, "empty"},
    };
    for (const Case& c : cases) {
        MapInfo maps[2];
        int count = -1;
        EXPECT_EQ(parseMapInfo(c.bytes, maps, 2, count), c.ok) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }

    TempDir dir;
    ScopedChdir cd(dir.path());
    ErrorCapture capture;
    EXPECT_FALSE(loadMapInfo("initdata/"));
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].message, "Map Infomation Data File Not Found");
}

TEST(SkirmishInfo, RowsAndRefusedFiles) {
    SkirmishRow rows[3];
    int count = -1;
    ASSERT_TRUE(parseSkirmishInfo(skirmishFile(2, 2), rows, 3, count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(rows[0].value[0], -3);
    // Row 1 holds 100 + v - 3, so 118 means that SKIRMISH_FRAG_LIMIT is column 21.
    EXPECT_EQ(rows[1].value[SKIRMISH_FRAG_LIMIT], 118);

    std::string badText = skirmishFile(1, 1);
    badText[5] = 'x';
    struct Case {
        std::string bytes;
        bool ok;
        int count;
        const char* what;
    };
    // Again the file must hold every row it counts, even rows beyond the capacity of two: 3 of 3
    // rows pass, 2 of 3 do not. Cutting at 25130 leaves two of the count's four bytes.
    const Case cases[] = {
        {skirmishFile(3, 3), true, 2, "beyond the capacity: not stored"},
        {skirmishFile(2, 3), false, 0, "ends before the third row"},
        {skirmishFile(0, 0), true, 0, "no rows"},
        {skirmishFile(0, 0).substr(0, 9999), false, 0, "9999 bytes"},
        {skirmishFile(0, 0).substr(0, 25130), false, 0, "ends inside the count"},
        {badText, false, 0, "header text"},
        {skirmishFile(0, -1), false, 0, "negative count"},
    };
    for (const Case& c : cases) {
        SkirmishRow two[2];
        EXPECT_EQ(parseSkirmishInfo(c.bytes, two, 2, count), c.ok) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }

    TempDir dir;
    ScopedChdir cd(dir.path());
    ErrorCapture capture;
    // The temporary folder is empty, so the load fails on a missing file and must show one box.
    EXPECT_FALSE(loadSkirmishInfo("initdata/"));
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].message, "Skirmish Data File Not Found");
}
