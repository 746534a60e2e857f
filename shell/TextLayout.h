#pragma once
#include "shell/Hangul.h"

// Where the glyphs of one interface text go: the same walk serves every drawing pass, so the
// Hangul pieces and the ASCII glyphs of a text line up. Pure: text in, placements out.

enum TextSize { TEXT_SMALL = 5, TEXT_STANDARD = 8, TEXT_MEDIUM = 16, TEXT_LARGE = 32 };

struct TextLayoutRules {
    TextSize size = TEXT_STANDARD;
    bool stickyMarks = false;  // "$#d" marks apply (arena lobby and battle, standard and medium sizes)
    bool barBreaks = true;     // a lone "|" breaks the line (everywhere but the battle)
    bool ksConversion = true;  // two-byte characters are KS X 1001, else Johab
    int clipRight = 640;       // ignored by the small size
    int clipBottom = 480;
};

struct TextGlyph {
    int x, y;           // top-left corner on the virtual screen
    int width, height;  // of the quad
    int colour;         // index into interfaceColors, or -1 for textColor
    bool hangul;
    int code;           // ASCII byte, or the Johab code of a two-byte character
    int cell;           // ASCII cell (code - 1); unused for Hangul
    HangulPieces pieces;
};

struct TextLayoutEnd {
    int x, y;      // pen position at the end or at the stop
    bool clipped;  // stopped at clipBottom
};

using TextGlyphSink = void (*)(void* context, const TextGlyph& glyph);

TextLayoutEnd layoutText(int x, int y, const char* text, const TextLayoutRules& rules, TextGlyphSink sink,
                         void* context);

// Byte length of a NUL-terminated text.
int textLength(const char* text);
// Removes the last byte; an empty text stays as it is.
void chopLastChar(char* text);

// ASCII glyphs other than the space that a text draws (marks and two-byte characters not counted).
int countAsciiGlyphs(const char* text, bool stickyMarks, bool barBreaks);
// Complete colour marks as the centred drawers count them: "$[" ? "]" followed by two more bytes.
int countColourMarks(const char* text);
