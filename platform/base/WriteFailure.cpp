#include "platform/base/WriteFailure.h"

#include <cerrno>

namespace platform {

WriteFailure writeFailureOf(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // a size limit is full space to the player
        return WriteFailure::noSpace;
    case EACCES:
    case EPERM:
    case EROFS:
        return WriteFailure::notAllowed;
    default:
        return WriteFailure::other;
    }
}

}  // namespace platform
