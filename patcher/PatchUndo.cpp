#include "patcher/PatchUndo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/base/GamePath.h"

namespace {

constexpr size_t kBlock = 65536;
constexpr uint64_t kTickEvery = 256;

bool isBackupName(const std::string& name) {
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

// A copy of a regular file with its mode, for where a second link cannot be made.
bool copyFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        const int error = errno;
        ::close(in);
        errno = error;
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        errno = error;
        return false;
    }
    std::vector<char> block(kBlock);
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t put = ::write(out, block.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            ok = put > 0;
            done += put > 0 ? put : 0;
        }
        if (!ok) break;
    }
    const int error = errno;
    ::close(in);
    ok = ::close(out) == 0 && ok;
    if (!ok) {
        ::unlink(to.c_str());
        errno = error ? error : EIO;
    }
    return ok;
}

// The journal's records from the last to the first, each as written without its ending zero; a
// last record cut short by a kill is left out. Reads a block at a time from the end.
class BackwardRecords {
public:
    explicit BackwardRecords(int fd) : fd_(fd), block_(kBlock) {
        struct stat st {};
        left_ = ::fstat(fd, &st) == 0 ? st.st_size : 0;
    }

    bool next(std::string& record) {
        for (;;) {
            while (at_ > 0) {
                const char c = block_[--at_];
                if (c != '\0') {
                    reversed_ += c;
                    continue;
                }
                const bool whole = terminated_;
                terminated_ = true;
                if (whole) return take(record);
                reversed_.clear();  // bytes after the last zero: a cut record
            }
            if (left_ == 0) {
                // The first record begins the file.
                if (!terminated_ || reversed_.empty()) return false;
                terminated_ = false;
                return take(record);
            }
            const size_t want = left_ < static_cast<off_t>(block_.size()) ? static_cast<size_t>(left_) : block_.size();
            const ssize_t got = ::pread(fd_, block_.data(), want, left_ - static_cast<off_t>(want));
            if (got != static_cast<ssize_t>(want)) return false;
            left_ -= static_cast<off_t>(want);
            at_ = want;
        }
    }

private:
    bool take(std::string& record) {
        record.assign(reversed_.rbegin(), reversed_.rend());
        reversed_.clear();
        return true;
    }

    int fd_;
    std::vector<char> block_;
    off_t left_ = 0;
    size_t at_ = 0;
    std::string reversed_;
    bool terminated_ = false;
};

}  // namespace

void PatchUndo::attach(const std::string& installDir) {
    installDir_ = installDir;
    folder_ = installDir + "/" + kFolderName;
}

bool PatchUndo::writeRecord(const std::string& record) {
    // Each record reaches the system before the file it speaks of changes: a kill after it
    // still leaves it to the next run.
    if (std::fwrite(record.data(), 1, record.size() + 1, journal_) != record.size() + 1 || std::fflush(journal_) != 0)
        return false;
    return true;
}

bool PatchUndo::begin() {
    if (journal_) return true;
    restoreLeftover();
    // A folder of the name that still holds what is not the job's own is used as it is.
    struct stat st {};
    if (::mkdir(folder_.c_str(), 0755) != 0 &&
        (errno != EEXIST || ::lstat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        return false;
    const int fd = ::open(journalPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        ::rmdir(folder_.c_str());
        errno = error;
        return false;
    }
    journal_ = ::fdopen(fd, "ab");
    if (!journal_) {
        ::close(fd);
        removeFolder();
        return false;
    }
    next_ = 0;
    return true;
}

bool PatchUndo::keep(const std::string& target) {
    if (!journal_) {
        errno = EBADF;
        return false;
    }
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return false;
        return writeRecord("N\t" + target);
    }
    const uint64_t n = next_++;
    if (!writeRecord("K" + std::to_string(n) + "\t" + target)) return false;
    const std::string backup = backupPath(n);
    if (::link(target.c_str(), backup.c_str()) == 0) return true;
    if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP) return false;
    return copyFile(target, backup);
}

uint64_t PatchUndo::putBack(const std::function<void()>& tick) {
    const int fd = ::open(journalPath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    BackwardRecords records(fd);
    std::string record;
    uint64_t undone = 0;
    while (records.next(record)) {
        const size_t tab = record.find('\t');
        if (tab == std::string::npos || tab + 1 >= record.size()) continue;
        const std::string target = record.substr(tab + 1);
        struct stat st {};
        if (record[0] == 'N') {
            // Made by the patch: it goes, unless something else than a file stands there now.
            if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(target.c_str());
        } else if (record[0] == 'K') {
            const std::string number = record.substr(1, tab - 1);
            if (!isBackupName(number)) continue;
            const std::string backup = folder_ + "/" + number;
            if (::lstat(backup.c_str(), &st) != 0) continue;
            if (::rename(backup.c_str(), target.c_str()) != 0 && errno == EXDEV) {
                std::string bytes;
                if (platform::readWholeFile(backup, bytes))
                    platform::writeFileAtomically(target, bytes.data(), bytes.size(), st.st_mode & 07777);
            }
        } else {
            continue;
        }
        if (++undone % kTickEvery == 0 && tick) tick();
    }
    ::close(fd);
    return undone;
}

uint64_t PatchUndo::restoreLeftover(const std::function<void()>& tick) {
    if (journal_ || folder_.empty()) return 0;
    struct stat st {};
    if (::lstat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    const uint64_t undone = putBack(tick);
    removeFolder();
    return undone;
}

void PatchUndo::rollback(const std::function<void()>& tick) {
    if (!journal_) return;
    std::fclose(journal_);
    journal_ = nullptr;
    putBack(tick);
    removeFolder();
}

bool PatchUndo::commit() {
    if (!journal_) return true;
    std::fclose(journal_);
    journal_ = nullptr;
    // The files were renamed into place without waiting for the disk; they are all made to
    // last here at once, before the way back is given up.
    const int fd = ::open(installDir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
    return removeFolder();
}

bool PatchUndo::removeFolder() {
    // The journal first: once it is gone the patch stays, whatever else is left.
    if (::unlink(journalPath().c_str()) != 0 && errno != ENOENT) return false;
    // Only the kept files, named by their numbers: whatever else stands there is not ours.
    if (DIR* d = ::opendir(folder_.c_str())) {
        std::vector<std::string> names;
        while (dirent* e = ::readdir(d))
            if (isBackupName(e->d_name)) names.emplace_back(e->d_name);
        ::closedir(d);
        for (const auto& name : names) ::unlink((folder_ + "/" + name).c_str());
    }
    ::rmdir(folder_.c_str());
    return true;
}
