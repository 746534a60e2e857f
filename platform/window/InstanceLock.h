#pragma once
#include <string>

namespace platform {

// One running instance per user session, checked by a lock file. The lock is taken by the
// first instance and held until the process ends (also by a crash: the system drops it).
// The file lies in $XDG_RUNTIME_DIR, else in the temporary folder with the user id in its name.
std::string instanceLockPath(const std::string& name);

// True when another process holds the lock of name. Otherwise this process takes it.
// A lock file that cannot be opened is reported on standard error and counts as free.
bool otherInstanceRunning(const std::string& name);

}  // namespace platform
