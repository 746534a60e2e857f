// PTX decoding of arbitrary bytes: every input decodes or ends in an error text.
#include <cstddef>
#include <cstdint>

#include "engine/PtxDecoder.h"

namespace {
unsigned char pixels[ptxMaxImageBytes];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int kind = 0, width = 0, height = 0;
    decodePtxBy(data, size, pixels, sizeof pixels, &kind, &width, &height);
    return 0;
}
