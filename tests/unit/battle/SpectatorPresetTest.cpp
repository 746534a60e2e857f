// A spectator's camera presets by the keypad, through the battle's input and logic frames.
#include "tests/unit/battle/BattleLogicFixture.h"

namespace {
constexpr int kCallMenu = 50;  // M
constexpr int kKeypad4 = 75, kKeypad0 = 82;

class SpectatorPreset : public BattleLogic {
protected:
    // One frame of input and logic with the key gone down on a fresh keyboard (0: none).
    void frameWith(int code) {
        releaseAllKeys();
        releaseKeyboard();
        createKeyboard();
        if (code) key(code, true);
        console->readGameInput();
        frame();
    }
};
}  // namespace

// In a network game a player without a mech watches; the keypad chooses the camera preset only
// once the menu key has been pressed in this battle, the press that also takes the ranking board
// down. Before it the keypad chooses nothing; after the menu is shut again, keypad 4 and then
// keypad 0 choose those presets and stop the automatic change of preset.
TEST_F(SpectatorPreset, TheKeypadChoosesOnceTheMenuKeyWasPressedInTheBattle) {
    bind(ACTION_CALL_MENU, kCallMenu);
    startPlay(1);
    Console& c = *console;
    c.rankingPinned = 1;

    frameWith(kKeypad4);
    EXPECT_EQ(c.spectatorPreset, -1);
    EXPECT_EQ(c.presetHold, 0);
    EXPECT_EQ(c.hasUsedMenu, 0);

    frameWith(kCallMenu);
    ASSERT_EQ(c.menuOpen, 1);
    EXPECT_EQ(c.hasUsedMenu, 1);
    EXPECT_EQ(c.rankingPinned, 0);
    // The menu takes keys a quarter of a second after it opened; Escape shuts it.
    for (int k = 0; k < 10 && c.menuTimer < 0.25f; ++k) frameWith(0);
    frameWith(keys.escape);
    ASSERT_EQ(c.menuOpen, 0);

    frameWith(kKeypad4);
    EXPECT_EQ(c.spectatorPreset, 4);
    EXPECT_EQ(c.presetHold, 1);
    frameWith(kKeypad0);
    EXPECT_EQ(c.spectatorPreset, 0);
}
