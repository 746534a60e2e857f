/*
 * Provides the zeroed block that a loaded file goes into, from lent memory or the heap, and tells
 * the caller which by the owned flag.
 */
#include "engine/DataMemory.h"

#include <cstdlib>
#include <cstring>

#include "engine/ClassTag.h"

void takeDataMemory(unsigned char*& data, int32_t& owned, int32_t& dataSize, int32_t size, void* reservedMemory,
                    int reservedSize, const ClassTag& tag) {
    unsigned char* block;
    if (reservedMemory) {
        if (reservedSize < size) tag.errorTermination("reserved dataMemory overflow(%d/%d)-loadFrom()", size, reservedSize);
        block = static_cast<unsigned char*>(reservedMemory);
    } else {
        // malloc(0) may return null, which would pass for exhausted memory, so at least one byte
        // is requested.
        block = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
        if (!block) tag.errorTermination("insufficient memory for dataMemory(%d)-loadFrom()", size);
    }
    data = block;
    owned = reservedMemory ? 0 : 1;
    dataSize = size;
    // A negative size cast to size_t would become huge.
    std::memset(data, 0, static_cast<size_t>(size > 0 ? size : 0));
}
