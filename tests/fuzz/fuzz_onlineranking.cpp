// Ranking replies as the online lobby's ranking page shows them: byte 0 the tab, byte 1 the
// page, byte 2 a hostile entry count when its top bit is set, then 62-byte ranking entries for
// two pages in a row. Any input leaves the rows in order of place, each place within the
// pages seen, the rows after the first empty name cleared, and the page drawn.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/GL.h"
#include "net/LobbyClient.h"
#include "net/LobbyRecords.h"
#include "platform/render/RecordingDevice.h"
#include "screens/OnlineLobby.h"
#include "screens/OnlineLobbyRanking.h"

namespace {
// What the page draws is not checked here: the device keeps no matrix or vertex, whose record
// would cost an input more than the page's own work.
class QuietDevice : public platform::render::RecordingDevice {
public:
    void setProjection(const float[16]) override {}
    void setWorld(const float[16]) override {}
    void draw(platform::render::Primitive, const platform::render::Vertex*, int) override {}
};

platform::render::RecordingDevice& device() {
    static QuietDevice d;
    static bool made = (qgl::createDeviceOn(d), true);
    (void)made;
    return d;
}

size_t loadPage(const uint8_t* data, size_t size, size_t at, int hostileCount) {
    std::memset(rankingList, 0, sizeof rankingList);
    rankingCount = 0;
    while (at + kRankingEntrySize <= size && rankingCount < kRankingListCapacity) {
        readRankingEntry(data + at, rankingList[rankingCount++]);
        at += kRankingEntrySize;
    }
    if (hostileCount) rankingCount = hostileCount;
    return at;
}

void check(int page) {
    bool ended = false;
    for (int k = 0; k < kRankingRows; ++k) {
        const RankingRow& r = rankingRows[k];
        if (r.name[0] == '\0') ended = true;
        if (ended) {
            if (r.place != 0 || r.level != 1 || r.points != 0) std::abort();
            continue;
        }
        if (r.place < 0 || r.place > page * 10 + k + 1) std::abort();
        if (k > 0 && r.place < rankingRows[k - 1].place) std::abort();
    }
    if (lastRankingPage != kLastRankingPageNone && lastRankingPage != page) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    device().forget();
    onlineLobbyEnter();
    showRankingPage();
    rankingTab = data[0] % 4;
    rankingPage = data[1] % (kRankingMaxPage + 1);
    const int hostile = (data[2] & 0x80) ? static_cast<int8_t>(data[2] << 1) * 3 : 0;
    size_t at = loadPage(data, size, 3, hostile);
    lastRankingPage = kLastRankingPageNone;
    fillRankingRows();
    check(rankingPage);
    rankingState.rowsValid = 1;
    drawRankingPage();
    if (rankingPage < kRankingMaxPage && lastRankingPage == kLastRankingPageNone) {
        ++rankingPage;
        loadPage(data, size, at, 0);
        fillRankingRows();
        check(rankingPage);
        drawRankingPage();
    }
    return 0;
}
