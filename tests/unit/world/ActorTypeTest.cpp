/*
 * Checks how actor types are put together before any actor exists: part and item choice, paint,
 * whole records, and the emblem picture from file to texture. Setters work on a type slot of a
 * stage whose component database has a chosen number of records, named P0, P1 and so on, so an
 * index one past the end is easy to name. A choice of part raises numOfActorType to cover its
 * slot, whereas an item does not. Emblems go through two stages: loading fills the type's own
 * pixels, and a later update copies changed ones into the shared texture and decides whether to
 * send it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/RecordingGl.h"
#include "tests/unit/world/StageFileTestFixture.h"
#include "tools/qorvdata/BmpWriter.h"

using stagefiletest::StageFolder;

namespace {

TEST(ActorTypeParts, SettersIgnoreNoneSkipTheCurrentIndexAndRefuseUnknownOnes) {
    StageFolder f;
    f.giveComponents(3);
    Stage& s = *f.stage;
    s.resetActorTypes();
    EXPECT_EQ(s.setActorTypeHeadInfoBy(2, -1), 0);
    EXPECT_EQ(s.numOfActorType, 0);  // -1 touches nothing
    EXPECT_EQ(s.setActorTypeHeadInfoBy(2, 1), 1);
    // The count is the highest slot set plus one, so slot 2 gives 3 even though slots 0 and 1 were
    // not filled.
    EXPECT_EQ(s.numOfActorType, 3);
    EXPECT_STREQ(s.actorType[2].partName[0], "P1");
    // The current index rebuilds nothing: the name is not even copied again.
    s.actorType[2].partName[0][0] = 'X';
    EXPECT_EQ(s.setActorTypeHeadInfoBy(2, 1), 1);
    EXPECT_EQ(s.actorType[2].partName[0][0], 'X');
    EXPECT_EQ(s.setActorTypeBoosterInfoBy(2, 2), 1);
    EXPECT_EQ(s.actorType[2].partIndex[4], 2);
    // Three records make 3 the first index that is refused. The function name in each text also
    // proves that setActorTypePartBy() passes a part number on to the right setter.
    const std::pair<int, const char*> bad[] = {{0, "invalid headIndex(3) - setActorTypeHeadInfoBy()"},
                                               {1, "invalid chestIndex(3) - setActorTypeChestInfoBy()"},
                                               {2, "invalid armIndex(3) - setActorTypeArmInfoBy()"},
                                               {3, "invalid legIndex(3) - setActorTypeLegInfoBy()"},
                                               {4, "invalid boosterIndex(3) - setActorTypeBoosterInfoBy()"}};
    for (const auto& [part, text] : bad) EXPECT_EQ(terminationOf([&] { s.setActorTypePartBy(0, part, 3); }), text);
    // What a peer may send is checked before a setter sees it.
    EXPECT_TRUE(s.isComponentIndexValidBy(0, 2));
    // -1 stands for no component and passes, while 6 is not a kind of component, so that even
    // index 0 fails.
    EXPECT_TRUE(s.isComponentIndexValidBy(5, -1));
    EXPECT_FALSE(s.isComponentIndexValidBy(3, 3));
    EXPECT_FALSE(s.isComponentIndexValidBy(6, 0));
}

// In an arena type the requested index is overruled: gladiator types put 22 and 23 into slots 0
// and 1 and empty the rest that is tried here, and the other arena types force one weapon into
// slot 0. The database needs 40 records because the forced indices go up to 36.
TEST(ActorTypeItems, ArenaGameTypesForceTheirLoadout) {
    struct Case {
        int gameType;
        int itemSlot;
        int index;
        int expected;
    } cases[] = {
        {0, 3, 7, 7},   {0, 2, -1, -1}, {0, 4, -5, -1},                   // as given; below 0 empties
        {10, 3, 7, -1}, {10, 0, 7, 22}, {10, 1, -1, 23}, {11, 5, 30, -1},  // gladiator
        {2, 0, 9, 3},   {3, 1, 9, -1},  {5, 0, 1, 5}, {7, 0, 1, 36}, {9, 0, 1, 25},
    };
    for (const Case& c : cases) {
        // A new stage for each case, so that no loadout or game type carries over from the one
        // before.
        StageFolder f;
        f.giveComponents(40);
        Stage& s = *f.stage;
        s.resetActorTypes();
        s.setGameTypeBy(c.gameType);
        s.setActorTypeItemInfoBy(1, c.itemSlot, c.index);
        EXPECT_EQ(s.actorType[1].itemIndex[c.itemSlot], c.expected) << c.gameType << " " << c.itemSlot;
        // The name must follow the index really stored: asking for 7 in game type 10, slot 0,
        // gives P22.
        const std::string name = c.expected < 0 ? "" : "P" + std::to_string(c.expected);
        EXPECT_EQ(s.actorType[1].itemName[c.itemSlot], name);
        EXPECT_EQ(s.numOfActorType, 0);  // items do not count a slot
    }
    StageFolder f;
    f.giveComponents(3);
    // Too high an index terminates, as with the parts, but a negative one empties the slot here
    // where a part setter would ignore it.
    EXPECT_EQ(terminationOf([&] { f.stage->setActorTypeItemInfoBy(0, 0, 3); }),
              "invalid itemIndex(3) - setActorTypeItemInfoBy()");
}

// A hue is brought into -180 to 180 degrees, moved up by 180, scaled by 0.7083333 and lowered by
// 128, then truncated toward zero: -1.5 gives 178.5 x 0.7083333 - 128 = -1.56, so -1. Saturation
// and value are held between -1 and 0.999 and multiplied by 128. Not-a-number must end as 0 in all
// three, since no range check by comparison would catch it by itself.
TEST(ActorTypePaint, StoredPackedAndHandedToTheRecolour) {
    struct Case {
        float value;
        int8_t hue, shade;
    } cases[] = {
        {270.0f, -64, 127},  // hue -90: 90 x 0.7083333 - 128 = -64.25; a shade of 270 is 0.999
        {1.5f, 0, 127},      // 0.999 x 128 = 127.87
        {-1.5f, -1, -128},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {0.5f, 0, 64},
    };
    for (const Case& c : cases) {
        StageFolder f;
        Stage& s = *f.stage;
        // A part has two colours, stored side by side at part x 2 and part x 2 + 1, so part 2
        // fills entries 4 and 5.
        s.setActorTypeColorBy(3, 2, c.value, c.value, c.value, 0, 0, 0);
        EXPECT_EQ(s.actorType[3].paintHue[4], c.hue) << c.value;
        EXPECT_EQ(s.actorType[3].paintSaturation[4], c.shade) << c.value;
        EXPECT_EQ(s.actorType[3].paintValue[4], c.shade) << c.value;
        EXPECT_EQ(s.actorType[3].paintHue[5], static_cast<int8_t>(180 * 0.7083333f - 128));
    }
    StageFolder f;
    Stage& s = *f.stage;
    s.setActorTypeColorBy(3, 4, 10, 0.5f, 0.5f, 20, 0.5f, 0.5f);
    // The suffix carries the type number, which keeps the recoloured textures of one type apart
    // from those of another. Painting part 4 must leave part 3 without one.
    EXPECT_STREQ(s.actorType[3].partShapeManager[4].textureSuffix(), "_T3");
    EXPECT_EQ(s.actorType[3].partShapeManager[4].recolourFlags() & kShapeRecolourFlag, kShapeRecolourFlag);
    EXPECT_STREQ(s.actorType[3].partShapeManager[3].textureSuffix(), "");
    s.setActorTypeColorBy(3, 5, 10, 0.5f, 0.5f, 20, 0.5f, 0.5f);  // no part 5: nothing
    // The packed bytes of a battle message come back as degrees and fractions.
    s.setActorTypePackedColorBy(4, 0, -64, 64, -128, 0, 0, 0);
    // The bytes must survive unpacking and packing unchanged, with the lowest value, -128, among
    // them.
    EXPECT_EQ(s.actorType[4].paintHue[0], -64);
    EXPECT_EQ(s.actorType[4].paintSaturation[0], 64);
    EXPECT_EQ(s.actorType[4].paintValue[0], -128);
}

TEST(ActorTypeSetUp, ARecordSetsEveryFieldAndMarksTheTypeUsed) {
    StageFolder f;
    f.giveComponents(5);
    Stage& s = *f.stage;
    s.resetActorTypes();
    ActorTypeInfo info = stagefiletest::actorTypeInfo("Ace", 0, 4, 2, 1, 3);
    info.character = 6;
    s.setActorTypeInfoBy(5, info);
    const ActorType& t = s.actorType[5];
    EXPECT_EQ(t.isUsed, 1);
    EXPECT_STREQ(t.name, "Ace");
    EXPECT_EQ(t.characterIndex, 6);
    EXPECT_EQ(t.team, 4);
    // The helper's single part index is used for all five kinds of part.
    for (int part = 0; part < 5; ++part) EXPECT_EQ(t.partIndex[part], 2);
    EXPECT_EQ(t.itemIndex[0], 1);
    EXPECT_EQ(t.itemIndex[2], 2);
    EXPECT_EQ(t.itemIndex[4], 3);
    EXPECT_EQ(s.numOfActorType, 6);
}

// Save/NAME.BMP of the given size: red in the top-left pixel, black elsewhere.
void writeEmblem(const StageFolder& f, const char* name, int width, int height) {
    std::vector<uint8_t> pixels(size_t(width * height * 3), 0);
    pixels[0] = 200;
    // With a width of 23 this is byte 22 x 3 + 1 = 67. A mark at the end of the row reveals a
    // wrong row length or a mirrored picture, which the first pixel alone would not.
    pixels[size_t((width - 1) * 3 + 1)] = 90;  // green at the end of the top row
    std::filesystem::create_directories(f.dir.file("Save"));
    std::ofstream(f.dir.file(std::string("Save/") + name + ".BMP"), std::ios::binary)
        << qorvdata::encodeBmp(pixels.data(), width, height, 3);
}

TEST(Emblems, TheFileIsReadWhenLargeEnoughAndBlackIsTransparent) {
    StageFolder f;
    Stage& s = *f.stage;
    writeEmblem(f, "Ace", 23, 15);
    // One column short of the smallest width accepted, so it is refused although it has a row more
    // than the other picture.
    writeEmblem(f, "Tiny", 22, 16);
    s.setActorTypeNameBy(0, "Ace");
    // A leftover value that loading has to wipe: the emblem is 24 pixels wide, one more than this
    // picture.
    s.actorType[0].emblem[23 * 4] = 77;  // the column the picture does not reach
    EXPECT_EQ(s.loadEmblemBy(0), 1);
    const uint8_t* emblem = s.actorType[0].emblem;
    EXPECT_EQ(emblem[0], 200);
    EXPECT_EQ(emblem[3], 255);
    EXPECT_EQ(emblem[22 * 4 + 1], 90);
    EXPECT_EQ(emblem[4 + 3], 0);         // black: transparent
    EXPECT_EQ(emblem[23 * 4 + 3], 0);    // beyond the picture: transparent
    EXPECT_EQ(emblem[23 * 4], 0);
    s.setActorTypeNameBy(1, "Tiny");
    EXPECT_EQ(s.loadEmblemBy(1), 0);
    // A name without a file and names with path characters give 0 and do not terminate, as a
    // type's name ends up in a file path.
    for (const char* name : {"Nobody", "../Ace", "Save/Ace", "a\\b", "c:d", ""}) {
        s.setActorTypeNameBy(2, name);
        EXPECT_EQ(s.loadEmblemBy(2), 0) << name;
    }
}

// Counts the recorded calls that begin with uploadLevel. The recording is never cleared, so the
// tests compare running totals.
int emblemUploads(const RecordingGl& gl) {
    int n = 0;
    for (const std::string& call : gl.device.calls()) n += call.rfind("uploadLevel", 0) == 0;
    return n;
}

TEST(Emblems, TheTextureIsSentAgainOnlyForATypeThatHadNone) {
    StageFolder f;
    RecordingGl gl;
    Stage& s = *f.stage;
    // The update needs a texture name to send to, and the test stage has not made one.
    qgl::glGenTextures(1, &s.emblemTextureName);
    s.resetActorTypes();
    s.actorType[5].emblem[0] = 9;
    s.actorType[5].isEmblemChanged = 1;
    s.updateEmblemTexture();
    EXPECT_EQ(emblemUploads(gl), 1);
    EXPECT_EQ(s.actorType[5].hasEmblem, 1);
    EXPECT_EQ(s.actorType[5].isEmblemChanged, 0);
    // Type 5 sits in cell (1, 1): column 24, row 16.
    EXPECT_EQ(s.emblemTexturePixels[(16 * Stage::kEmblemTextureWidth + 24) * 4], 9);
    // A changed emblem of a type that has one is copied but waits for the next sending.
    s.actorType[5].emblem[0] = 11;
    s.actorType[5].isEmblemChanged = 1;
    s.updateEmblemTexture();
    EXPECT_EQ(emblemUploads(gl), 1);
    EXPECT_EQ(s.emblemTexturePixels[(16 * Stage::kEmblemTextureWidth + 24) * 4], 11);
    // Type 6 has had no emblem so far, and that is what brings about the second upload.
    s.actorType[6].isEmblemChanged = 1;
    s.updateEmblemTexture();
    EXPECT_EQ(emblemUploads(gl), 2);
}

}  // namespace
