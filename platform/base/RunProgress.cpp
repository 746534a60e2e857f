/*
 * Maps the file named by QORV_PROGRESS as shared memory and stores the counters in it. The first
 * call of a public function sets up the mapping; if that fails or no file is named, words stays
 * null and publishing does nothing.
 */
#include "platform/base/RunProgress.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {
constexpr size_t kBytes = kRunProgressWords * sizeof(uint64_t);

struct ProgressFile {
    uint64_t* words = nullptr;  // passes, frames, publisher; null when nothing is published

    ProgressFile() {
        const char* path = std::getenv("QORV_PROGRESS");
        if (!path || !*path) return;
        const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        struct stat st {};
        // Only a file shorter than 3 * 8 = 24 bytes is grown, because touching the mapping of an
        // empty file would raise SIGBUS. The added bytes are zero, which reads as no publisher
        // yet.
        if (fd < 0 || ::fstat(fd, &st) != 0 ||
            (st.st_size < static_cast<off_t>(kBytes) && ::ftruncate(fd, static_cast<off_t>(kBytes)) != 0)) {
            std::fprintf(stderr, "QORV_PROGRESS: cannot use %s: %s; no progress is published\n", path,
                         std::strerror(errno));
            if (fd >= 0) ::close(fd);
            return;
        }
        void* mapped = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (mapped == MAP_FAILED) {
            std::fprintf(stderr, "QORV_PROGRESS: cannot map %s: %s; no progress is published\n", path,
                         std::strerror(errno));
            return;
        }
        auto* w = static_cast<uint64_t*>(mapped);
        uint64_t publisher = 0;
        const auto self = static_cast<uint64_t>(::getpid());
        // Claims the file only if the third word is 0. A failed exchange puts the id it found into
        // publisher, so another process's id makes this one let go of the mapping.
        if (!std::atomic_ref<uint64_t>(w[2]).compare_exchange_strong(publisher, self) && publisher != self) {
            ::munmap(mapped, kBytes);
            return;
        }
        words = w;
    }
};

ProgressFile& progress() {
    static ProgressFile f;
    return f;
}

void publish(size_t word, uint64_t value) {
    if (uint64_t* w = progress().words) std::atomic_ref<uint64_t>(w[word]).store(value, std::memory_order_relaxed);
}
}  // namespace

void openRunProgress() { progress(); }
void publishPassCount(uint64_t passes) { publish(0, passes); }
void publishFrameCount(uint64_t frames) { publish(1, frames); }

}  // namespace platform
