#pragma once
#include <cstdint>

// Constants of the PTX image format, shared by the decoder and the content compiler's encoder.
// PTX codes up to four planes (Y, Cb, Cr and optionally A) as baseline JPEG does, without
// markers, byte stuffing or subsampling, after a 16-byte header.

constexpr int ptxHeaderSize = 16;
constexpr int ptxVersion = 256;
constexpr int ptxFormatRgb = 129;   // Y, Cb, Cr
constexpr int ptxFormatRgba = 130;  // Y, Cb, Cr, A
constexpr int ptxMaxCodedBytes = 65536;
constexpr int ptxMaxPixels = 65536;

// A Huffman table as T.81 gives it: the number of codes of each length 1 to 16, then the
// symbols in code order.
struct PtxHuffmanTable {
    uint8_t counts[16];
    const uint8_t* symbols;
    int symbolCount;
};

extern const PtxHuffmanTable ptxLuminanceDc;    // Y and A planes
extern const PtxHuffmanTable ptxChrominanceDc;  // Cb and Cr planes
extern const PtxHuffmanTable ptxLuminanceAc;
extern const PtxHuffmanTable ptxChrominanceAc;

// The luminance quantisation table (row order); it dequantises every plane.
extern const uint8_t ptxQuantTable[64];
// Zigzag position -> row-order position.
extern const uint8_t ptxZigzagOrder[64];

// Scale factor of the fast inverse DCT for row-order position k, in units of 1/16384.
int ptxScaleFactor(int k);
// Dequantisation factor of position k for a quality in percent (quality > 0).
int ptxFactorBy(int k, int quality);

// Codes of a table, by symbol: code bits and length (0 for a symbol the table lacks).
struct PtxHuffmanCodes {
    uint16_t code[256];
    uint8_t length[256];
};
void buildPtxHuffmanCodes(const PtxHuffmanTable& table, PtxHuffmanCodes& out);
