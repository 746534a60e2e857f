#pragma once
// Part and item databases filled in memory: every part table with `parts` records and the item
// table with `items`, record i named "ITnn Part i". Header only, so the fuzz targets, which
// build without the test support library, share it with the unit tests.
#include <cstdio>
#include <cstring>

#include "world/Console.h"
#include "world/StageFileFormat.h"

inline void fillPartTables(Console& c, int parts, int items) {
    auto fill = [](auto& table, int n) {
        table.count = n;
        for (int i = 0; i < n; ++i) {
            std::memset(table.records[i].bytes, 0, sizeof table.records[i].bytes);
            std::snprintf(reinterpret_cast<char*>(table.records[i].bytes), 64, "IT%02d Part %d", i, i);
        }
    };
    fill(c.stage.actorHeadInfo, parts);
    fill(c.stage.actorChestInfo, parts);
    fill(c.stage.actorArmInfo, parts);
    fill(c.stage.actorLegInfo, parts);
    fill(c.stage.actorBoosterInfo, parts);
    fill(c.stage.actorItemInfo, items);
}

// The item table made to hold at least `items` records, those added blank but for their names
// (as fillPartTables names them); the records it held stay.
inline void holdItemsUpTo(Stage& s, int items) {
    for (int i = s.actorItemInfo.count; i < items; ++i) {
        std::memset(s.actorItemInfo.records[i].bytes, 0, sizeof s.actorItemInfo.records[i].bytes);
        std::snprintf(reinterpret_cast<char*>(s.actorItemInfo.records[i].bytes), 64, "IT%02d Part %d", i, i);
    }
    if (s.actorItemInfo.count < items) s.actorItemInfo.count = items;
}
