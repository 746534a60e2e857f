/*
 * Turns a text into glyph placements by walking its bytes once with a pen that starts at x, y.
 * Each step first takes marks and line breaks, then wraps or stops at the clip edges, then hands a
 * glyph to the sink and advances the pen. countAsciiGlyphs runs the same walk with a counting
 * sink, so it follows the same mark rules; countColourMarks scans the bytes by itself.
 */
#include "shell/TextLayout.h"

#include <climits>
#include <cstddef>

namespace {

struct SizeMetrics {
    int hangulAdvance, hangulQuad;
    int asciiQuadWidth, asciiQuadHeight;
    int lineStep;
};

SizeMetrics metricsOf(TextSize size) {
    switch (size) {
        case TEXT_SMALL: return {16, 0, 7, 7, 10};
        case TEXT_MEDIUM: return {16, 13, 15, 15, 17};
        case TEXT_LARGE: return {32, 31, 23, 31, 33};
        default: return {16, 13, 7, 15, 17};
    }
}

// Advances are separate from quad widths: most medium glyphs are 15 wide but move the pen 13, so
// neighbouring quads overlap by 2.
int asciiAdvance(TextSize size, unsigned char c) {
    switch (size) {
        case TEXT_SMALL: return 6;
        case TEXT_MEDIUM: return c == ' ' ? 8 : (c == 'I' || c == 'i') ? 11 : 13;
        case TEXT_LARGE: return (c == ' ' || c == 'I' || c == 'i') ? 16 : 22;
        default: return 8;
    }
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// A digit names one of the seven interface colours; 7 to 9 name none and keep textColor.
int colourOf(unsigned char digit) { return digit <= '6' ? digit - '0' : -1; }

}  // namespace

TextLayoutEnd layoutText(int x, int y, const char* text, const TextLayoutRules& rules, TextGlyphSink sink,
                         void* context) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    const SizeMetrics m = metricsOf(rules.size);
    const bool small = rules.size == TEXT_SMALL;
    const bool sticky = rules.stickyMarks && (rules.size == TEXT_STANDARD || rules.size == TEXT_MEDIUM);
    int penX = x, penY = y;
    bool stickyInForce = false;
    unsigned char stickyDigit = '0';
    std::size_t i = 0;
    while (s[i] != 0) {
        // The tests run left to right and stop at the terminator, so looking ahead never leaves
        // the text. The mark is taken only when a byte follows it, which keeps b nonzero below.
        if (sticky && s[i] == '$' && s[i + 1] == '#' && isDigit(s[i + 2]) && s[i + 3] != 0) {
            stickyInForce = true;
            stickyDigit = s[i + 2];
            i += 3;
        }
        unsigned char b = s[i];
        if (b == '|' && rules.barBreaks) {
            if (s[i + 1] != '|') {
                penX = x;
                penY += m.lineStep;
                i += 1;
                continue;
            }
            i += 1;  // "||" draws one bar
        } else if (b == '\r' && s[i + 1] == '\n' && !small) {
            penX = x;
            penY += m.lineStep;
            i += 2;
            continue;
        }
        int colour = stickyInForce ? colourOf(stickyDigit) : -1;
        // This mark colours one glyph and also passes over the byte after "]": "$[2]-AB" draws A
        // in colour 2, skips "-" and gives B textColor. With a sticky colour in force its digit is
        // replaced, so B gets colour 2 as well. The break checks are already behind, so a "|"
        // reached here is drawn.
        if (b == '$' && s[i + 1] == '[' && isDigit(s[i + 2]) && s[i + 3] == ']' && s[i + 4] != 0 && s[i + 5] != 0) {
            stickyDigit = s[i + 2];
            colour = colourOf(stickyDigit);
            i += 5;
            b = s[i];
        }
        if (!small) {
            // Only the glyph's left edge is tested, so one that starts just inside may reach past
            // the limit. Line breaks at the end of a text never report clipped, as no glyph
            // follows them.
            if (penX >= rules.clipRight) {
                penX = x;
                penY += m.lineStep;
            }
            if (penY >= rules.clipBottom) return {penX, penY, true};
        }
        TextGlyph glyph{};
        glyph.x = penX;
        glyph.y = penY;
        glyph.colour = colour;
        if (b & 0x80) {
            unsigned char trail = s[i + 1];
            int code = 0;
            if (trail != 0) {
                code = rules.ksConversion ? ksToJohab(b << 8 | trail) : (b << 8 | trail);
                i += 2;
            } else {
                i += 1;  // a lead byte without its trail draws the empty pieces
            }
            glyph.hangul = true;
            glyph.code = code;
            glyph.width = glyph.height = m.hangulQuad;
            glyph.pieces = composeHangul(code >> 8, code & 0xFF);
            // The small size has no Hangul quad: the character is left out but still moves the pen
            // by 16.
            if (!small) sink(context, glyph);
            penX += m.hangulAdvance;
        } else {
            glyph.hangul = false;
            glyph.code = b;
            glyph.cell = b - 1;
            glyph.width = m.asciiQuadWidth;
            glyph.height = m.asciiQuadHeight;
            sink(context, glyph);
            penX += asciiAdvance(rules.size, b);
            i += 1;
        }
    }
    return {penX, penY, false};
}

int textLength(const char* text) {
    int n = 0;
    while (text[n] != 0) ++n;
    return n;
}

void chopLastChar(char* text) {
    int n = textLength(text);
    if (n > 0) text[n - 1] = 0;
}

int countAsciiGlyphs(const char* text, bool stickyMarks, bool barBreaks) {
    TextLayoutRules rules;
    rules.size = TEXT_STANDARD;
    rules.stickyMarks = stickyMarks;
    rules.barBreaks = barBreaks;
    rules.clipRight = INT_MAX;
    rules.clipBottom = INT_MAX;
    int count = 0;
    layoutText(0, 0, text, rules,
               [](void* context, const TextGlyph& glyph) {
                   if (!glyph.hangul && glyph.code != ' ') ++*static_cast<int*>(context);
               },
               &count);
    return count;
}

int countColourMarks(const char* text) {
    int marks = 0;
    for (int i = 0; text[i] != 0; ++i) {
        // Accepts any byte between the brackets, where layoutText wants a digit: "$[x]ab" counts
        // as one mark here but is laid out as plain glyphs.
        if (text[i] == '$' && text[i + 1] == '[' && text[i + 2] != 0 && text[i + 3] == ']' && text[i + 4] != 0 &&
            text[i + 5] != 0)
            ++marks;
    }
    return marks;
}
