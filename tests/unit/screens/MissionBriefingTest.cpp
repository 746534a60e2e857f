/*
 * Checks the mission file's index and text lookup on byte strings, damaged ones included, and then
 * the briefing screen that lists the missions and types their texts page by page. The files are
 * built by qorvdata::buildMissionFile. The screen tests write one to the working directory before
 * open(), because entering the screen reads it. On the text page typeBriefingText adds characters
 * and drawBriefingText draws them, until the page is full or the text has ended; nextPageStart
 * then says where the next page begins.
 */
#include <fstream>
#include <string>
#include <vector>

#include "MissionWriter.h"
#include "screens/MissionBriefing.h"
#include "screens/MissionFile.h"
#include "shell/InterfaceText.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace {
qorvdata::MissionSource mission(const std::string& title, const std::string& text) {
    qorvdata::MissionSource m;
    m.title = title;
    m.label = "L";
    m.summary = "S";
    m.number = 4;
    m.statusLine = 8;
    m.text = text;
    return m;
}

// A failed build is reported with the builder's own message, but the test goes on with whatever
// bytes there are.
std::string missionFile(const std::vector<qorvdata::MissionSource>& missions) {
    std::string bytes, error;
    EXPECT_TRUE(qorvdata::buildMissionFile(missions, bytes, error)) << error;
    return bytes;
}

// Overwrites four bytes with v, lowest byte first. The cast to unsigned gives a negative value its
// two's complement bytes, so -1 becomes four bytes of 0xff. The string does not grow, so the four
// bytes must already be there.
void putInt(std::string& bytes, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

class Briefing : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        // The table and the briefing state are globals, so each test starts by emptying what the
        // one before has read.
        clearMissionIndex(missionTable);
        briefing = MissionBriefingState{};
    }
    void TearDown() override {
        briefing = MissionBriefingState{};
        noticeOpen = 0;
        ScreensFixture::TearDown();
    }
    static void writeMissions(const std::string& bytes) {
        // Binary mode keeps the CR LF pairs and the offsets in the file exactly as they were
        // built.
        std::ofstream("initdata/qorv.mis", std::ios::binary) << bytes;
    }
    // The screen as a state change reaches it, flown in and opened.
    void open() {
        screenState = nextScreenState = SCREEN_MISSIONS;
        // An entered screen that differs from the current one makes the next frame run the entry,
        // also when the briefing is already showing; one test opens it twice to read a second
        // file.
        enteredScreenState = 0;
        pass();
        for (int i = 0; i < 300 && (briefing.state != 2 || panelBusy); ++i) pass();
        // A failed assertion here returns from open() only, and the calling test still runs on.
        ASSERT_EQ(briefing.state, 2);
    }
    // Types and draws the text page until it is full or has ended.
    static void typePage() {
        // Typing and drawing take turns as in a frame, without the input or the panel animation.
        // The bound ends the loop for a page that would neither fill nor end.
        for (int i = 0; i < 5000 && !briefing.pageFull && !briefing.textEnded; ++i) {
            frameFactor = 2.0f;
            typeBriefingText();
            drawBriefingText();
        }
        // The doubled speed is for this loop alone; the frames that follow count on 1.
        frameFactor = 1.0f;
    }
    static std::string typed() { return briefing.typedText; }
};
}  // namespace

TEST(MissionFile, DamagedIndexesAndTexts) {
    // With two missions the header takes 16 bytes and the records 2 * 244, so the sizes start at
    // 504 and mission 1's size is at 508. The damaged copies below are cut or changed at these
    // places.
    const std::string good = missionFile({mission("One", "first"), mission("Two", "second text")});
    MissionTable t;
    clearMissionIndex(t);
    ASSERT_TRUE(readMissionIndex(good, t));
    EXPECT_EQ(t.missionCount, 2);
    EXPECT_STREQ(t.records[1].title, "Two");
    EXPECT_EQ(t.records[1].number, 4);
    EXPECT_EQ(t.records[1].statusLine, 8);
    EXPECT_EQ(t.records[5].spare2, -1) << "empty slots keep -1 in their last spare word";
    size_t offset = 0, size = 0;
    ASSERT_TRUE(missionTextSpan(t, 1, good.size(), offset, size));
    EXPECT_EQ(good.substr(offset, size), "second text");

    struct Case {
        const char* what;
        std::string bytes;
        bool index;  // the index reads
        bool text1;  // mission 1's text reads
    } cases[] = {
        {"cut in its records", good.substr(0, 200), false, false},
        {"cut in its sizes", good.substr(0, 16 + 2 * 244 + 6), false, false},
        {"a negative size", [&] { std::string b = good; putInt(b, 16 + 2 * 244, -5); return b; }(), true, false},
        {"a text past the end", [&] { std::string b = good; putInt(b, 16 + 2 * 244 + 4, 1 << 20); return b; }(), true, false},
        {"a count past the file", [&] { std::string b = good; putInt(b, 0, -1); return b; }(), false, false},
        {"shorter than a header", good.substr(0, 10), false, false},
    };
    // A damaged size does not fail the index, only the text lookup. Mission 1's text starts after
    // mission 0's, so a negative size for mission 0 spoils it too.
    for (const Case& c : cases) {
        MissionTable read;
        clearMissionIndex(read);
        // A mark that no file here contains, so a failed read that wrote to the table would show.
        read.missionCount = 7;
        EXPECT_EQ(readMissionIndex(c.bytes, read), c.index) << c.what;
        if (!c.index) {
            EXPECT_EQ(read.missionCount, 7) << c.what << ": the table stays as it was";
            continue;
        }
        EXPECT_EQ(missionTextSpan(read, 1, c.bytes.size(), offset, size), c.text1) << c.what;
    }
}

TEST(MissionFile, ThirtyOneMissionsListThirtyWithTheFilesOffsets) {
    std::vector<qorvdata::MissionSource> many;
    // Each mission takes 248 bytes ahead of the texts, 244 for its record and 4 for its size. The
    // texts must be placed by the file's count of 31; going by the 30 listed would look for them
    // 248 bytes too early.
    for (int i = 0; i < 31; ++i) many.push_back(mission("M" + std::to_string(i), "text " + std::to_string(i)));
    const std::string bytes = missionFile(many);
    MissionTable t;
    ASSERT_TRUE(readMissionIndex(bytes, t));
    EXPECT_EQ(t.missionCount, 30);
    EXPECT_STREQ(t.records[29].title, "M29");
    size_t offset = 0, size = 0;
    ASSERT_TRUE(missionTextSpan(t, 29, bytes.size(), offset, size));
    EXPECT_EQ(bytes.substr(offset, size), "text 29");
    // An empty index still opens mission 0, as an empty page.
    MissionTable empty;
    ASSERT_TRUE(readMissionIndex(missionFile({}), empty));
    EXPECT_EQ(empty.missionCount, 0);
    EXPECT_TRUE(missionTextSpan(empty, 0, 16, offset, size));
    EXPECT_EQ(size, 0u);
}

TEST_F(Briefing, AMissingFileShowsItsNoticeAndChangesNothing) {
    open();
    EXPECT_EQ(noticeOpen, 1);
    EXPECT_STREQ(noticeText, "T11");
    // Closed by hand, so the notice seen after Enter is a new one.
    noticeOpen = 0;
    key(kEnter);
    EXPECT_EQ(noticeOpen, 1) << "opening a text tries again";
    EXPECT_EQ(briefing.page, kBriefingListPage);
}

TEST_F(Briefing, ACrLfPairAndATwoByteCharacterAreOneStepEach) {
    // The literal is split before the c because a hex escape takes every hex digit that follows,
    // and c is one.
    writeMissions(missionFile({mission("One", "a\r\nb\xb0\xa1" "c")}));
    open();
    key(kEnter);
    ASSERT_EQ(briefing.page, kBriefingTextPage);
    loadMissionText(0);  // from its start again: the frames of the key typed on
    std::vector<int> counts;
    frameFactor = 1.5f;
    for (int i = 0; i < 8; ++i) {
        typeBriefingText();
        counts.push_back(briefing.typedCount);
    }
    // One step a call: a gives 1, CR LF 3, b 4, the two-byte character 6 and c 7. After that the
    // text has ended and the count stays.
    EXPECT_EQ(counts, (std::vector<int>{1, 3, 4, 6, 7, 7, 7, 7}));
    EXPECT_EQ(briefing.textEnded, 1);
    EXPECT_EQ(typed(), "a\r\nb\xb0\xa1" "c");
}

TEST_F(Briefing, PagesFollowAndReturn) {
    const std::string text = "one\r\ntwo\r\nthree\r\nfour\r\nfive";
    writeMissions(missionFile({mission("One", text), mission("Two", "")}));
    open();
    press(kEnter);
    pass();
    release(kEnter);
    ASSERT_EQ(briefing.page, kBriefingTextPage);
    for (int i = 0; i < 400 && !briefing.pageFull; ++i) pass();
    ASSERT_EQ(briefing.pageFull, 1) << "two lines fill a page";
    // Both lines take 5 bytes with their CR LF, so the next page starts at byte 10, and that is
    // the position P has to come back to later.
    EXPECT_EQ(text.substr(0, static_cast<size_t>(briefing.nextPageStart)), "one\r\ntwo\r\n");
    key(letterKey('P'));
    EXPECT_EQ(briefing.pageDepth, 0) << "no page before the first";
    key(letterKey('N'));
    EXPECT_EQ(briefing.pageDepth, 1);
    // The frames that handle the key may already type the first character, so a count of 1 is
    // accepted as well as 0.
    EXPECT_LE(briefing.typedCount, 1) << "the new page types from its start";
    typePage();
    EXPECT_EQ(typed().substr(0, 12), "three\r\nfour\r") << typed();
    key(letterKey('N'));
    typePage();
    EXPECT_EQ(briefing.textEnded, 1);
    EXPECT_EQ(typed(), "five");
    key(letterKey('N'));
    EXPECT_EQ(briefing.pageDepth, 2) << "an ended text has no next page";
    key(letterKey('P'));
    EXPECT_EQ(briefing.pageDepth, 1);
    EXPECT_EQ(briefing.pageStart, static_cast<int>(text.find("three")));
    EXPECT_LE(typed().size(), 1u) << "the earlier page types itself again";
    key(kEscape);
    EXPECT_EQ(briefing.page, kBriefingListPage);
    // An empty text types nothing and has ended at once.
    key(kDown);
    key(kEnter);
    typePage();
    EXPECT_EQ(briefing.textEnded, 1);
    EXPECT_EQ(briefing.typedCount, 0);
}

TEST_F(Briefing, TheButtonsTakeClicksWhereTheyAreDrawn) {
    writeMissions(missionFile({mission("One", "one\r\ntwo\r\nthree")}));
    open();
    const Rect& openButton = briefing.listRects[MISSION_OPEN];
    click(openButton.left + 2, openButton.top + 2);
    ASSERT_EQ(briefing.page, kBriefingTextPage);
    // Copies, while openButton above is a reference into the state.
    const Rect more = briefing.textRects[BRIEFING_MORE];
    const Rect previous = briefing.textRects[BRIEFING_PREVIOUS];
    EXPECT_EQ(more.left, briefing.panel.left + 48);
    EXPECT_EQ(previous.left, briefing.panel.left + 188);
    click(more.left + 1, more.top + 1);
    EXPECT_EQ(briefing.pageDepth, 0) << "MORE waits for a full page";
    typePage();
    click(more.left + 1, more.top + 1);
    EXPECT_EQ(briefing.pageDepth, 1);
    // The right and bottom edges still belong to the button.
    click(previous.right, previous.bottom);
    EXPECT_EQ(briefing.pageDepth, 0);
    click(320, 240, 2);
    EXPECT_EQ(briefing.page, kBriefingListPage);
}

TEST_F(Briefing, PagingStopsAtFiftyPagesAndAPageAt1599Bytes) {
    std::string lines;
    // At two lines a page 130 lines make 65 pages, so the 60 turns below would run past the page
    // stack if the last ones were not refused.
    for (int i = 0; i < 130; ++i) lines += "x\r\n";
    // The second text begins with a zero byte, which ends a C string before anything is drawn. Its
    // lines can never fill the page, so the page has to end by the size of the typed buffer. The
    // zero is added as a string of length 1, since a literal would be cut there.
    writeMissions(missionFile({mission("One", lines), mission("Two", std::string(1, '\0') + std::string(2000, 'y'))}));
    open();
    key(kEnter);
    for (int page = 0; page < 60; ++page) {
        typePage();
        nextBriefingPage();
    }
    EXPECT_EQ(briefing.pageDepth, kPageStackSize - 1);
    key(kEscape);
    key(kDown);
    key(kEnter);
    typePage();
    EXPECT_EQ(briefing.pageFull, 1) << "a page that draws nothing still ends";
    EXPECT_LE(briefing.typedCount, kTypedTextSize - 1);
    // The next page goes on right behind the last byte typed, so nothing is skipped when the
    // buffer ends a page.
    EXPECT_EQ(briefing.nextPageStart, briefing.typedCount);
}

TEST_F(Briefing, TheCursorScrollsTheListOneRowAtATime) {
    std::vector<qorvdata::MissionSource> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(mission("M" + std::to_string(i), "t"));
    writeMissions(missionFile(ten));
    open();
    // Nine steps reach the last mission and three more must do nothing. Mission 9 is then list top
    // 2 plus cursor row 7, the last of eight rows.
    for (int i = 0; i < 12; ++i) key(kDown);
    EXPECT_EQ(briefing.selected, 9) << "never below the last mission";
    EXPECT_EQ(briefing.listTop, 2);
    EXPECT_EQ(briefing.cursorRow, 7);
    // Seven steps bring the cursor from row 7 to row 0, and the eighth scrolls the list from 2 to
    // 1.
    for (int i = 0; i < 8; ++i) key(kUp);
    EXPECT_EQ(briefing.listTop, 1);
    EXPECT_EQ(briefing.cursorRow, 0);
    // A row below the last mission takes no click.
    writeMissions(missionFile({mission("A", "t"), mission("B", "t")}));
    open();
    const Rect& row5 = briefing.listRects[5];
    click(row5.left + 5, row5.top + 5);
    EXPECT_EQ(briefing.selected, 0);
    const Rect& row1 = briefing.listRects[1];
    click(row1.left + 5, row1.top + 5);
    EXPECT_EQ(briefing.selected, 1);
    // Leaving flies back to the main menu without its entry.
    key(letterKey('C'));
    for (int i = 0; i < 300 && screenState == SCREEN_MISSIONS; ++i) pass();
    EXPECT_EQ(screenState, SCREEN_MAIN_MENU);
    // Both states already agree on arrival, so the next frame sees no change and does not run the
    // menu's entry.
    EXPECT_EQ(enteredScreenState, SCREEN_MAIN_MENU);
    EXPECT_EQ(briefing.page, -1);
}
