/*
 * Checks the conversion of two-byte KS codes to Johab codes, and the splitting of a Johab code
 * into the glyph pieces that draw it. Where the C library's converter has an answer it serves as
 * the reference; codes it lacks or treats differently are listed by hand. The splitting is checked
 * on known syllables and then over the whole 16-bit range.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/textinput/TextConversion.h"
#include "shell/Hangul.h"

namespace {
// The published correspondence, as the C library's converter has it; -1 where it has none.
int referenceJohab(int lead, int trail) {
    std::string in{static_cast<char>(lead), static_cast<char>(trail)}, out;
    // A result that is not exactly two bytes counts as no correspondence, since it can't be packed
    // into one code below.
    if (!platform::convertEncoding("EUC-KR", "JOHAB", in, out) || out.size() != 2) return -1;
    return static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]);
}
}  // namespace

TEST(KsToJohab, EverySyllableMatchesTheReference) {
    // Tried first on one known syllable: without the converter each reference would be -1, and the
    // loop would blame ksToJohab for it.
    ASSERT_EQ(referenceJohab(0xC7, 0xD1), 0xD065) << "the EUC-KR/JOHAB converter is missing";
    // 25 lead bytes times 94 trail bytes make the 2350 syllables.
    for (int lead = 0xB0; lead <= 0xC8; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail)
            ASSERT_EQ(ksToJohab(lead << 8 | trail), referenceJohab(lead, trail)) << std::hex << lead << trail;
}

TEST(KsToJohab, SymbolAndHanjaRowsMatchTheReference) {
    int compared = 0;
    for (int lead = 0xA1; lead <= 0xFD; ++lead) {
        // Row 0xA4 holds the single letters and 0xB0 to 0xC8 the syllables, which have tests of
        // their own; 0xAD to 0xAF and 0xC9 are sampled in EdgesOfTheRows.
        if (lead == 0xA4 || (lead >= 0xAD && lead <= 0xC9)) continue;
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            int expected = referenceJohab(lead, trail);
            if (expected < 0) continue;  // unassigned in KS X 1001
            ASSERT_EQ(ksToJohab(lead << 8 | trail), expected) << std::hex << lead << trail;
            ++compared;
        }
    }
    // Guards against passing with nothing compared, as codes without a reference are skipped.
    EXPECT_GT(compared, 5000);
}

TEST(KsToJohab, LettersStandAlone) {
    // Leaves out letters such as 0xA3 and 0xC8, for which ksToJohab gives a substitute that
    // EdgesOfTheRows expects.
    const int letters[] = {0xA1, 0xA2, 0xA4, 0xA7, 0xA8, 0xA9, 0xB1, 0xB2, 0xB3, 0xB5, 0xB6, 0xB7, 0xB8,
                           0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5,
                           0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCC, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3};
    for (int trail : letters) EXPECT_EQ(ksToJohab(0xA400 | trail), referenceJohab(0xA4, trail)) << std::hex << trail;
}

TEST(KsToJohab, EdgesOfTheRows) {
    struct Case {
        int ks, johab;
    } cases[] = {
        {0xA4C8, 0x8761},  // the vowel wa is not in the letter table: shown as eu
        {0xA4A3, 0x8761},  // a consonant cluster likewise
        {0xA4BB, 0xC441},  // kh standing alone
        {0xA1A0, 0},       {0xA1FF, 0},      {0xB0A0, 0},       {0xC8FF, 0}, {0xCAA0, 0},
        {0xADA1, 0xD480},  {0xADFE, 0xD4DD}, {0xADA0, 0},       {0xAEA1, 0xD4DE},
        {0xAEC1, 0xD4FE},  {0xAEC2, 0},      {0xAFA1, 0},
        {0xC9A1, 0},       {0xFEA1, 0},      {0xFFA1, 0},       {0x41A1, 0}, {0x8041, 0},
    };
    // Rows 0xAD and 0xAE form one unbroken run: 0xADFE lies 0x5D past 0xADA1, giving 0xD480 + 0x5D
    // = 0xD4DD, and 0xAEA1 follows with 0xD4DE. The run ends at 0xAEC1, so 0xAEC2 gives 0.
    for (const auto& c : cases) EXPECT_EQ(ksToJohab(c.ks), c.johab) << std::hex << c.ks;
}

TEST(ComposeHangul, PiecesOfKnownSyllables) {
    struct Case {
        // A piece number is set times set size plus letter: h is 5 * 20 + 19 = 119 and its vowel 3
        // * 22 + 1 = 67. The same g is 1 in ga but 5 * 20 + 1 = 101 in gak, because the final
        // below calls for another set.
        int johab, initial, medial, final;
    } cases[] = {
        {0xD065, 119, 67, 4},  // han: h in set 5, a in set 3, n in set 0
        {0x8861, 1, 1, 0},     // ga
        {0x8862, 101, 45, 1},  // gak
        {0x0000, 0, 0, 0},     // an unconverted code: the empty pieces
    };
    for (const auto& c : cases) {
        HangulPieces p = composeHangul(c.johab >> 8, c.johab & 0xFF);
        EXPECT_EQ(p.initial, c.initial) << std::hex << c.johab;
        EXPECT_EQ(p.medial, c.medial) << std::hex << c.johab;
        EXPECT_EQ(p.final, c.final) << std::hex << c.johab;
    }
}

TEST(ComposeHangul, EveryCodeStaysInsideTheSheets) {
    // Goes through values that are no valid Johab code as well, since the pieces must stay in
    // range for any two bytes.
    for (int johab = 0; johab <= 0xFFFF; ++johab) {
        HangulPieces p = composeHangul(johab >> 8, johab & 0xFF);
        ASSERT_TRUE(p.initial >= 0 && p.initial < 160) << johab;
        ASSERT_TRUE(p.medial >= 0 && p.medial < 88) << johab;
        ASSERT_TRUE(p.final >= 0 && p.final < 112) << johab;
    }
}
