#include "platform/base/GamePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <strings.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir == "/") return "/" + name;
    return dir + "/" + name;
}

// The entry of dir equal to name without regard to ASCII case, read from the folder itself;
// empty when none.
std::string scanCaseBlind(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

uint64_t foldedHash(const char* name) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (; *name; ++name) h = (h ^ static_cast<unsigned char>(foldAscii(*name))) * 1099511628211ull;
    return h;
}

// Folders whose changes the system reports as they happen, so a kept listing can follow them.
// Network and user-space file systems change behind our back and are read every time.
bool reportsItsChanges(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case 0x2fc12fc1:  // zfs
    case 0xca451a4e:  // bcachefs
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
    case 0x7366746e:  // ntfs3
    case REISERFS_SUPER_MAGIC:
    case 0x3153464a:  // jfs
        return true;
    default:
        return false;
    }
}

// Listings of the folders that case-blind lookups went through, kept so that a folder is read
// once instead of once a name. The system's change notices keep each one up to date: every
// entry made, removed or renamed in a kept folder reaches its listing before the next lookup,
// which therefore sees what a fresh read would. Where notices cannot be had, folders are read
// every time.
class FolderListings {
public:
    std::string find(const std::string& dir, const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!ready()) return scanCaseBlind(dir, name);
        takeNotices();
        struct stat st {};
        if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
        auto it = listings_.find(Inode{st.st_dev, st.st_ino});
        if (it == listings_.end()) it = keep(dir);
        if (it == listings_.end()) return scanCaseBlind(dir, name);
        it->second.lastUse = ++uses_;
        return it->second.find(name.c_str());
    }

private:
    struct Inode {
        dev_t dev;
        ino_t ino;
        bool operator==(const Inode& o) const { return dev == o.dev && ino == o.ino; }
    };
    struct InodeHash {
        size_t operator()(const Inode& i) const {
            return std::hash<uint64_t>()(uint64_t(i.ino) * 31 + uint64_t(i.dev));
        }
    };
    struct Listing {
        int watch = -1;
        uint64_t lastUse = 0;
        std::unordered_multimap<uint64_t, std::string> names;  // by the hash of the folded name

        void add(const char* name) {
            auto [from, to] = names.equal_range(foldedHash(name));
            for (auto i = from; i != to; ++i)
                if (i->second == name) return;
            names.emplace(foldedHash(name), name);
        }
        void remove(const char* name) {
            auto [from, to] = names.equal_range(foldedHash(name));
            for (auto i = from; i != to; ++i)
                if (i->second == name) {
                    names.erase(i);
                    return;
                }
        }
        // Of several names that differ only in case, always the same one.
        std::string find(const char* name) const {
            const std::string* best = nullptr;
            auto [from, to] = names.equal_range(foldedHash(name));
            for (auto i = from; i != to; ++i)
                if (::strcasecmp(i->second.c_str(), name) == 0 && (!best || i->second < *best)) best = &i->second;
            return best ? *best : std::string();
        }
    };
    using Listings = std::unordered_map<Inode, Listing, InodeHash>;

    static constexpr size_t kMaxFolders = 64;
    static constexpr uint32_t kNoticeMask =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

    // The notices of a process are its own: a forked child starts afresh instead of taking
    // the notices its parent waits for.
    bool ready() {
        const pid_t pid = ::getpid();
        if (pid != owner_) {
            if (notices_ >= 0) ::close(notices_);
            listings_.clear();
            byWatch_.clear();
            owner_ = pid;
            notices_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        }
        return notices_ >= 0;
    }

    void forgetAll() {
        for (auto& [inode, listing] : listings_) ::inotify_rm_watch(notices_, listing.watch);
        listings_.clear();
        byWatch_.clear();
    }

    void forget(Listings::iterator it) {
        ::inotify_rm_watch(notices_, it->second.watch);
        byWatch_.erase(it->second.watch);
        listings_.erase(it);
    }

    // Brings every kept listing up to the changes made so far.
    void takeNotices() {
        alignas(inotify_event) char buf[65536];
        for (;;) {
            const ssize_t n = ::read(notices_, buf, sizeof buf);
            if (n <= 0) return;  // EAGAIN: nothing more
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->mask & IN_Q_OVERFLOW) {
                    forgetAll();  // changes were lost: read every folder again
                    continue;
                }
                auto w = byWatch_.find(e->wd);
                if (w == byWatch_.end()) continue;
                auto it = listings_.find(w->second);
                if (it == listings_.end()) continue;
                if (e->mask & (IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                    byWatch_.erase(w);
                    listings_.erase(it);
                    continue;
                }
                if (e->len == 0) continue;
                if (e->mask & (IN_CREATE | IN_MOVED_TO)) it->second.add(e->name);
                if (e->mask & (IN_DELETE | IN_MOVED_FROM)) it->second.remove(e->name);
            }
        }
    }

    // Starts to follow a folder and reads it; end() when it cannot be followed.
    Listings::iterator keep(const std::string& dir) {
        const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return listings_.end();
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !reportsItsChanges(fd)) {
            ::close(fd);
            return listings_.end();
        }
        if (listings_.size() >= kMaxFolders) {
            auto oldest = listings_.begin();
            for (auto i = listings_.begin(); i != listings_.end(); ++i)
                if (i->second.lastUse < oldest->second.lastUse) oldest = i;
            forget(oldest);
        }
        // The notices are asked for the folder just opened, and before it is read: whatever
        // changes after the read began is noticed.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        int watch = ::inotify_add_watch(notices_, self.c_str(), kNoticeMask);
        struct stat watched {};
        if (watch < 0) {
            watch = ::inotify_add_watch(notices_, dir.empty() ? "." : dir.c_str(), kNoticeMask);
            // Without the process's folder of open files: the name must still be that folder.
            if (watch >= 0 && (::stat(dir.empty() ? "." : dir.c_str(), &watched) != 0 || watched.st_dev != st.st_dev ||
                               watched.st_ino != st.st_ino)) {
                ::inotify_rm_watch(notices_, watch);
                watch = -1;
            }
        }
        if (watch < 0 || byWatch_.count(watch)) {
            ::close(fd);
            return listings_.end();
        }
        DIR* d = ::fdopendir(fd);
        if (!d) {
            ::close(fd);
            ::inotify_rm_watch(notices_, watch);
            return listings_.end();
        }
        const Inode inode{st.st_dev, st.st_ino};
        Listing listing;
        listing.watch = watch;
        while (dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) listing.add(e->d_name);
        }
        ::closedir(d);
        byWatch_[watch] = inode;
        return listings_.emplace(inode, std::move(listing)).first;
    }

    std::mutex mutex_;
    pid_t owner_ = 0;
    int notices_ = -1;
    uint64_t uses_ = 0;
    Listings listings_;
    std::unordered_map<int, Inode> byWatch_;
};

// One for the process, never destroyed: paths are resolved until the very end.
FolderListings& folderListings() {
    static FolderListings* listings = new FolderListings;
    return *listings;
}

std::string findCaseBlind(const std::string& dir, const std::string& name) {
    return folderListings().find(dir, name);
}

}  // namespace

std::string resolveGamePath(std::string_view gamePath) {
    std::string path(gamePath);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty() || exists(path)) return path;

    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        parts.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    std::string result = path[0] == '/' ? "/" : "";
    bool matching = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty()) continue;
        std::string next = joinPath(result, part);
        if (matching && part != "." && part != ".." && !exists(next)) {
            std::string other = findCaseBlind(result, part);
            if (!other.empty()) {
                next = joinPath(result, other);
            } else {
                matching = false;
            }
        }
        result = next;
    }
    if (!path.empty() && path.back() == '/') result += '/';
    return result;
}

FILE* openGameFile(std::string_view gamePath, const char* mode) {
    return std::fopen(resolveGamePath(gamePath).c_str(), mode);
}

bool gameFileExists(std::string_view gamePath) {
    struct stat st {};
    return ::stat(resolveGamePath(gamePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool gameFolderExists(std::string_view gamePath) {
    struct stat st {};
    return ::stat(resolveGamePath(gamePath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeGameFolder(std::string_view gamePath) {
    std::string path = resolveGamePath(gamePath);
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    struct stat st {};
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool listGameFolderFiles(std::string_view gamePath, std::vector<std::string>& names) {
    names.clear();
    std::string dir = resolveGamePath(gamePath);
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    while (dirent* e = ::readdir(d)) {
        struct stat st {};
        // A link is listed only when it leads to a file.
        if (::stat(joinPath(dir, e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(e->d_name);
    }
    ::closedir(d);
    return true;
}

bool removeGameFile(std::string_view gamePath) {
    std::string path = resolveGamePath(gamePath);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return true;
    if (S_ISDIR(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

namespace {

constexpr size_t kTempSuffixLength = 6;  // mkstemp's XXXXXX
constexpr int kMaxLinkHops = 40;

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names, following links at its last component only (the folders
// are taken as they are). Empty with errno set on a loop.
std::string finalTargetOf(std::string path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return path;  // changed meanwhile: take it as it is
        std::string link(buf.data(), static_cast<size_t>(n));
        // A relative link is read from the link's own folder.
        path = link[0] == '/' || path.find('/') == std::string::npos ? link : joinPath(folderOf(path), link);
    }
    errno = ELOOP;
    return {};
}

mode_t umaskedMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool isTempSuffixChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// name is a temporary of the file named target (both without folders).
bool isTempOf(const std::string& name, const std::string& target) {
    const std::string prefix = target + kAtomicTempMark;
    return name.size() == prefix.size() + kTempSuffixLength && name.compare(0, prefix.size(), prefix) == 0;
}

int removeLeftoversIn(const std::string& dir, int depth, const std::string& onlyOf) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    std::vector<std::string> files, folders;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        std::string path = joinPath(dir, name);
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth > 0) folders.push_back(path);
        } else if (S_ISREG(st.st_mode) && isAtomicTempName(name) && (onlyOf.empty() || isTempOf(name, onlyOf))) {
            files.push_back(path);
        }
    }
    ::closedir(d);
    int removed = 0;
    for (const std::string& f : files) removed += ::unlink(f.c_str()) == 0 ? 1 : 0;
    for (const std::string& f : folders) removed += removeLeftoversIn(f, depth - 1, onlyOf);
    return removed;
}

}  // namespace

bool isAtomicTempName(std::string_view fileName) {
    constexpr size_t mark = sizeof kAtomicTempMark - 1;
    if (fileName.size() <= mark + kTempSuffixLength) return false;  // the target's own name comes first
    const size_t at = fileName.size() - kTempSuffixLength - mark;
    if (fileName.substr(at, mark) != kAtomicTempMark) return false;
    for (char c : fileName.substr(at + mark))
        if (!isTempSuffixChar(c)) return false;
    return true;
}

int removeAtomicLeftovers(std::string_view gameFolder, int depth) {
    return removeLeftoversIn(resolveGamePath(gameFolder), depth < 0 ? 0 : depth, {});
}

int removeAtomicLeftoversOf(std::string_view gamePath) {
    std::string target = finalTargetOf(resolveGamePath(gamePath));
    if (target.empty()) return 0;
    size_t slash = target.rfind('/');
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return 0;
    return removeLeftoversIn(slash == std::string::npos ? "" : folderOf(target), 0, name);
}

AtomicFileWriter::AtomicFileWriter(std::string_view gamePath, mode_t newFileMode) { open(gamePath, newFileMode); }

AtomicFileWriter::~AtomicFileWriter() { discard(); }

bool AtomicFileWriter::open(std::string_view gamePath, mode_t newFileMode) {
    discard();
    // Through a final link to the file it names: renaming over the link would leave its
    // real target stale.
    target_ = finalTargetOf(resolveGamePath(gamePath));
    if (target_.empty()) return false;
    struct stat st {};
    const mode_t mode = ::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777)
                        : newFileMode == kGameFileMode                          ? umaskedMode()
                                                                                : (newFileMode & 07777);
    temp_ = target_ + kAtomicTempMark + "XXXXXX";
    std::vector<char> name(temp_.begin(), temp_.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        temp_.clear();
        return false;
    }
    ::fchmod(fd, mode);
    temp_ = name.data();
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp_.c_str());
        temp_.clear();
        errno = error;
        return false;
    }
    failed_ = false;
    return true;
}

bool AtomicFileWriter::commit() {
    if (!file_) return false;
    bool ok = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_) && ::fsync(::fileno(file_)) == 0;
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    if (ok) ok = std::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        ::unlink(temp_.c_str());
        errno = error;
    } else {
        syncFolder(folderOf(target_));  // the rename itself survives a power cut
    }
    temp_.clear();
    return ok;
}

FILE* AtomicFileWriter::publishOpen(bool exclusive, bool* existed) {
    if (existed) *existed = false;
    if (!file_) return nullptr;
    bool ok = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_);
    if (ok && exclusive) {
        // link() never replaces: the name is taken by this file or by nobody.
        ok = ::link(temp_.c_str(), target_.c_str()) == 0;
        if (!ok && errno == EEXIST && existed) *existed = true;
        ::unlink(temp_.c_str());
    } else if (ok) {
        ok = std::rename(temp_.c_str(), target_.c_str()) == 0;
    }
    if (!ok) {
        discard();
        return nullptr;
    }
    temp_.clear();
    FILE* file = file_;
    file_ = nullptr;
    return file;
}

void AtomicFileWriter::discard() {
    // The cleaning up of a failed write keeps the errno that tells why it failed.
    const int error = errno;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    errno = error;
}

bool writeFileAtomically(std::string_view gamePath, const void* data, size_t size, mode_t newFileMode) {
    AtomicFileWriter writer(gamePath, newFileMode);
    if (!writer.file()) return false;
    if (size && std::fwrite(data, 1, size, writer.file()) != size) return false;
    return writer.commit();
}

bool readWholeFile(std::string_view gamePath, std::string& out) {
    FILE* f = openGameFile(gamePath, "rb");
    if (!f) return false;
    out.clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace platform
