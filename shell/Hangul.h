#pragma once

// Korean text: KS X 1001 codes turned into Johab and split into the glyph pieces of the
// Hangul font sheets (eight shapes of each initial, four of each medial, four of each final).
struct HangulPieces {
    int initial;  // 0-159, cell of "iftex/han_cho"
    int medial;   // 0-87, medial cell of "iftex/han_jung_jong"
    int final;    // 0-111, final cell of "iftex/han_jung_jong"
};

// 16-bit KS X 1001 code (lead byte high) to its 16-bit Johab code; 0 for codes it does not convert.
int ksToJohab(int code);

// The pieces of the syllable whose Johab code is lead x 256 + trail.
HangulPieces composeHangul(int lead, int trail);

// Whether two-byte characters are KS X 1001 (converted before composition) or Johab already.
extern int ksConversion;
