// The item pictures: one 128 x 64 picture per weapon and equipment record, under the two names
// the game asks for: the hangar's "Actor/item/<display name>/snapshot" (the record's name past
// its last "\" or "/") and the battle status panel's "Actor/<record name>/SnapShot".
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DemoTextures.h"
#include "ItemIcons.h"
#include "Registry.h"

namespace qorvdata {

// The names of the item records of a weapons source, in record order.
std::vector<std::string> itemRecordNames(const std::string& weaponsSource) {
    std::vector<std::string> names;
    std::ifstream in(weaponsSource);
    std::string line;
    while (std::getline(in, line)) {
        // item NUMBER "NAME" ...
        std::istringstream words(line);
        std::string kind, number;
        if (!(words >> kind >> number) || kind != "item" || number.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const size_t open = line.find('"');
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) continue;
        names.push_back(line.substr(open + 1, close - open - 1));
    }
    return names;
}

namespace {
std::string displayNameOf(const std::string& recordName) {
    const size_t cut = recordName.find_last_of("\\/");
    return cut == std::string::npos ? recordName : recordName.substr(cut + 1);
}
}  // namespace

std::vector<std::string> itemDisplayNames(const std::string& weaponsSource) {
    std::vector<std::string> names = itemRecordNames(weaponsSource);
    for (std::string& name : names) name = displayNameOf(name);
    return names;
}

std::string itemIconName(const std::string& displayName) { return "Actor/item/" + displayName + "/snapshot"; }

std::string itemSnapshotName(const std::string& recordName) { return "Actor/" + recordName + "/SnapShot"; }

namespace {

// A dark plate with a bright shape whose length and height follow the record's number, so that
// neighbouring icons differ.
DemoTexture iconOf(const std::string& name, int number) {
    DemoTexture t;
    t.name = itemIconName(name);
    t.width = 128;
    t.height = 64;
    const int length = 40 + (number * 13) % 70;
    const int thickness = 6 + (number * 5) % 14;
    const uint8_t hue[3] = {uint8_t(80 + (number * 37) % 170), uint8_t(120 + (number * 53) % 130),
                            uint8_t(90 + (number * 71) % 160)};
    for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) {
            const bool frame = x < 2 || y < 2 || x >= t.width - 2 || y >= t.height - 2;
            const bool body = x >= 64 - length / 2 && x < 64 + length / 2 && y >= 32 - thickness / 2 &&
                              y < 32 + thickness / 2;
            const bool grip = x >= 64 - length / 4 && x < 64 - length / 4 + 8 && y >= 32 && y < 50;
            uint8_t px[4] = {20, 28, uint8_t(40 + y / 2), 255};
            if (frame) px[0] = px[1] = px[2] = 120;
            if (body || grip) {
                px[0] = hue[0];
                px[1] = hue[1];
                px[2] = hue[2];
            }
            t.rgba.insert(t.rgba.end(), px, px + 4);
        }
    }
    return t;
}

}  // namespace

bool addItemIcons(const GameContext& context) {
    const std::vector<std::string> names = itemRecordNames(context.contentDir + "/components/weapons.txt");
    if (names.empty()) {
        std::fprintf(stderr, "qorvdata: item icons: no item records in components/weapons.txt\n");
        return false;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string shown = displayNameOf(names[i]);
        // Two records of one name share a picture.
        for (const std::string& wanted : {itemIconName(shown), itemSnapshotName(names[i])}) {
            if (hasDemoTexture(wanted)) continue;
            DemoTexture picture = iconOf(shown, static_cast<int>(i));
            picture.name = wanted;
            std::string error;
            if (!addDemoTexture(std::move(picture), error)) {
                std::fprintf(stderr, "qorvdata: item icons: %s\n", error.c_str());
                return false;
            }
        }
    }
    return true;
}

namespace {
QORVDATA_REGISTER(GameStep{29, "item icons", addItemIcons});
}  // namespace
}  // namespace qorvdata
