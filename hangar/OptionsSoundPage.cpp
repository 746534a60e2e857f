// The options screen's sound page: effect volume slider, music on or off, 3D sound and
// reversed stereo.
#include "engine/GL.h"
#include "engine/Input.h"
#include "engine/Music.h"
#include "hangar/OptionsDraw.h"
#include "hangar/OptionsScreen.h"
#include "shell/ConfigFile.h"
#include "shell/DefaultKeys.h"
#include "shell/InterfaceSounds.h"
#include "shell/InterfaceText.h"
#include "shell/KitPanels.h"
#include "shell/MenuMouse.h"
#include "shell/MenuView.h"
#include "shell/PanelOpening.h"
#include "shell/ScreenState.h"
#include "shell/Startup.h"

using namespace qgl;

namespace {
constexpr int kSoundSelect = 0, kSoundMove = 2;
constexpr int kTitleLine = 171, kVolumeLine = 172, kFirstRowLine = 173, kOffLine = 176, kOnLine = 177;
constexpr int kApplyLine = 178, kCancelLine = 179;
// A click on the music row turns a volume above this to 0 and anything else to 100: 50 becomes 0,
// 49 becomes 100.
constexpr int kMusicOffAbove = 49;

// Indexed by the area codes below, where MUSIC_ROW skips the two entries without an action. The
// first match wins where rectangles overlap, so x 170, y 220 is area 3 and not the music row.
constexpr Rect kAreas[10] = {
    {130, 140, 193, 172}, {451, 140, 514, 172}, {194, 140, 450, 172}, {130, 200, 193, 232}, {451, 200, 514, 232},
    {166, 208, 480, 240}, {166, 248, 480, 280}, {166, 288, 480, 320}, {194, 335, 314, 367}, {334, 335, 454, 367},
};
constexpr Rect kOutline{82, 108, 558, 388};
enum { LEFT_ARROW, RIGHT_ARROW, BAR, MUSIC_ROW = 5, SOUND_3D_ROW, REVERSE_ROW, APPLY, CANCEL };

OptionsScreenState& s = optionsScreen;

// Changes the working copy only. An arrow moves by one within 0 to 100 and flashes even at the
// limit; the bar jumps to the cursor and starts no flash.
void stepVolume(int area) {
    int& volume = s.soundWork.effectVolume;
    if (area == BAR) {
        volume = soundBarVolumeAt(menuCursorX);
        return;
    }
    volume += area == LEFT_ARROW ? -1 : 1;
    if (volume < 0) volume = 0;
    if (volume > 100) volume = 100;
    s.flash = {area == LEFT_ARROW ? 0 : 1, kArrowFlashTime};
}

void cancelPage() {
    playInterfaceSound(kSoundSelect);
    closeOptionsPage();
}
}  // namespace

int soundPageAreaAt(int x, int y) {
    for (int i = 0; i < 10; ++i)
        if (optionsRectHolds(kAreas[i], x, y)) return i;
    return -1;
}

int soundBarVolumeAt(int x) {
    // Multiplying before the integer division keeps the fraction of a unit from being lost: x 322
    // gives 1 + 12800 / 256 = 51. The right edge at 450 gives 101, cut to 100, and the left edge
    // gives 1, so only the left arrow reaches 0.
    const int volume = 1 + (x - kAreas[BAR].left) * 100 / 256;
    return volume > 100 ? 100 : volume < 0 ? 0 : volume;
}

void applySoundPage() {
    // The record comes first, because the volume line below and the saving work from it and not
    // from the copy.
    soundSettings = s.soundWork;
    // Turns 0 to 100 into -2000 to 0: a volume of 50 gives -1000.
    interfaceVolume = soundSettings.effectVolume * 20 - 2000;
    playInterfaceSound(kSoundSelect);
    saveConfig(dataFolder);
    closeOptionsPage();
    // The music starts over on every apply, even when only the effect volume was changed.
    stopMusic();
    playMusicBy(menuMusicTrack);
}

void soundPageMouse() {
    const int area = soundPageAreaAt(menuCursorX, menuCursorY);
    // Drops the changes like cancel, but without the select sound, and wins over a left click in
    // the same frame.
    if (rightClick) {
        closeOptionsPage();
        return;
    }
    if (leftClick) {
        // Starts the hold timer afresh, so a short click makes one step and repeats begin only
        // after more than a frame unit.
        menuTime = 0.0f;
        switch (area) {
        case LEFT_ARROW:
        case RIGHT_ARROW:
        case BAR:
            stepVolume(area);
            break;
        case MUSIC_ROW:
            // Only the two end values are set, so an earlier level is not restored: 70 goes to 0,
            // and the next click gives 100.
            s.soundWork.musicVolume = s.soundWork.musicVolume > kMusicOffAbove ? 0 : 100;
            break;
        case SOUND_3D_ROW:
            s.soundWork.sound3D = !s.soundWork.sound3D;
            playInterfaceSound(kSoundMove);
            break;
        case REVERSE_ROW:
            s.soundWork.stereoReverse = !s.soundWork.stereoReverse;
            playInterfaceSound(kSoundMove);
            break;
        case APPLY:
            applySoundPage();
            break;
        case CANCEL:
            cancelPage();
            break;
        default:
            break;
        }
        return;
    }
    // A held arrow or bar acts again each time more than a frame unit has passed.
    if (leftButtonDown && menuTime > 1.0f && (area == LEFT_ARROW || area == RIGHT_ARROW || area == BAR)) {
        // On the bar this makes the volume follow the cursor while the button is held.
        stepVolume(area);
        menuTime = 0.0f;
    }
}

void soundPageKeys() {
    if (panelBusy) return;
    // All three are asked before any is acted on, so none is skipped when another is pressed.
    // Apply wins over cancel.
    const bool apply = isKeyPressed(keys.letters['A' - 'A']);
    const bool cancel = isKeyPressed(keys.letters['C' - 'A']);
    const bool escape = isKeyPressed(keys.escape);
    if (apply)
        applySoundPage();
    else if (cancel || escape)
        cancelPage();
}

void drawSoundPage() {
    const int hovered = soundPageAreaAt(menuCursorX, menuCursorY);
    drawOptionsPanelBackground(kSoundPanel);
    setColor(shapeColor, 0, 1, 1, 1);
    drawRect(kOutline.left, kOutline.top, kOutline.right, kOutline.bottom, 0);
    setTextColor(0, 1, 1, 1);
    drawTextMedium(130, 76, optionsLine(kTitleLine));
    drawTextMedium(130, 120, optionsLine(kVolumeLine));

    // The order here must match the text lines from kFirstRowLine and the areas from MUSIC_ROW, as
    // one index runs through all three.
    const int values[3] = {s.soundWork.musicVolume > 0, s.soundWork.sound3D != 0, s.soundWork.stereoReverse != 0};
    for (int i = 0; i < 3; ++i) {
        const int y = 216 + 40 * i;
        setTextColor(0, 1, 1, 1);
        drawText(190, y, optionsLine(kFirstRowLine + i));
        drawOptionValue(350, y, optionsLine(values[i] ? kOnLine : kOffLine), hovered == MUSIC_ROW + i);
    }

    const int volume = s.soundWork.effectVolume;
    const bool flashing = s.flash.timer > 0.0f;
    drawSliderArrow(kAreas[LEFT_ARROW], 0, flashing && s.flash.arrow == 0);
    drawSliderArrow(kAreas[RIGHT_ARROW], 1, flashing && s.flash.arrow == 1);
    // The bar is 256 wide, hence 2.56 pixels a unit: a volume of 40 fills 102 pixels, with the
    // texture up to 0.4.
    drawSliderBar(kAreas[BAR], static_cast<int>(2.56f * static_cast<float>(volume)), static_cast<float>(volume) * 0.01f);

    drawOptionsButton(kAreas[APPLY], kApplyLine, hovered == APPLY);
    drawOptionsButton(kAreas[CANCEL], kCancelLine, hovered == CANCEL);
    drawFrameCorners(kSoundPanel.left, kSoundPanel.top, kSoundPanel.right, kSoundPanel.bottom);
}
