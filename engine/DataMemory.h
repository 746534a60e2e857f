#pragma once
#include <cstdint>

class ClassTag;

// A loaded file's block: the reserved memory a manager lends (owned 0) or one of its own
// (owned 1, to be freed with std::free), size bytes, zeroed. Terminates under tag when the
// reserved memory is too small or none is left, with data, owned and dataSize untouched.
void takeDataMemory(unsigned char*& data, int32_t& owned, int32_t& dataSize, int32_t size, void* reservedMemory,
                    int reservedSize, const ClassTag& tag);
