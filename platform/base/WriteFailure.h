#pragma once

namespace platform {

// Why a file of the game could not be written, as the player is told it: the errno of the
// call that failed, in three kinds.
enum class WriteFailure {
    noSpace,     // the disk or the file's size limit is full
    notAllowed,  // a read-only folder or file system, or no permission
    other,       // any other error
};
WriteFailure writeFailureOf(int error);

}  // namespace platform
