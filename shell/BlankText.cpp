/*
 * Scans unsigned bytes up to the terminator, stopping at the first above 32.
 */
#include "shell/BlankText.h"

int isBlankText(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p > 32) return 0;
    return 1;
}
