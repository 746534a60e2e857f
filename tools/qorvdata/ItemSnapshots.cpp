// The snapshot picture of every item of the component sources, "Actor\NAME\SnapShot" (64 x 64),
// which the battle's weapon list shows for the current weapon.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ArtCanvas.h"
#include "DemoTextures.h"
#include "Registry.h"

namespace qorvdata {
namespace {

constexpr int kSnapshotSize = 64;

struct ItemLook {
    std::string name;
    int mount = 0;     // 0 hand weapon, 1 shoulder weapon, 2 equipment
    int ammoKind = 0;  // below 0: not a weapon
};

// The items of weapons.txt in file order: "item N "NAME"" lines and their mount and ammunition.
std::vector<ItemLook> readItems(const std::string& text) {
    std::vector<ItemLook> items;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "item") {
            const size_t open = line.find('"'), close = line.rfind('"');
            if (open == std::string::npos || close <= open) continue;
            items.push_back({line.substr(open + 1, close - open - 1)});
        } else if (!items.empty() && key == "mount") {
            words >> items.back().mount;
        } else if (!items.empty() && key == "ammoKind") {
            words >> items.back().ammoKind;
        }
    }
    return items;
}

ArtCanvas paintSnapshot(const ItemLook& item, ArtFont& font) {
    static const ArtColor kAmmoColors[4] = {
        {1.0f, 0.85f, 0.3f, 1}, {1.0f, 0.55f, 0.2f, 1}, {0.35f, 0.9f, 1.0f, 1}, {1.0f, 0.35f, 0.3f, 1}};
    const ArtColor tone = item.ammoKind >= 0 && item.ammoKind < 4 ? kAmmoColors[item.ammoKind]
                                                                  : ArtColor{0.5f, 1.0f, 0.5f, 1};
    ArtCanvas c(kSnapshotSize, kSnapshotSize);
    c.fillRect(2, 2, 62, 62, {0.06f, 0.09f, 0.12f, 0.9f});
    c.fillRect(2, 2, 62, 4, tone);
    const ArtColor metal{0.7f, 0.75f, 0.8f, 1};
    switch (item.mount) {
    case 0:  // a hand weapon: stock, body and barrel
        c.fillRect(10, 30, 22, 42, metal);
        c.fillRect(18, 24, 42, 36, metal);
        c.fillRect(40, 27, 56, 32, tone);
        break;
    case 1:  // a shoulder weapon: a launcher box with its tubes
        c.fillRect(12, 18, 52, 42, metal);
        for (int k = 0; k < 3; ++k) c.disc(20.0f + k * 12.0f, 30, 4, tone);
        break;
    default:  // equipment: a module with a light
        c.fillRect(16, 18, 48, 42, metal);
        c.disc(32, 30, 6, tone);
        break;
    }
    // The item's code, its first word.
    const std::string code = item.name.substr(0, item.name.find(' '));
    if (font.ok()) font.draw(c, code, 11, 32, 56, {1, 1, 1, 1});
    return c;
}

bool itemSnapshotsStep(const GameContext& context) {
    const std::string path = context.contentDir + "/components/weapons.txt";
    std::string text;
    if (!readFile(path, text)) {
        std::fprintf(stderr, "qorvdata: cannot read %s\n", path.c_str());
        return false;
    }
    ArtFont font;
    for (const ItemLook& item : readItems(text)) {
        const ArtCanvas picture = paintSnapshot(item, font);
        DemoTexture t;
        t.name = "Actor\\" + item.name + "\\SnapShot";
        t.width = t.height = kSnapshotSize;
        t.rgba = picture.rgba();
        t.withAlpha = true;
        std::string error;
        if (!addDemoTexture(std::move(t), error)) {
            std::fprintf(stderr, "qorvdata: item snapshot of %s: %s\n", item.name.c_str(), error.c_str());
            return false;
        }
    }
    return true;
}

QORVDATA_REGISTER(GameStep{540, "item snapshots", itemSnapshotsStep});
}  // namespace
}  // namespace qorvdata
