/*
 * Checks the patch list format from raw text to usable values. The reader cuts text into records
 * of three strings; separate functions then turn the size line into a number, the command into an
 * enum and the name into a relative path. Most tests walk a table of inputs with expected results,
 * and the last one sends written records back through the reader.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "patcher/PatchListReader.h"

namespace {

// The size field is compared only for accepted lines.
struct SizeCase {
    const char* line;
    bool accepted;
    uint32_t size;
};

TEST(PatchListSize, HexadecimalLines) {
    // Reading stops at the first character that is not a hexadecimal digit: "1AZ" gives 1 * 16 +
    // 10 = 26. The limit is the value and not the digit count: twelve digits with leading zeros
    // pass, while "100000000" needs 33 bits and is refused.
    const SizeCase cases[] = {
        {"1A", true, 26},          {"0x1A", true, 26},      {"0X1a", true, 26},
        {"1A\t", true, 26},        {"1AZ", true, 26},       {"0", true, 0},
        {"FFFFFFFF", true, 0xFFFFFFFFu}, {"00000000001A", true, 26},
        // Without digits at the start (the tab stays, blanks are gone by now): 0.
        {"zz", true, 0},           {"", true, 0},           {"0x", true, 0},
        {"\t1A", true, 0},         {"-1", true, 0},         {"G1", true, 0},
        {"100000000", false, 0},   {"12345678901234", false, 0},
    };
    for (const auto& c : cases) {
        // A nonzero start value shows that an accepted line without digits really stores 0 and
        // does not just leave the variable alone.
        uint32_t size = 12345;
        EXPECT_EQ(parsePatchSize(c.line, size), c.accepted) << '"' << c.line << '"';
        if (c.accepted) {
            EXPECT_EQ(size, c.size) << '"' << c.line << '"';
        }
    }
}

// Goes through the reader because that is where blanks are dropped: "1 A" arrives as "1A", hence
// 26.
TEST(PatchListSize, BlanksAreRemovedBeforeReading) {
    PatchListReader reader("1 A\r\nf\r\nCREATE\r\n");
    PatchRecord r;
    ASSERT_TRUE(reader.next(r));
    uint32_t size = 0;
    ASSERT_TRUE(parsePatchSize(r.sizeLine, size));
    EXPECT_EQ(size, 26u);
}

TEST(PatchListCommand, ExactAndCaseSensitive) {
    EXPECT_EQ(parsePatchCommand("CREATE"), PatchCommand::Create);
    EXPECT_EQ(parsePatchCommand("APPEND"), PatchCommand::Append);
    // A stray tab or CR also makes a command invalid; nothing is trimmed at this stage.
    for (const char* bad : {"create", "Append", "CREATE\t", "CREATEX", "", "\rCREATE"})
        EXPECT_EQ(parsePatchCommand(bad), PatchCommand::Invalid) << bad;
}

struct ReaderCase {
    const char* what;
    std::string text;
    std::vector<PatchRecord> records;
    // Checked only when true; false makes no claim about atEnd.
    bool endsAtLastCommand;  // the list ended inside the last command line
};

TEST(PatchListReader, LinesAndEnds) {
    // Longer than the 126 characters a name line may hold. The remaining 130 - 126 = 4 characters
    // are read as the command, and the real CREATE line then starts a record that never completes,
    // so one record is expected.
    const std::string longName(130, 'n');
    const ReaderCase cases[] = {
        {"empty list", "", {}, false},
        {"CR LF and LF", "4\r\na.txt\r\nCREATE\r\n2\nb\nAPPEND\n",
         {{"4", "a.txt", "CREATE"}, {"2", "b", "APPEND"}}, false},
        {"blanks go, tabs stay", "1 0\n my file .txt\n\tCREATE \n", {{"10", "myfile.txt", "\tCREATE"}}, false},
        {"command ended by the end of the list counts", "4\na\nCREATE", {{"4", "a", "CREATE"}}, true},
        {"list ends after the name line", "4\na\nCREATE\n4\nb\n", {{"4", "a", "CREATE"}}, false},
        {"list ends inside the name line", "4\na\nCREATE\n4\nb", {{"4", "a", "CREATE"}}, false},
        {"list ends inside the size line", "4\na\nCREATE\n4", {{"4", "a", "CREATE"}}, false},
        {"a long name is cut and its rest is the command", "4\n" + longName + "\nCREATE\n",
         {{"4", longName.substr(0, 126), "nnnn"}}, false},
        {"a long size line is cut", "123456789012345678\nname\nCREATE\n",
         {{"12345678901234", "5678", "name"}}, false},
        {"a lone CR stays", "4\na\rb\nCREATE\n", {{"4", "a\rb", "CREATE"}}, false},
    };
    for (const auto& c : cases) {
        PatchListReader reader(c.text);
        std::vector<PatchRecord> got;
        PatchRecord r;
        while (reader.next(r)) {
            got.push_back(r);
            // A command ended by the end of the text still counts as a record, so it is stored
            // before the loop stops.
            if (reader.atEnd()) break;
        }
        // Must be fatal: the loop below indexes both lists by the same position.
        ASSERT_EQ(got.size(), c.records.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].sizeLine, c.records[i].sizeLine) << c.what;
            EXPECT_EQ(got[i].name, c.records[i].name) << c.what;
            EXPECT_EQ(got[i].command, c.records[i].command) << c.what;
        }
        if (c.endsAtLastCommand) {
            EXPECT_TRUE(reader.atEnd()) << c.what;
        }
    }
}

// From a file the list is read a block at a time: a line end split between two blocks is
// still one line end, and the records are those of the same text in memory.
TEST(PatchListReader, AFileReadsAsItsText) {
    std::string text;
    while (text.size() < 65536 - 100) text += "4\r\nname\r\nCREATE\r\n";
    // A name whose CR ends the first block and whose LF begins the second.
    text += "4\r\n";
    // Each short record is 17 bytes, so the loop stops at 3850 records, or 65450 bytes, and the
    // size line makes 65453. A name of 82 characters then puts the CR at offset 65535 and the LF
    // at 65536. It stays below the length at which names are cut.
    text += std::string(65535 - text.size(), 'x') + "\r\nCREATE\r\n5\r\nlast\r\nAPPEND";
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
    // Besides going back to the start, this is the repositioning C requires between writing a
    // stream and reading it.
    std::rewind(f);
    PatchListReader fromFile(f), fromText(text);
    PatchRecord a, b;
    size_t records = 0;
    for (;;) {
        const bool more = fromFile.next(a);
        // Both readers advance in step, so a difference is reported at the first record where they
        // part.
        ASSERT_EQ(more, fromText.next(b)) << "record " << records;
        if (!more) break;
        ++records;
        EXPECT_EQ(a.sizeLine, b.sizeLine);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.command, b.command);
        ASSERT_EQ(fromFile.atEnd(), fromText.atEnd());
        // The text ends right after APPEND with no line end, so the loop leaves here with the last
        // record still in a and b.
        if (fromFile.atEnd()) break;
    }
    std::fclose(f);
    // Guards against both readers agreeing on a list that stopped too early; 3852 records are
    // expected.
    EXPECT_GT(records, 3000u);
    EXPECT_EQ(a.name, "last");
    EXPECT_EQ(a.command, "APPEND");
}

// Backslashes become slashes, while "." parts and doubled separators vanish. A ".." part is
// refused even where the path would stay inside, as in "a/..", but "..." is an ordinary name.
// Absolute paths, drive letters and names with no final file part are refused as well.
TEST(PatchTargetPath, OnlyNamesInsideTheFolder) {
    const struct {
        const char* name;
        const char* relative;  // null: refused
    } cases[] = {
        {"data\\x.dat", "data/x.dat"},
        {"a.txt", "a.txt"},
        {".\\a\\\\b", "a/b"},
        {"...", "..."},
        {"../outside", nullptr},
        {"..\\outside", nullptr},
        {"a\\..\\..\\b", nullptr},
        {"a/..", nullptr},
        {"/etc/passwd", nullptr},
        {"\\etc\\passwd", nullptr},
        {"C:\\x.txt", nullptr},
        {"", nullptr},
        {".", nullptr},
        {"dir\\", nullptr},
    };
    for (const auto& c : cases) {
        std::string out;
        bool ok = patchTargetPath(c.name, out);
        EXPECT_EQ(ok, c.relative != nullptr) << c.name;
        if (ok && c.relative) {
            EXPECT_EQ(out, c.relative) << c.name;
        }
    }
    std::string out;
    // Kept out of the table because a plain C string would end at the zero byte and test just "a".
    // The explicit length of 3 keeps the byte in the name.
    EXPECT_FALSE(patchTargetPath(std::string("a\0b", 3), out));
}

TEST(PatchListWriter, RecordsReadBack) {
    // The records are joined with nothing between them, so each must bring its own final line end
    // for the second to be found.
    std::string list = formatPatchRecord(26, "data\\x.dat", "CREATE") + formatPatchRecord(0, "y", "APPEND");
    PatchListReader reader(list);
    PatchRecord r;
    ASSERT_TRUE(reader.next(r));
    uint32_t size = 0;
    EXPECT_TRUE(parsePatchSize(r.sizeLine, size));
    EXPECT_EQ(size, 26u);
    EXPECT_EQ(r.name, "data\\x.dat");
    EXPECT_EQ(r.command, "CREATE");
    ASSERT_TRUE(reader.next(r));
    EXPECT_EQ(r.sizeLine, "0");
    EXPECT_EQ(r.command, "APPEND");
    // Nothing may follow the second command, or a third record would appear here.
    EXPECT_FALSE(reader.next(r));
}

}  // namespace
