/*
 * Checks the two text helpers that cut a stream into lines and a line into words. readTextLineFrom
 * fills a fixed buffer per call until the input ends; splitWordsBy then works inside such a buffer
 * and returns how many words it found.
 */
#include "engine/LineReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
// Takes the text by value because fmemopen needs a writable buffer, which must live until the file
// is closed.
std::vector<std::string> linesOf(std::string text) {
    std::vector<std::string> lines;
    FILE* f = fmemopen(text.data(), text.size(), "rb");
    // A marker line instead of an empty list, so a failed open cannot pass for empty input.
    if (!f) return {"<fmemopen failed>"};
    char line[kTextLineSize];
    while (readTextLineFrom(f, line)) lines.emplace_back(line);
    std::fclose(f);
    return lines;
}
}  // namespace

TEST(LineReader, LinesEndAtLineFeedsAndLongOnesAreCut) {
    // Of the 300 characters 255 are kept; the other 45 are dropped and do not come back as a line
    // of their own.
    const std::string longLine = std::string(300, 'a') + "\nnext";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty", "", {}},
        {"last line without a feed", "v 1 2 3\nf 1 2 3", {"v 1 2 3", "f 1 2 3"}},
        {"empty lines", "\n\nx\n", {"", "", "x"}},
        {"a carriage return stays", "usemtl a\r\n", {"usemtl a\r"}},
        {"255 characters kept, the rest of the line skipped", longLine, {std::string(255, 'a'), "next"}},
    };
    for (const Case& c : cases) EXPECT_EQ(linesOf(c.text), c.lines) << c.what;
}

TEST(LineReader, WordsSplitAtAnySeparatorUpToTheLimit) {
    struct Case {
        const char* text;
        int maxWords;
        std::vector<std::string> words;
    } cases[] = {
        {"  f 1/2/3\t4//5  ", 8, {"f", "1", "2", "3", "4", "5"}},
        {"a b c d", 2, {"a", "b"}},
        {"/// \t", 8, {}},
        {"", 8, {}},
    };
    for (const Case& c : cases) {
        // The split writes into the text, so the literal is copied first. The words point into
        // this copy, which has to outlive the comparison.
        std::string text = c.text;
        // Eight is the largest limit in the table; a row with a higher one would need a longer
        // array.
        char* words[8];
        const int n = splitWordsBy(text.data(), " \t/", words, c.maxWords);
        EXPECT_EQ(std::vector<std::string>(words, words + n), c.words) << '"' << c.text << '"';
    }
}
