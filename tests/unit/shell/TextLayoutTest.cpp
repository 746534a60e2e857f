/*
 * Tests the text layout without drawing anything. layoutText walks a string under a set of rules
 * and hands each placed glyph to a callback; lay collects these with the end position, and
 * describe turns them into a short string that a table of cases can compare. The rule sets menu,
 * arena and battle build on one another, so a change to menu reaches all three. The last test
 * covers the helpers that count glyphs and marks and shorten a line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/TextLayout.h"

namespace {
struct Laid {
    std::vector<TextGlyph> glyphs;
    TextLayoutEnd end;
};

Laid lay(int x, int y, const char* text, TextLayoutRules rules) {
    Laid laid;
    // The lambda captures nothing and reaches the result through the context pointer. Each glyph
    // is copied, so the list stays valid after layoutText returns.
    laid.end = layoutText(x, y, text, rules,
                          [](void* c, const TextGlyph& g) { static_cast<Laid*>(c)->glyphs.push_back(g); }, &laid);
    return laid;
}

// "A(100,50)" per glyph, "#n" after it when a colour mark or sticky colour applies, "K" for two-byte ones.
std::string describe(const Laid& laid) {
    std::string s;
    for (const auto& g : laid.glyphs) {
        if (!s.empty()) s += ' ';
        // A two-byte glyph prints as a bare K, so these strings show where it lands but not which
        // syllable it is.
        s += g.hangul ? std::string("K") : std::string(1, static_cast<char>(g.code));
        s += "(" + std::to_string(g.x) + "," + std::to_string(g.y) + ")";
        // A negative colour means that no mark applies; 0 would be printed as a real colour.
        if (g.colour >= 0) s += "#" + std::to_string(g.colour);
    }
    return s;
}

TextLayoutRules menu(TextSize size = TEXT_STANDARD) {
    TextLayoutRules r;
    r.size = size;
    return r;
}
// Adds sticky marks to the menu rules: "$#2" colours all that follows, where "$[5]x" colours a
// single glyph.
TextLayoutRules arena(TextSize size = TEXT_STANDARD) {
    TextLayoutRules r = menu(size);
    r.stickyMarks = true;
    return r;
}
// The arena rules with the bar as an ordinary glyph; only CR LF still breaks the line.
TextLayoutRules battle(TextSize size = TEXT_STANDARD) {
    TextLayoutRules r = arena(size);
    r.barBreaks = false;
    return r;
}
}  // namespace

TEST(TextLayout, PlacementsByRule) {
    // In "$#2Go $[5]xno" the sticky 2 colours "Go" and the space, the single mark gives n colour
    // 5, and o falls back to 2. A mark with no glyph after it is laid out as plain text, while one
    // whose digit is beyond the table disappears without colouring anything.
    struct Case {
        const char* name;
        const char* text;
        TextLayoutRules rules;
        const char* expected;
    } cases[] = {
        {"bar breaks the line", "AB|CD", menu(), "A(100,50) B(108,50) C(100,67) D(108,67)"},
        {"bar is a glyph in battle", "AB|CD", battle(), "A(100,50) B(108,50) |(116,50) C(124,50) D(132,50)"},
        {"double bar draws one", "A||B", menu(), "A(100,50) |(108,50) B(116,50)"},
        {"colour mark colours one glyph", "$[1]xRed", menu(), "R(100,50)#1 e(108,50) d(116,50)"},
        {"sticky colour in the arena", "$#2Go $[5]xno", arena(),
         "G(100,50)#2 o(108,50)#2  (116,50)#2 n(124,50)#5 o(132,50)#5"},
        {"no sticky colour on the main menu", "$#2Go $[5]xno", menu(),
         "$(100,50) #(108,50) 2(116,50) G(124,50) o(132,50)  (140,50) n(148,50)#5 o(156,50)"},
        {"no sticky colour in the large size", "$#2G", arena(TEXT_LARGE), "$(100,50) #(122,50) 2(144,50) G(166,50)"},
        {"mark at the end is plain text", "$[1]", menu(), "$(100,50) [(108,50) 1(116,50) ](124,50)"},
        {"mark without the glyph it colours", "$[1]x", menu(),
         "$(100,50) [(108,50) 1(116,50) ](124,50) x(132,50)"},
        {"CR LF breaks the line", "A\r\nB", battle(), "A(100,50) B(100,67)"},
        {"lone CR is a glyph", "A\rB", menu(), "A(100,50) \r(108,50) B(116,50)"},
        {"small size: CR LF are glyphs", "A\r\nB", menu(TEXT_SMALL), "A(100,50) \r(106,50) \n(112,50) B(118,50)"},
        {"small size: bar breaks 10 lower", "A|B", menu(TEXT_SMALL), "A(100,50) B(100,60)"},
        {"medium advances", " Ii", menu(TEXT_MEDIUM), " (100,50) I(108,50) i(119,50)"},
        {"large advances", "A B", menu(TEXT_LARGE), "A(100,50)  (122,50) B(138,50)"},
        {"Korean advances 16", "\xC7\xD1" "A", menu(), "K(100,50) A(116,50)"},
        {"small size leaves a gap for Korean", "\xC7\xD1" "A", menu(TEXT_SMALL), "A(116,50)"},
        {"lead byte before the end", "A\xC7", menu(), "A(100,50) K(108,50)"},
        {"colour digit beyond the table", "$[9]xR", menu(), "R(100,50)"},
        {"sticky digit beyond the table", "$#8Go", arena(), "G(100,50) o(108,50)"},
        {"sticky mark with nothing after", "$#2", arena(), "$(100,50) #(108,50) 2(116,50)"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(lay(100, 50, c.text, c.rules)), c.expected) << c.name;
}

TEST(TextLayout, QuadsBySize) {
    struct Case {
        TextSize size;
        int asciiW, asciiH, hangul;
    } cases[] = {{TEXT_STANDARD, 7, 15, 13}, {TEXT_MEDIUM, 15, 15, 13}, {TEXT_LARGE, 23, 31, 31}, {TEXT_SMALL, 7, 7, -1}};
    // The text is an A and the first Korean syllable. A width of -1 marks the size that emits no
    // Korean glyph, so only the A is expected there.
    for (const auto& c : cases) {
        Laid laid = lay(0, 0, "A\xB0\xA1", menu(c.size));
        ASSERT_GE(laid.glyphs.size(), 1u);
        EXPECT_EQ(laid.glyphs[0].width, c.asciiW);
        EXPECT_EQ(laid.glyphs[0].height, c.asciiH);
        // A character's cell is its code minus one, so A, code 65, uses cell 64.
        EXPECT_EQ(laid.glyphs[0].cell, 'A' - 1);
        if (c.hangul < 0) {
            EXPECT_EQ(laid.glyphs.size(), 1u);
        } else {
            ASSERT_EQ(laid.glyphs.size(), 2u);
            EXPECT_EQ(laid.glyphs[1].width, c.hangul);
            EXPECT_EQ(laid.glyphs[1].pieces.initial, 1);  // ga
        }
    }
}

TEST(TextLayout, EmptyTextEndsAtTheStart) {
    Laid laid = lay(30, 40, "", menu());
    EXPECT_TRUE(laid.glyphs.empty());
    EXPECT_EQ(laid.end.x, 30);
    EXPECT_EQ(laid.end.y, 40);
    EXPECT_FALSE(laid.end.clipped);
}

TEST(TextLayout, WrapsAtTheRightClip) {
    // 80 glyphs from x 0 fill 640 pixels; the 81st starts the next line.
    std::string text(81, 'x');
    Laid laid = lay(0, 100, text.c_str(), menu());
    ASSERT_EQ(laid.glyphs.size(), 81u);
    // The 80th glyph starts at 79 * 8 = 632 and ends exactly at 640, so it still fits; the wrap
    // comes with the next one.
    EXPECT_EQ(laid.glyphs[79].x, 632);
    EXPECT_EQ(laid.glyphs[80].x, 0);
    EXPECT_EQ(laid.glyphs[80].y, 117);
    EXPECT_EQ(laid.end.x, 8);
    EXPECT_EQ(laid.end.y, 117);
}

TEST(TextLayout, StopsAtTheBottomClip) {
    struct Case {
        const char* text;
        size_t drawn;
        bool clipped;
    } cases[] = {{"AB|CD", 2, true}, {"AB", 2, false}, {"AB|", 2, false}};
    // A line at 470 is drawn and the next, at 470 + 17 = 487, is not. The text counts as clipped
    // only if a glyph was left for that line, so a closing bar alone does not clip.
    for (const auto& c : cases) {
        Laid laid = lay(0, 470, c.text, menu());
        EXPECT_EQ(laid.glyphs.size(), c.drawn) << c.text;
        EXPECT_EQ(laid.end.clipped, c.clipped) << c.text;
    }
    std::string line(90, 'x');
    Laid wrapped = lay(0, 470, line.c_str(), menu());
    // 80 of the 90 glyphs fill the line; the other ten would wrap to 487 and are dropped.
    EXPECT_EQ(wrapped.glyphs.size(), 80u);
    EXPECT_TRUE(wrapped.end.clipped);
    EXPECT_EQ(wrapped.end.y, 487);
    // The small size knows no clip.
    Laid small = lay(0, 470, "AB|CD", menu(TEXT_SMALL));
    EXPECT_EQ(small.glyphs.size(), 4u);
    EXPECT_FALSE(small.end.clipped);
}

// The same syllable given in both encodings: with conversion on, C7 D1 becomes the Johab code D0
// 65; with it off, the bytes are taken as Johab already.
TEST(TextLayout, KsCodesOrJohab) {
    TextLayoutRules johab = menu();
    johab.ksConversion = false;
    Laid direct = lay(0, 0, "\xD0\x65", johab);
    Laid converted = lay(0, 0, "\xC7\xD1", menu());
    ASSERT_EQ(direct.glyphs.size(), 1u);
    ASSERT_EQ(converted.glyphs.size(), 1u);
    EXPECT_EQ(direct.glyphs[0].code, 0xD065);
    EXPECT_EQ(converted.glyphs[0].code, 0xD065);
    EXPECT_EQ(converted.glyphs[0].pieces.initial, 119);
}

TEST(TextUtilities, CountsAndChops) {
    struct Case {
        const char* text;
        bool sticky, bars;
        int ascii, marks;
    } cases[] = {
        {"Go Go", false, true, 4, 0},
        {"$[1]xRed", false, true, 3, 1},
        {"$#2Go", true, true, 2, 0},
        {"$#2Go", false, true, 5, 0},
        {"A||B|C", false, true, 4, 0},
        {"A||B", false, false, 4, 0},
        {"\xC7\xD1" "A", false, true, 1, 0},
        {"$[1]", false, true, 4, 0},
        {"$[a]xy", false, true, 6, 1},
    };
    // Spaces and Korean pairs are not counted, and "||" counts as one glyph when bars break lines
    // but as two when they do not. The two counters judge marks differently: "$[a]xy" is one mark
    // to countColourMarks, yet all six characters are glyphs to countAsciiGlyphs.
    for (const auto& c : cases) {
        EXPECT_EQ(countAsciiGlyphs(c.text, c.sticky, c.bars), c.ascii) << c.text;
        EXPECT_EQ(countColourMarks(c.text), c.marks) << c.text;
    }
    char line[] = "ab\n";
    chopLastChar(line);
    EXPECT_STREQ(line, "ab");
    char empty[] = "";
    // An empty line has no last character; the call must leave it alone and not write before its
    // start.
    chopLastChar(empty);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(textLength("\xC7\xD1" "ab"), 4);
}
