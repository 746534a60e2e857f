#pragma once

// The in-game menu's pages and the items of its MENU page.
enum GameMenuPage : int {
    MENU_PAGE_MAIN = 0,
    MENU_PAGE_TEAM = 1,
    MENU_PAGE_FILE_NAME = 2,
    MENU_PAGE_RETRY = 3,
    MENU_PAGE_QUIT = 4,
};

enum GameMenuItem : int {
    MENU_ITEM_JOIN = 0,  // JOIN, START or SPECTATOR
    MENU_ITEM_TEAM = 1,
    MENU_ITEM_RECORD = 2,
    MENU_ITEM_HELP = 3,
    MENU_ITEM_QUIT = 4,
};

// Input waits this long after a page opens; the page fades in over the same time.
inline constexpr float kMenuInputDelay = 0.25f;
// The longest replay file name typed on the file-name page.
inline constexpr int kRecordNameLength = 16;
