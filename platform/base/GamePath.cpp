#include "platform/base/GamePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

// The entry of dir equal to name without regard to ASCII case; empty when none.
std::string findCaseBlind(const std::string& dir, const std::string& name) {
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

AtomicFileWriter::AtomicFileWriter(std::string_view gamePath) { open(gamePath); }

AtomicFileWriter::~AtomicFileWriter() { discard(); }

bool AtomicFileWriter::open(std::string_view gamePath) {
    discard();
    target_ = resolveGamePath(gamePath);
    temp_ = target_ + ".tmp-XXXXXX";
    std::vector<char> name(temp_.begin(), temp_.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        temp_.clear();
        return false;
    }
    ::fchmod(fd, 0644);
    temp_ = name.data();
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        ::unlink(temp_.c_str());
        temp_.clear();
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
    if (!ok) ::unlink(temp_.c_str());
    temp_.clear();
    return ok;
}

void AtomicFileWriter::discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool writeFileAtomically(std::string_view gamePath, const void* data, size_t size) {
    AtomicFileWriter writer(gamePath);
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
