/*
 * Plays the ranking page frame by frame, with the test standing in for both the server and the
 * mouse. A click or the opened page wants a request, the next frame sends it, reply() writes the
 * answer into the shared list, and the frame after that turns it into rows. The order frame,
 * reply, frame therefore matters, and a freshly opened page needs two frames before its first
 * request is out. The checks cover shared places, the ends of paging, tabs, cancelling and
 * malformed replies.
 */
#include <cstring>
#include <string>
#include <vector>

#include "net/LobbyClient.h"
#include "screens/CylinderInstances.h"
#include "screens/OnlineLobby.h"
#include "screens/OnlineLobbyRanking.h"
#include "shell/MainWindow.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace {
struct Entry {
    const char* name;
    float rating;
    int kills;
    int points;
};

class Ranking : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        onlineLobbyEnter();
        showRankingPage();
        // State 2 is the fully open panel and 0 the closed one, so the page can run at once
        // without frames spent on opening.
        lobbyPanelState = 2;
        panelBusy = 0;
    }
    void TearDown() override {
        rankingCount = 0;
        rankingPageDone = 0;
        lobbyPage = PAGE_LOGIN;
        lobbyPanelState = 2;
        ScreensFixture::TearDown();
    }
    // The server's reply to the pending request: these entries, then the end record.
    static void reply(const std::vector<Entry>& entries) {
        // Clearing the list first keeps names of an earlier, longer reply from surviving behind a
        // shorter one.
        std::memset(rankingList, 0, sizeof rankingList);
        rankingCount = 0;
        for (const Entry& e : entries) {
            // The index is not checked against the list's size; the callers pass at most ten
            // entries.
            RankingEntry& r = rankingList[rankingCount++];
            std::snprintf(r.name, sizeof r.name, "%s", e.name);
            r.rating = e.rating;
            r.kills = e.kills;
            r.points = e.points;
            r.level = 3;
        }
        rankingPageDone = 1;
    }
    // One frame of the page: a wanted request goes out, a complete reply fills the rows.
    static void frame() {
        // Sending comes before the page's own step, so a request wanted during this frame goes out
        // only in the next one, while a reply stored between two frames is taken up by the next.
        sendWantedRankingRequest();
        rankingPageFrame();
    }
    static std::vector<int> places() {
        std::vector<int> p;
        // An empty name marks an unused row, so the length of the result is also the number of
        // rows filled.
        for (const RankingRow& r : rankingRows)
            if (r.name[0]) p.push_back(r.place);
        return p;
    }
    // Builds n entries with equal rating and no kills or points; n must not exceed the ten names.
    static std::vector<Entry> same(int n, float rating) {
        static const char* names[10] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
        std::vector<Entry> v;
        for (int i = 0; i < n; ++i) v.push_back({names[i], rating, 0, 0});
        return v;
    }
    // Clicks one pixel inside the control's rectangle and runs only the mouse step. The click is
    // cleared afterwards so that later frames don't see it again.
    static void leftAt(int control) {
        const Rect& r = rankingRects[control];
        menuCursorX = r.left + 1;
        menuCursorY = r.top + 1;
        leftClick = 1;
        rankingPageMouse();
        leftClick = 0;
    }
};

TEST_F(Ranking, TheFirstPageIsAskedOnceThePanelHasOpened) {
    frame();
    EXPECT_EQ(rankingPending, 0) << "nothing is asked before the page is steady";
    frame();
    EXPECT_EQ(rankingPending, 1);
    EXPECT_EQ(lobbyBodies.rankingQuery.kind, 37) << "rating";
    EXPECT_EQ(lobbyBodies.rankingQuery.firstRank, 1);
    reply({{"ace", 120, 3, 50}, {"bee", 80, 9, 900}});
    frame();
    EXPECT_EQ(rankingPending, 0);
    EXPECT_EQ(rankingState.rowsValid, 1);
    EXPECT_EQ(places(), (std::vector<int>{1, 2}));
    EXPECT_EQ(lastRankingPage, 0) << "a short page is the last";
}

// Tied entries take the place of the first of them, and the next different value takes its true
// position. In the second case "k" ties with the 90s of page one and gets 1, both 80s stand at 12,
// and the 70 is fourteenth. In the kills case the ratings rise while the kills fall, so comparing
// the wrong column would give other places.
TEST_F(Ranking, EqualValuesShareAPlaceAlsoAcrossPages) {
    struct Case {
        const char* what;
        int tab;
        std::vector<Entry> first, second;
        std::vector<int> firstPlaces, secondPlaces;
    } cases[] = {
        {"ten equal ratings, then more of them", 0, same(10, 50), same(3, 50), std::vector<int>(10, 1), {1, 1, 1}},
        {"a tie inside a page", 0,
         same(10, 90),
         {{"k", 90, 0, 0}, {"l", 80, 0, 0}, {"m", 80, 0, 0}, {"n", 70, 0, 0}},
         std::vector<int>(10, 1),
         {1, 12, 12, 14}},
        {"kills compared as values", 1,
         {{"a", 1, 7, 0}, {"b", 2, 7, 0}, {"c", 3, 5, 0}, {"d", 4, 5, 0}, {"e", 5, 5, 0}, {"f", 6, 4, 0},
          {"g", 7, 3, 0}, {"h", 8, 2, 0}, {"i", 9, 1, 0}, {"j", 10, 1, 0}},
         {{"k", 0, 1, 0}, {"l", 0, 0, 0}},
         {1, 1, 3, 3, 3, 6, 7, 8, 9, 9},
         {9, 12}},
    };
    for (const Case& c : cases) {
        // Each case has to begin on page 0 again: the step to the next page below expects rank 11,
        // which a page kept from the previous case would turn into 21.
        showRankingPage();
        lobbyPanelState = 2;
        frame();
        // The tab is chosen before the first request is sent, so the single request that follows
        // already belongs to the kills tab.
        if (c.tab == 1) {
            rankingPending = 0;
            leftAt(RANKING_KILLS_HEADER);
        }
        frame();
        ASSERT_EQ(rankingPending, 1) << c.what;
        reply(c.first);
        frame();
        EXPECT_EQ(places(), c.firstPlaces) << c.what;
        leftAt(RANKING_NEXT);
        frame();
        EXPECT_EQ(lobbyBodies.rankingQuery.firstRank, 11) << c.what;
        reply(c.second);
        frame();
        EXPECT_EQ(places(), c.secondPlaces) << c.what;
    }
}

TEST_F(Ranking, PagingStopsAtAShortPageAnEmptyPageAndPage99) {
    frame();
    frame();
    // Ten entries make a full page, which leaves the next page reachable; the empty reply
    // afterwards is what sets the limit.
    reply(same(10, 5));
    frame();
    leftAt(RANKING_NEXT);
    frame();
    reply({});
    frame();
    EXPECT_EQ(lastRankingPage, 1) << "the page that came back empty ends paging";
    EXPECT_EQ(places(), std::vector<int>{});
    leftAt(RANKING_NEXT);
    EXPECT_EQ(rankingPage, 1);
    EXPECT_EQ(rankingState.requestWanted, 0);

    leftAt(RANKING_PREVIOUS);
    leftAt(RANKING_PREVIOUS);
    EXPECT_EQ(rankingPage, 0) << "no page before the first";

    // Lifting the limit found above leaves the cap of 99 as the only thing that can stop paging.
    // The first rank is page * 10 + 1, so page 99 asks from 991.
    lastRankingPage = kLastRankingPageNone;
    rankingPage = 98;
    leftAt(RANKING_NEXT);
    EXPECT_EQ(rankingPage, 99);
    frame();
    EXPECT_EQ(lobbyBodies.rankingQuery.firstRank, 991);
    // A full page again, so that paging cannot end merely because the reply was short.
    reply(same(10, 1));
    frame();
    leftAt(RANKING_NEXT);
    EXPECT_EQ(rankingPage, 99) << "places 991 to 1000 are the last";
}

TEST_F(Ranking, TabsAskTheirKindForThePageOnShow) {
    frame();
    frame();
    reply(same(10, 5));
    frame();
    // Setting the page directly saves five rounds of clicks; 5 * 10 + 1 gives the expected rank
    // 51.
    rankingPage = 5;
    const int kinds[3] = {35, 38, 37};  // kills, points, back to rating
    for (int kind : kinds) {
        leftAt(RANKING_TAB);
        frame();
        EXPECT_EQ(lobbyBodies.rankingQuery.kind, kind);
        EXPECT_EQ(lobbyBodies.rankingQuery.firstRank, 51) << "the page stays when the tab changes";
        reply(same(10, 5));
        frame();
    }
}

// A tab click invalidates the rows until the new reply is in. Cancelling has to bring back the tab
// together with the rows, or rating places would stand under the kills header: by kills "bee" with
// 9 would come before "ace" with 3, yet it must still be second.
TEST_F(Ranking, CancelOnANewTabShowsTheOldRowsUnderTheOldTab) {
    frame();
    frame();
    reply({{"ace", 120, 3, 50}, {"bee", 80, 9, 900}});
    frame();
    leftAt(RANKING_TAB);
    frame();
    ASSERT_EQ(rankingPending, 1);
    EXPECT_EQ(rankingState.rowsValid, 0);
    leftAt(RANKING_CLOSE);
    EXPECT_EQ(lobbyPanelState, 2) << "close waits while a request is pending";
    leftAt(RANKING_CANCEL);
    EXPECT_EQ(rankingPending, 0);
    EXPECT_EQ(rankingState.rowsValid, 1);
    EXPECT_EQ(rankingTab, 0);
    EXPECT_EQ(places(), (std::vector<int>{1, 2}));
    EXPECT_STREQ(rankingRows[1].name, "bee");
    leftAt(RANKING_CLOSE);
    EXPECT_EQ(lobbyPanelState, 0);
}

TEST_F(Ranking, RepliesFromOutsideStayWithinTheRows) {
    frame();
    frame();
    reply(same(10, 5));
    // Written after reply(), whose snprintf would have put a terminator into the field.
    std::memset(rankingList[0].name, 'z', sizeof rankingList[0].name);  // a full name, no terminator
    rankingList[1].level = 99;
    rankingCount = 57;  // more than the list holds
    frame();
    // The row's name may fill its array completely, so the string is built with an explicit length
    // instead of searching for a terminator.
    EXPECT_EQ(std::string(rankingRows[0].name, sizeof rankingRows[0].name), std::string(30, 'z'));
    EXPECT_EQ(places().size(), 10u);
    drawRankingPage();  // a level outside 1-20 and a full name draw without reading past
}
}  // namespace
