/*
 * Feeds command lines to the parser and checks the three launch globals it sets: quick launch,
 * hosting and the address to join. Each case runs in an empty folder of its own, because -net
 * depends on a file in the current one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/CommandLine.h"
#include "tests/support/TempDir.h"

namespace {
struct Case {
    std::string line;
    bool connectFile;
    int quick;
    int hosts;
    const char* address;  // null: launchAddress untouched
};

void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Declared before the ScopedChdir, so the working folder is left before the temporary one
        // is destroyed.
        TempDir dir;
        if (c.connectFile) {
            FILE* f = std::fopen(dir.file("qorvwl.dat").c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
        }
        ScopedChdir cd(dir.path());
        std::snprintf(launchAddress, sizeof launchAddress, "untouched");
        // Seven is no expected result, so even a plain start with zeros proves that the parser
        // wrote both values.
        quickLaunchMode = launchHostsGame = 7;
        parseCommandLine(c.line.c_str());
        EXPECT_EQ(quickLaunchMode, c.quick) << '"' << c.line << '"';
        EXPECT_EQ(launchHostsGame, c.hosts) << '"' << c.line << '"';
        EXPECT_STREQ(launchAddress, c.address ? c.address : "untouched") << '"' << c.line << '"';
    }
}
}  // namespace

TEST(CommandLine, Table) {
    runCases({
        {"", false, 0, 0, nullptr},
        {"x", false, 0, 0, nullptr},
        {"-net", true, 1, 1, nullptr},
        {"-net", false, 0, 0, nullptr},  // no game-connect file: the menus start
        {"-NET", true, 0, 0, nullptr},   // exact and case-sensitive
        {"-net -net", true, 0, 0, nullptr},
        {"-ip", false, 0, 0, nullptr},
        {"a -ip", false, 0, 0, nullptr},
        {"a -ip 10.0.0.1", false, 1, 0, "10.0.0.1"},
        {"whatever -ip host.example", false, 1, 0, "host.example"},
        {"a -ip 10.0.0.1 extra", false, 0, 0, nullptr},
        {"-ip a b", false, 0, 0, nullptr},  // "-ip" must be second
        {"a  -ip   10.0.0.2", false, 1, 0, "10.0.0.2"},  // runs of blanks split once
    });
}

TEST(CommandLine, LengthLimits) {
    std::string address(1019, 'h');
    std::string fits = "a -ip " + address;  // 1025 characters: too long, counts as empty
    runCases({{fits, false, 0, 0, nullptr}});

    // The prefix takes 6 characters, so 1018 more make 1024, the longest line accepted.
    std::string shorter = "a -ip " + std::string(1018, 'h');  // exactly 1024
    runCases({{shorter, false, 1, 0, std::string(1018, 'h').c_str()}});
}

TEST(CommandLine, ManyWordsDoNotOverrunTheTokenList) {
    std::string line;
    // The connect file exists in this case, yet 400 words must not count as a lone -net.
    for (int i = 0; i < 400; ++i) line += "w ";
    runCases({{line, true, 0, 0, nullptr}});
}
