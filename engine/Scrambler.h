#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Per byte: writing rotates right by one bit then XORs the key; reading undoes it.
uint8_t scrambleByte(uint8_t plain);
uint8_t unscrambleByte(uint8_t stored);

// Like fread: reads size x count bytes and unscrambles the whole span in place.
size_t scrambledRead(void* buffer, size_t size, size_t count, FILE* file);
// Like fwrite of the scrambled bytes; the caller's buffer is left as it was.
size_t scrambledWrite(void* buffer, size_t size, size_t count, FILE* file);
