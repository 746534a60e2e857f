// The 64-byte battle message: values into fields and back, and the fields at their offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "battle/BattleMessage.h"

namespace {

// Pins the battle message at both of its levels. The first test feeds values at the edges of each
// field's range through the conversions and back. The layout tests fill a fields struct, call its
// writer and look at the raw bytes, so a writer and a reader that share the same mistake cannot
// agree their way to a pass. Reading back comes second and covers packed fields and text without
// an end. One message is often reused for several writers, so what an earlier one left in it
// matters to the later checks.
TEST(BattleMessageValues, EncodeSaturatedAndDecodeWrapped) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float value;
        int16_t field;
    } positions[] = {{0.0f, 0},           {19.9f, 1},         {-19.9f, -1},       {327670.0f, 32767},
                     {400000.0f, 32767},  {-400000.0f, -32768}, {inf, 32767},     {-inf, -32768},
                     {nan, 0}};
    for (const auto& p : positions) EXPECT_EQ(positionField(p.value), p.field) << p.value;

    // A step is 3600 / 256 = 14.0625 tenths of a degree. 1814 / 14.0625 is 128.99 and gives 128,
    // while -10 gives -0.71, which goes down to -1 and wraps to 255. Decoding brings steps above
    // 128 below zero: 192 is 2700 - 3600 = -900, but 128 stays at +1800.
    const struct {
        float tenths;
        uint8_t field;
        float decoded;
    } angles[] = {{0.0f, 0, 0.0f},      {900.0f, 64, 900.0f},    {1800.0f, 128, 1800.0f}, {1814.0f, 128, 1800.0f},
                  {-10.0f, 255, -14.0625f}, {3590.0f, 255, -14.0625f}, {3600.0f, 0, 0.0f},   {-900.0f, 192, -900.0f},
                  {7200.5f, 0, 0.0f},    {nan, 0, 0.0f}};
    for (const auto& a : angles) {
        EXPECT_EQ(angleField(a.tenths), a.field) << a.tenths;
        EXPECT_FLOAT_EQ(angleOf(a.field), a.decoded) << a.tenths;
    }
    // The third angle's step is 3600 / 255: its last value is a whole turn, which is 0.
    EXPECT_EQ(thirdAngleOf(255), 0.0f);
    // 128 * 3600 / 255 = 1807.06 lies past the half turn and so decodes as negative, while 127
    // stays positive.
    EXPECT_NEAR(thirdAngleOf(128), 1807.06f - 3600.0f, 0.01f);
    EXPECT_NEAR(thirdAngleOf(127), 1792.94f, 0.01f);

    // Speeds go out in tenths as a signed byte, cut toward zero and held at its uneven ends: 13.5
    // is 135 and becomes 127, -20 is -200 and becomes -128.
    const struct {
        float value;
        int8_t field;
    } speeds[] = {{0.05f, 0}, {1.0f, 10}, {-1.0f, -10}, {12.7f, 127}, {13.5f, 127}, {-20.0f, -128}, {nan, 0}};
    for (const auto& s : speeds) EXPECT_EQ(speedField(s.value), s.field) << s.value;
    EXPECT_FLOAT_EQ(speedOf(-10), -1.0f);

    // A blend has four bits, so 1.0 is 15 and 0.5 is 7.5, cut to 7.
    const struct {
        float value;
        uint8_t field;
    } blends[] = {{0.0f, 0}, {0.5f, 7}, {1.0f, 15}, {1.5f, 15}, {-0.2f, 0}};
    for (const auto& b : blends) EXPECT_EQ(blendField(b.value), b.field) << b.value;
    EXPECT_NEAR(blendOf(15), 1.0f, 1e-6f);
}

TEST(BattleMessageLayout, ActorStateFieldsSitAtTheirOffsets) {
    ActorStateFields f;
    f.flags = 0x4123;
    f.isAlive = 1;
    f.weaponField = 5;
    f.actor = 9;
    // Negative and two-byte values show sign and byte order: -2 is 0xFFFE and goes out low byte
    // first, as 0xFE, 0xFF.
    f.x = -2;
    f.y = 300;
    f.z = 0x1234;
    f.yaw = 200;
    f.pitch = 3;
    f.speed[0] = -7;
    f.speed[1] = 12;
    f.blend[0] = 0xA;
    f.blend[1] = 0x3;
    f.thirdAngle = 77;
    f.hitReport = kHitReported | 4;
    f.hitWeapon = 6;
    f.guided[4] = GuidedRecord{GUIDED_ACTIVE | GUIDED_AT_ACTOR, 12, -1, 2, 3};
    BattleMessage m;
    writeActorState(f, m);
    EXPECT_EQ(m.bytes[0], 0);
    EXPECT_EQ(m.bytes[1], BMSG_ACTOR_STATE);
    EXPECT_EQ(m.bytes[2], 0x23);
    EXPECT_EQ(m.bytes[3], 0x41);
    // Three fields share this byte: the actor in the high four bits, the weapon field above bit 0,
    // and the alive flag in bit 0. Here that is 144 + 10 + 1 = 155.
    EXPECT_EQ(m.bytes[4], 9 << 4 | 5 << 1 | 1);
    EXPECT_EQ(m.bytes[5], 0xFE);
    EXPECT_EQ(m.bytes[6], 0xFF);
    EXPECT_EQ(m.bytes[9], 0x34);
    EXPECT_EQ(m.bytes[10], 0x12);
    EXPECT_EQ(m.bytes[13], 0xF9);
    EXPECT_EQ(m.bytes[15], 0xA3);
    EXPECT_EQ(m.bytes[16], 77);
    EXPECT_EQ(m.bytes[17], 0x84);
    EXPECT_EQ(m.bytes[18], 6);
    // Guided records start at byte 19 and take nine bytes each: flags, a two-byte target, then
    // three two-byte coordinates. The fifth one starts at 55.
    const int k4 = 19 + 9 * 4;
    EXPECT_EQ(m.bytes[k4], GUIDED_ACTIVE | GUIDED_AT_ACTOR);
    EXPECT_EQ(m.bytes[k4 + 1], 12);
    EXPECT_EQ(m.bytes[k4 + 3], 0xFF);
    EXPECT_EQ(m.bytes[k4 + 4], 0xFF);
    EXPECT_EQ(k4 + 9, 64) << "the fifth record ends the message";

    const ActorStateFields back = readActorState(m);
    EXPECT_EQ(back.flags, f.flags);
    EXPECT_EQ(back.actor, 9);
    EXPECT_EQ(back.weaponField, 5);
    EXPECT_EQ(back.z, 0x1234);
    EXPECT_EQ(back.blend[0], 0xA);
    EXPECT_EQ(back.blend[1], 0x3);
    EXPECT_EQ(back.guided[4].target, 12);
    EXPECT_EQ(back.guided[4].z, 3);

    // Without a hit report byte 18 means nothing and goes out as 0.
    f.hitReport = 0;
    writeActorState(f, m);
    EXPECT_EQ(m.bytes[18], 0);
}

TEST(BattleMessageLayout, StatusEntryEmblemAndEventsSitAtTheirOffsets) {
    StatusFields s;
    s.slot = 3;
    s.map = -1;
    s.nextMap = 2;
    s.stageMap = -1;
    s.missionTime = 0x01020304;
    // Bit 15 is the top bit of the mask's second byte, so 0x80 in byte 26 puts the start of the
    // mask at 25.
    s.askEntryMask = 1u << 15;
    s.takenItemPoint = -1;
    BattleMessage m;
    writeStatus(s, m);
    EXPECT_EQ(m.bytes[1], BMSG_STATUS);
    EXPECT_EQ(m.bytes[2], 3);
    EXPECT_EQ(m.bytes[3], 0xFF);
    EXPECT_EQ(m.bytes[4], 2);
    EXPECT_EQ(m.bytes[7], 0xFF);
    EXPECT_EQ(m.bytes[8], 0xFF);
    EXPECT_EQ(m.bytes[9], 0x04);
    EXPECT_EQ(m.bytes[12], 0x01);
    EXPECT_EQ(m.bytes[26], 0x80);
    EXPECT_EQ(m.bytes[41], 0xFF);
    EXPECT_EQ(m.bytes[42], 0xFF);
    for (int i = 43; i < 64; ++i) EXPECT_EQ(m.bytes[i], 0) << "the integrity bytes and the rest go out as 0: " << i;

    PlayerEntryFields e;
    std::snprintf(e.name, sizeof e.name, "%s", "SIXTEEN_LETTERS_");
    e.character = 8;
    e.team = -1;
    e.level = 20;
    e.slot = 15;
    // Setting an array's last element fixes its place as well as its length: part[4] at 27 and
    // item[5] at 33 leave no gap before the hues at 34.
    e.part[4] = 4;
    e.item[5] = 10;
    e.hue[0] = 1;
    e.saturation[9] = 2;
    e.value[9] = 3;
    writePlayerEntry(e, m);
    EXPECT_EQ(std::memcmp(m.bytes + 2, "SIXTEEN_LETTERS_", 16), 0);
    EXPECT_EQ(m.bytes[18], 0);
    EXPECT_EQ(m.bytes[19], 8);
    EXPECT_EQ(m.bytes[20], 0xFF);
    EXPECT_EQ(m.bytes[21], 20);
    EXPECT_EQ(m.bytes[22], 15);
    EXPECT_EQ(m.bytes[27], 4);
    EXPECT_EQ(m.bytes[33], 10);
    EXPECT_EQ(m.bytes[34], 1);
    EXPECT_EQ(m.bytes[53], 2);
    EXPECT_EQ(m.bytes[63], 3);
    PlayerEntryFields back;
    EXPECT_TRUE(readPlayerEntry(m, back));
    EXPECT_STREQ(back.name, "SIXTEEN_LETTERS_");
    m.bytes[18] = 'X';  // seventeen characters: no terminator in the field
    EXPECT_FALSE(readPlayerEntry(m, back));

    EventFields chat;
    chat.slot = 2;
    chat.team = -1;
    // The text fills bytes 3 to 58, which leaves byte 59 for its terminator and 60 for the team.
    std::memset(chat.text, 'c', kMessageChatLength);
    writeEvent(BMSG_CHAT, chat, m);
    EXPECT_EQ(m.bytes[2], 2);
    EXPECT_EQ(m.bytes[3 + 55], 'c');
    EXPECT_EQ(m.bytes[59], 0);
    EXPECT_EQ(m.bytes[60], 0xFF);
    EventFields read;
    EXPECT_TRUE(readEvent(m, read));
    EXPECT_EQ(std::strlen(read.text), 56u);
    m.bytes[59] = 'c';
    EXPECT_FALSE(readEvent(m, read)) << "57 characters";

    // The same fields are laid out by type: a team change puts the team at byte 3 and the name
    // after it, a connect has the name at 3. Comparing four bytes takes in the terminator.
    EventFields join;
    join.slot = 4;
    join.team = 3;
    std::snprintf(join.name, sizeof join.name, "Zed");
    writeEvent(BMSG_CHANGE_TEAM, join, m);
    EXPECT_EQ(m.bytes[3], 3);
    EXPECT_EQ(std::memcmp(m.bytes + 4, "Zed", 4), 0);
    writeEvent(BMSG_CONNECTED, join, m);
    EXPECT_EQ(std::memcmp(m.bytes + 3, "Zed", 4), 0);

    EmblemFields em;
    em.slot = 6;
    // 368 is 0x170, sent as 0x70, 0x01. Sixteen pixels of three bytes follow from byte 5, so the
    // last colour byte is 5 + 47 = 52.
    em.firstPixel = 368;
    em.rgb[15][2] = 9;
    writeEmblem(em, m);
    EXPECT_EQ(m.bytes[3], 368 & 0xFF);
    EXPECT_EQ(m.bytes[4], 368 >> 8);
    EXPECT_EQ(m.bytes[52], 9);
    EXPECT_EQ(m.bytes[53], 0);
}

TEST(BattleMessageLayout, ItemTimersAreNibblesLowFirst) {
    ItemTimerFields f;
    f.value[0] = 1;
    f.value[1] = 15;
    // Two values to a byte put 124 of them in bytes 2 to 63. Value 122 is the low half of byte 2 +
    // 61 = 63 and value 123 the high half.
    f.value[122] = 3;
    f.value[123] = 4;
    BattleMessage m;
    writeItemTimers(f, m);
    EXPECT_EQ(m.bytes[1], BMSG_ITEM_TIMERS);
    EXPECT_EQ(m.bytes[2], 0xF1);
    EXPECT_EQ(m.bytes[63], 0x43);
    const ItemTimerFields back = readItemTimers(m);
    EXPECT_EQ(back.value[1], 15);
    EXPECT_EQ(back.value[122], 3);
    EXPECT_EQ(back.value[2], 0);
}

}  // namespace
