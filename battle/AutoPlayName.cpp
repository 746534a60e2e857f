/*
 * Walks the name byte by byte and refuses it at the first forbidden byte or at the seventeenth, so
 * an overlong name is not read to its end.
 */
#include "battle/AutoPlayName.h"

bool isAcceptableRecordName(const char* name) {
    if (!name || name[0] == '\0' || name[0] == '.') return false;
    int length = 0;
    for (const char* p = name; *p; ++p) {
        // As unsigned, bytes from 0x80 up do not turn negative and so pass the control-character
        // test.
        const auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x20 || byte == 0x7f || byte == '/' || byte == '\\') return false;
        if (++length > kRecordNameMaxLength) return false;
    }
    return true;
}
