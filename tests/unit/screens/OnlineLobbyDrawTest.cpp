/*
 * Checks what the lobby pages draw by reading recorded draw calls instead of pixels. The fixture
 * enters the lobby and clears the recorder, a test fills the global lobby state and calls one draw
 * function, and the helpers turn the recorded vertices into boxes and glyph counts. Since glyphsAt
 * searches all recorded draws, leftovers from earlier drawing could be counted, so the recorder is
 * emptied before measuring.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "screens/LadderAccount.h"
#include "screens/OnlineLobby.h"
#include "screens/OnlineLobbyRooms.h"
#include "screens/SessionList.h"
#include "shell/MapInfo.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace {
class LobbyDrawing : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        onlineLobbyEnter();
        panelBusy = 0;
        gl.device.forget();
    }
    void TearDown() override {
        sessionCount = 0;
        ladderRooms = LadderRoomsState{};
        lobbyPage = PAGE_LOGIN;
        ScreensFixture::TearDown();
    }
    struct Box {
        float x0, y0, x1, y1;
        float u0, v0;
    };
    // Bounds of the quad made of six vertices from first on. The minima start huge and the maxima
    // hugely negative, so the first vertex replaces both.
    static Box boxOf(const platform::render::RecordingDevice::DrawCall& d, size_t first) {
        Box b{1e9f, 1e9f, -1e9f, -1e9f, 1e9f, 1e9f};
        for (size_t k = first; k < first + 6 && k < d.vertices.size(); ++k) {
            const auto& v = d.vertices[k];
            b.x0 = std::min(b.x0, v.x), b.x1 = std::max(b.x1, v.x);
            b.y0 = std::min(b.y0, v.y), b.y1 = std::max(b.y1, v.y);
            b.u0 = std::min(b.u0, v.u), b.v0 = std::min(b.v0, v.v);
        }
        return b;
    }
    // Glyph quads of one text line whose first glyph starts at (x, y): the quads of a draw that
    // starts there and stay on its line.
    int glyphsAt(int x, int y) {
        int best = 0;
        for (const auto& d : gl.device.draws()) {
            if (d.vertices.size() < 6 || d.vertices.size() % 6 != 0) continue;
            const Box first = boxOf(d, 0);
            // Recorded y grows upwards on a 480 high screen while the panel rectangles grow
            // downwards, so a line at y 96 has its top edge near 384. A few pixels of slack allow
            // for the glyph's offset in its cell.
            if (first.x0 < x - 1 || first.x0 > x + 2 || 480 - first.y1 < y - 2 || 480 - first.y1 > y + 2) continue;
            int n = 0;
            for (size_t k = 0; k < d.vertices.size(); k += 6)
                if (boxOf(d, k).y1 == first.y1) ++n;
            best = std::max(best, n);
        }
        return best;
    }
};

TEST_F(LobbyDrawing, LevelBadgesComeFromTheLowerRowsOfTheFontSheet) {
    // The column is (level - 1) % 10 times 0.09375, so level 20 is the tenth badge of the second
    // row. Levels 0 and 99 are drawn as 1 and 20.
    struct Case {
        int level;
        float u, v;
    } cases[] = {{1, 0, 0.875f},          {10, 9 * 0.09375f, 0.875f},  {11, 0, 0.9375f},
                 {20, 9 * 0.09375f, 0.9375f}, {0, 0, 0.875f},        {99, 9 * 0.09375f, 0.9375f}};
    for (const Case& c : cases) {
        gl.device.forget();
        drawLevelBadge(c.level, 100, 200);
        ASSERT_EQ(gl.device.draws().size(), 1u) << c.level;
        const Box b = boxOf(gl.device.draws()[0], 0);
        EXPECT_FLOAT_EQ(b.x1 - b.x0, 24) << c.level;
        EXPECT_FLOAT_EQ(b.y1 - b.y0, 16) << c.level;
        EXPECT_FLOAT_EQ(b.u0, c.u) << c.level;
        EXPECT_FLOAT_EQ(b.v0, c.v) << c.level;
    }
}

TEST_F(LobbyDrawing, ServerTextsAreCutToTheirColumns) {
    mapCount = 2;
    std::snprintf(mapInfo[1].name, sizeof mapInfo[1].name, "ABCDEFGHIJKLMNOPQRST");  // 20 characters
    sessionCount = 1;
    SessionEntry& room = sessionList[0];
    room = SessionEntry{};
    // The entry was zeroed just before, so the byte left out here stays as the terminator.
    std::memset(room.title, 'W', sizeof room.title - 1);
    room.map = 1;
    room.gameType = 200;  // outside the type lines
    ladderRooms.listValid = 1;
    ladderRooms.selected = 0;
    drawRoomListPage();
    const Rect& p = lobbyPanels.roomList;
    EXPECT_EQ(glyphsAt(p.left + 32, p.top + 96), 31) << "a title shows its 31 characters";
    EXPECT_EQ(glyphsAt(p.left + 276, p.top + 96), 13) << "a map name shows its first 13";
    EXPECT_EQ(glyphsAt(p.left + 386, p.top + 96), 0) << "an unknown game type shows no line";
}

TEST_F(LobbyDrawing, PasswordsShowOneAsteriskACharacter) {
    std::memcpy(accountForm.password, "abcdefghijkl", 12);  // full: no terminator
    // Four bytes take the terminator along, so this field must stop at three characters, while the
    // full one above must stop at the array's end.
    std::memcpy(accountForm.passwordConfirm, "abc", 4);
    drawAccountPage();
    const Rect& p = lobbyPanels.account;
    EXPECT_EQ(glyphsAt(p.left + 152, p.top + 108), 12);
    EXPECT_EQ(glyphsAt(p.left + 152, p.top + 136), 3);
}
}  // namespace
