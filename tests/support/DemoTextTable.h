#pragma once
// The demo folder's text table of one language (QORV_GAME_DIR) in textTable for a scope; the
// table as it was afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "shell/TextTable.h"

class DemoTextTable {
public:
    explicit DemoTextTable(int language = 0) : saved_(new TextTableLine[kTextTableLines]) {
        std::memcpy(saved_.get(), textTable, sizeof textTable);
        const char* game = std::getenv("QORV_GAME_DIR");
        EXPECT_NE(game, nullptr) << "QORV_GAME_DIR names the demo folder";
        const std::string folder = std::string(game ? game : ".") + "/initdata/";
        EXPECT_TRUE(parseTable(folder, language)) << folder;
    }
    ~DemoTextTable() { std::memcpy(textTable, saved_.get(), sizeof textTable); }
    DemoTextTable(const DemoTextTable&) = delete;
    DemoTextTable& operator=(const DemoTextTable&) = delete;

private:
    static bool parseTable(const std::string& folder, int language) { return loadTextMessages(folder.c_str(), language); }
    std::unique_ptr<TextTableLine[]> saved_;
};
