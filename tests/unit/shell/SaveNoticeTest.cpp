// The notice of a save that failed: what was not saved and why, in the game's own words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "shell/SaveNotice.h"
#include "shell/ScreenState.h"
#include "shell/TextLayout.h"
#include "tests/support/DemoTextTable.h"

// 새 파일럿 저장 실패: 디스크 공간 부족
constexpr const char* kKoreanNewPilotDiskFull =
    "\xbb\xf5 \xc6\xc4\xc0\xcf\xb7\xb5 \xc0\xfa\xc0\xe5 \xbd\xc7\xc6\xd0: \xb5\xf0\xbd\xba\xc5\xa9 \xb0\xf8\xb0\xa3 \xba\xce\xc1\xb7";

// Runs showSaveFailure for each kind of save and checks the two places it reports to: the short
// notice in the table's language, and a line on stderr with the file and the system's own error
// text.
TEST(SaveNotice, SaysWhatWasNotSavedAndWhyInBothLanguages) {
    // Several errors share a reason: ENOSPC and EFBIG say the disk is full, EROFS and EACCES say
    // it is not allowed, and EIO is a write error.
    const struct {
        int language, what, error;
        const char* text;
    } cases[] = {
        {0, kNewPilotNotSavedLine, ENOSPC, "New pilot not saved: disk full"},
        {0, kProfileNotSavedLine, EROFS, "Profile not saved: not allowed"},
        {0, kSettingsNotSavedLine, EACCES, "Settings not saved: not allowed"},
        {0, kPilotListNotSavedLine, EIO, "Pilot list not saved: write error"},
        {0, kRecordingNotSavedLine, EFBIG, "Recording stopped: disk full"},
        {1, kNewPilotNotSavedLine, ENOSPC, kKoreanNewPilotDiskFull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DemoTextTable texts(c.language);
        // Closed and set to a running step for each case, so that the values checked below are the
        // work of this call.
        noticeOpen = 0;
        GameConnectStep = 101;
        testing::internal::CaptureStderr();
        showSaveFailure(c.what, c.error, "save\\Ace.qvs");
        const std::string logged = testing::internal::GetCapturedStderr();
        // The log line shows the path with a forward slash, although it was passed with a
        // backslash.
        EXPECT_EQ(logged, "qorvgame: save/Ace.qvs: " + std::string(std::strerror(c.error)) + "; not saved\n");
        EXPECT_EQ(noticeOpen, 1);
        EXPECT_STREQ(noticeText, c.text);
        EXPECT_LT(std::strlen(noticeText), sizeof noticeText) << "the box holds it whole";
        EXPECT_EQ(GameConnectStep, 101) << "a game-connect start goes on";
    }
    GameConnectStep = 0;
    noticeOpen = 0;
}

// Cut to the space it is given, and never between the two bytes of a Korean character.
TEST(SaveNotice, ALongTextIsCutBetweenCharacters) {
    DemoTextTable texts(1);
    char whole[128];
    // The uncut text from a roomy buffer is the reference that each shorter result must be a
    // beginning of.
    formatSaveFailure(whole, sizeof whole, kPilotListNotSavedLine, EROFS);
    const size_t length = std::strlen(whole);
    ASSERT_GT(length, 20u);
    // Size 1 has room for the terminator alone, and length + 1 holds the whole text.
    for (size_t size = 1; size <= length + 1; ++size) {
        char cut[128];
        // With no zero bytes beforehand, the terminator that strlen finds must have been written
        // by the call.
        std::memset(cut, 'x', sizeof cut);
        formatSaveFailure(cut, size, kPilotListNotSavedLine, EROFS);
        const size_t n = std::strlen(cut);
        ASSERT_LT(n, size);
        EXPECT_EQ(std::string(whole, n), cut) << size;
        size_t i = 0;
        while (i < n) i += static_cast<unsigned char>(cut[i]) >= 0xA1 ? 2 : 1;
        // A lead byte steps over two bytes, so a half character at the end would carry i to n + 1.
        EXPECT_EQ(i, n) << "no half character at the end, size " << size;
        // Besides the terminator at most one byte may stay empty, the one where half a character
        // would have stood.
        EXPECT_GE(n + 2, size) << "nothing cut that would have fitted, size " << size;
    }
}

namespace {
// Called by layoutText for each glyph, it stretches the span to the leftmost and rightmost pixel.
void widen(void* context, const TextGlyph& g) {
    auto* span = static_cast<int*>(context);
    span[0] = std::min(span[0], g.x);
    span[1] = std::max(span[1], g.x + g.width);
}
}  // namespace

// Every notice of a failed save stands on one line inside the notice box, where its text runs
// from x 105 to 535, in both languages.
TEST(SaveNotice, EveryNoticeFitsTheBoxInBothLanguages) {
    for (int language : {0, 1}) {
        DemoTextTable texts(language);
        for (int what : {kNewPilotNotSavedLine, kProfileNotSavedLine, kSettingsNotSavedLine, kPilotListNotSavedLine,
                         kRecordingNotSavedLine})
            for (int error : {ENOSPC, EROFS, EIO}) {
                char text[80];
                formatSaveFailure(text, sizeof text, what, error);
                TextLayoutRules rules;
                rules.size = TEXT_MEDIUM;
                // Without a clip edge the text is measured at its full width, so one that is too
                // long cannot be hidden by clipping.
                rules.clipRight = INT_MAX;
                // Starts inside out, so that the first glyph sets both ends.
                int span[2] = {INT_MAX, INT_MIN};
                layoutText(0, 220, text, rules, widen, span);
                // The text is laid out from x 0, so its width is compared with the 430 pixels
                // between the box's edges.
                EXPECT_LE(span[1] - span[0], 535 - 105) << "language " << language << ": " << text;
                EXPECT_EQ(std::strchr(text, '|'), nullptr) << "no line break";
            }
    }
}
