/*
 * Checks which lines of a source file forEachSourceLine hands to its callback, in what order, and
 * what makes it return false, using files written into a temporary directory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/qorvdata/Registry.h"
#include "tools/qorvdata/TableSource.h"

namespace {

struct LineCase {
    const char* text;
    bool ok;
    // The callback appends the number it reads to the word, so "a1 c3" stands for two accepted
    // lines and a bare word at the end for the line that was refused.
    const char* seen;  // first words handed over, in order
};

TEST(TableSourceTest, SourceLinesSkipBlanksAndCommentsAndStopAtARefusedLine) {
    const LineCase cases[] = {
        {"", true, ""},
        {"# only a comment\n\n   \n", true, ""},
        {"a 1\n#b 2\n  c 3 4\nd 5", true, "a1 c3 d5"},
        {"a 1\nbad 2\nc 3\n", false, "a1 bad"},
        {"a x\n", false, "a"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        ASSERT_TRUE(qorvdata::writeFile(dir.file("src.txt"), c.text));
        std::string seen;
        bool ok = qorvdata::forEachSourceLine(dir.file("src.txt"), [&](const std::string& word, std::istream& in) {
            if (!seen.empty()) seen += ' ';
            seen += word;
            int n = 0;
            if (word == "bad" || !(in >> n)) return false;
            seen += std::to_string(n);
            return true;
        });
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(seen, c.seen) << c.text;
    }
}

TEST(TableSourceTest, MissingSourceFileFails) {
    TempDir dir;
    bool called = false;
    EXPECT_FALSE(qorvdata::forEachSourceLine(dir.file("none.txt"), [&](const std::string&, std::istream&) {
        called = true;
        return true;
    }));
    // The callback would accept any line, so the false result comes from the file itself and not
    // from a refusal.
    EXPECT_FALSE(called);
}

}  // namespace
