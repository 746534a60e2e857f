// The online lobby's ranking page.
#include <cstdio>

#include "engine/GL.h"
#include "screens/OnlineLobbyDrawKit.h"
#include "screens/OnlineLobbyRanking.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/KitPanels.h"
#include "shell/MenuMouse.h"

using namespace qgl;
using namespace lobbydraw;

namespace {
// Draws the ranking page from rankingRows and the current tab and page number, changing none of
// them. The tab decides two things that have to agree: the caption on the tab button and the value
// column shown in yellow, in the header as well as in the rows. Numbers are right-aligned, so each
// is formatted first, then measured, then drawn. While a request is pending, a pulsing line is
// drawn over the table and Cancel can light up.
constexpr int kRankingTitle = 411, kTabCaption = 412, kPlaceHeader = 413, kNameHeader = 414, kLevelHeader = 415;
constexpr int kRatingHeader = 416, kRatioHeader = 417, kKillsHeader = 418, kDeathsHeader = 419,
              kPointsHeader = 420;
constexpr int kCancelLabel = 421, kCloseLabel = 422, kWaitingLine = 423;

// The header line of each tab, and which value column it sorts.
int tabHeader(int tab) {
    switch (tab) {
    case 0: return kRatingHeader;
    case 1: return kKillsHeader;
    case 2: return kPointsHeader;
    default: return kRatioHeader;
    }
}

// Identifies a value column for highlighting. The numbers are only compared with each other, never
// used as an index.
enum Column { COLUMN_RATING, COLUMN_RATIO, COLUMN_KILLS, COLUMN_DEATHS, COLUMN_POINTS };
// Must stay in step with tabHeader: tab 1 is kills in both, tab 2 points, and any value but 0, 1
// or 2 falls to ratio. Nothing is sorted here; the result only picks the column to colour. Deaths
// have no tab.
int sortedColumn(int tab) {
    switch (tab) {
    case 0: return COLUMN_RATING;
    case 1: return COLUMN_KILLS;
    case 2: return COLUMN_POINTS;
    default: return COLUMN_RATIO;
    }
}

// Sets the colour for the next text, so it has to be called before each value is drawn.
void columnColour(int column) {
    if (column == sortedColumn(rankingTab))
        setTextColor(1, 1, 0, 1);
    else
        setTextColor(1, 1, 1, 1);
}

// Draws the button picture alone, leaving the label to the caller. Brightness and the lit picture
// are separate arguments, because the page range uses 0.7 and is never lit, while the tab switches
// between 0.6 and 1.
void sheetButton(const Rect& r, float alpha, bool lit) {
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1, 1, 1, alpha);
    drawButton(r.left, r.top, r.right, r.bottom, lit ? 1 : 0);
    glDisable(GL_TEXTURE_2D);
}

// One buffer serves all the numbers of the row, which works because each is drawn before the next
// is formatted.
void drawRow(const RankingRow& row, int L, int y) {
    char text[64];
    setTextColor(1, 1, 1, 1);
    std::snprintf(text, sizeof text, "%d", row.place);
    drawText(L + 24, y, text);
    drawText(L + 72, y, fieldText(row.name, sizeof row.name));
    drawLevelBadge(row.level, L + 210, y);
    shape(1, 1, 0, 0.3f);
    drawRect(L + 210, y, L + 234, y + 16, 0);

    // Padded to eight characters: 1234.5 becomes two spaces and six characters, 64 pixels wide, so
    // it starts at L + 260 and its last digit ends at L + 324.
    std::snprintf(text, sizeof text, "%8.1f", static_cast<double>(row.rating));
    columnColour(COLUMN_RATING);
    drawText(rightAligned(L + 324, text), y, text);
    // The width of 3 adds no padding, since a finite value with two decimals has at least four
    // characters. 0.75 takes 32 pixels and starts at L + 352.
    std::snprintf(text, sizeof text, "%3.2f", static_cast<double>(row.ratio));
    columnColour(COLUMN_RATIO);
    drawText(rightAligned(L + 384, text), y, text);
    const struct {
        int column, right, value;
    } counts[3] = {{COLUMN_KILLS, L + 444, row.kills}, {COLUMN_DEATHS, L + 500, row.deaths},
                   {COLUMN_POINTS, L + 574, row.points}};
    for (const auto& c : counts) {
        std::snprintf(text, sizeof text, "%d", c.value);
        columnColour(c.column);
        drawText(rightAligned(c.right, text), y, text);
    }
}
}  // namespace

void drawRankingPage() {
    begin2D();
    const Rect& p = lobbyPanels.ranking;
    const int L = p.left, T = p.top, R = p.right, B = p.bottom;
    panelPicture(p);
    pageTitle(L + 16, T + 16, kRankingTitle);
    const int hover = rankingPageButtonAt(menuCursorX, menuCursorY);

    const Rect& previous = rankingRects[RANKING_PREVIOUS];
    const Rect& next = rankingRects[RANKING_NEXT];
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1, 1, 1, 1);
    drawLeftArrowButton(previous.left, previous.top, previous.right, previous.bottom, hover == RANKING_PREVIOUS);
    drawRightArrowButton(next.left, next.top, next.right, next.bottom, hover == RANKING_NEXT);
    glDisable(GL_TEXTURE_2D);
    // A plain backdrop for the range text. It is not among the rankingRects, so it has no hover
    // state.
    const Rect range{L + 230, T + 36, L + 326, T + 64};
    sheetButton(range, 0.7f, false);
    char text[48];
    // rankingPage counts from 0 and a page covers ten places: page 0 reads "1 ~ 10" and page 2
    // reads "21 ~ 30".
    std::snprintf(text, sizeof text, "%d ~ %d", rankingPage * 10 + 1, rankingPage * 10 + 10);
    setTextColor(1, 1, 1, 1);
    drawTextCentered(range.left, T + 42, range.right, text);

    colourA();
    drawTextCentered(R - 120, T + 16, R - 20, line(kTabCaption));
    const Rect& tab = rankingRects[RANKING_TAB];
    sheetButton(tab, hover == RANKING_TAB ? 1.0f : 0.6f, hover == RANKING_TAB);
    setTextColor(1, 1, 0, 1);
    // The button shows the name of the current sort column, so its text changes with the tab.
    drawTextCentered(tab.left, T + 42, tab.right, line(tabHeader(rankingTab)));

    shape(0, 1, 1, 1);
    for (int y : {T + 74, T + 110, B - 64}) drawLine(L + 16, y, R - 16, y);

    colourA();
    drawText(L + 24, T + 82, line(kPlaceHeader));
    drawText(L + 72, T + 82, line(kNameHeader));
    drawText(rightAligned(L + 236, line(kLevelHeader)), T + 82, line(kLevelHeader));
    // The right edges match those in drawRow, except that the kills and deaths captions end 4
    // pixels further right than their numbers.
    const struct {
        int column, textLine, right;
    } headers[5] = {{COLUMN_RATING, kRatingHeader, L + 324},
                    {COLUMN_RATIO, kRatioHeader, L + 384},
                    {COLUMN_KILLS, kKillsHeader, L + 448},
                    {COLUMN_DEATHS, kDeathsHeader, L + 504},
                    {COLUMN_POINTS, kPointsHeader, L + 574}};
    for (const auto& h : headers) {
        // The same test as columnColour, but the other captions take colour A instead of white, so
        // that function cannot be used here.
        if (h.column == sortedColumn(rankingTab))
            setTextColor(1, 1, 0, 1);
        else
            colourA();
        drawText(rightAligned(h.right, line(h.textLine)), T + 82, line(h.textLine));
    }

    // An empty name marks the end of the table, so a row behind a gap would not appear. Rows are
    // 22 pixels apart: k = 3 is at T + 186. Without rowsValid the table stays empty.
    if (rankingState.rowsValid)
        for (int k = 0; k < kRankingRows && rankingRows[k].name[0] != '\0'; ++k)
            drawRow(rankingRows[k], L, T + 120 + 22 * k);

    const Rect& cancel = rankingRects[RANKING_CANCEL];
    const Rect& close = rankingRects[RANKING_CLOSE];
    // Cancel lights only while a request is pending; Close follows the cursor alone.
    button(cancel, rankingPending && hover == RANKING_CANCEL, kCancelLabel);
    button(close, hover == RANKING_CLOSE, kCloseLabel);

    if (rankingPending) {
        // Pulses in ten steps: a blink value of 10 gives alpha 1.0, 15 gives 0.5 and 19 gives 0.1,
        // so the line dims without vanishing.
        const float alpha = 1.0f - static_cast<float>(static_cast<int>(rankingState.blink) % 10) * 0.1f;
        setTextColor(0, 1, 0, alpha);
        drawTextCentered(L, T + 200, R, line(kWaitingLine));
    }
    drawFrameCorners(p.left, p.top, p.right, p.bottom);
}
