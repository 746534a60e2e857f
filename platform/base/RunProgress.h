#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// How far a run has come, for the test that watches it (QORV_PROGRESS=FILE): the program keeps
// its main-loop passes and presented frames in the file, so that a test tells a slow run on a
// busy machine from a stalled one. The file is mapped into memory, so publishing costs no
// system call. It holds three 64-bit words of the machine's order: the passes, the presented
// frames, and the id of the process that publishes them, the first that opened the file (a
// program it starts, which inherits the variable, leaves the file alone). A file that cannot
// be opened is reported on standard error and the run goes on.
inline constexpr size_t kRunProgressWords = 3;

// Opens the file on the first call (the clock's first use, where a run starts); later calls
// do nothing.
void openRunProgress();
void publishPassCount(uint64_t passes);
void publishFrameCount(uint64_t frames);

}  // namespace platform
