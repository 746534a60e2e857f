#include "patcher/CPatchDlg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "patcher/PatchLanguage.h"
#include "patcher/PatchListReader.h"
#include "patcher/PatchSettings.h"
#include "platform/base/GamePath.h"
#include "platform/base/MessageBox.h"
#include "platform/http/Http.h"
#include "platform/process/Process.h"

namespace {

using namespace patchtext;

constexpr size_t kCopyBlock = 65536;
// Patch targets lie this many folders deep at most where stopped writes are looked for.
constexpr int kLeftoverDepth = 8;

std::string realPath(const std::string& path, int* error = nullptr) {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf)) {
        if (error) *error = errno;
        return {};
    }
    return buf;
}

bool isInside(const std::string& path, const std::string& root) {
    if (root == "/") return !path.empty() && path[0] == '/';
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

std::string joinUrl(const std::string& base, const char* object) {
    if (!base.empty() && base.back() == '/') return base + object;
    return base + "/" + object;
}

bool validUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += len;
    }
    return true;
}

// Copies count bytes; false with errno set when either side fails or the source ends early.
bool copyBytes(std::FILE* from, std::FILE* to, uint64_t count) {
    std::vector<char> block(kCopyBlock);
    while (count > 0) {
        size_t want = count < kCopyBlock ? static_cast<size_t>(count) : kCopyBlock;
        size_t got = std::fread(block.data(), 1, want, from);
        if (got != want) {
            if (!std::ferror(from)) errno = EIO;
            return false;
        }
        if (std::fwrite(block.data(), 1, got, to) != got) return false;
        count -= got;
    }
    return true;
}

// A target is written only when it is missing or a regular file, looked at without following
// a link and without opening it (opening a pipe or a device could block or do anything).
bool isWritableTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
    return S_ISREG(st.st_mode);
}

// The existing target for reading, refused (errno EINVAL) unless it is a regular file; the
// open never waits and never follows a link.
std::FILE* openExistingTarget(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

// The payload bytes announced by the list written so far to out, read back through a second
// handle; out's position is left at its end. False when it cannot be read.
bool announcedBytesOf(std::FILE* out, uint64_t& announced) {
    if (std::fflush(out) != 0) return false;
    const int fd = ::dup(::fileno(out));
    if (fd < 0) return false;
    std::FILE* in = ::fdopen(fd, "rb");
    if (!in) {
        ::close(fd);
        return false;
    }
    bool ok = std::fseek(in, 0, SEEK_SET) == 0;
    if (ok) {
        PatchListReader reader(in);
        announced = announcedPayloadBytes(reader);
        ok = !std::ferror(in);
    }
    // The two handles share one position: the list's own goes back to its end.
    ok = ::lseek(fd, 0, SEEK_END) >= 0 && ok;
    std::fclose(in);
    return ok;
}

bool copyRest(std::FILE* from, std::FILE* to) {
    std::vector<char> block(kCopyBlock);
    size_t got;
    while ((got = std::fread(block.data(), 1, block.size(), from)) > 0)
        if (std::fwrite(block.data(), 1, got, to) != got) return false;
    return !std::ferror(from);
}

}  // namespace

uint64_t announcedPayloadBytes(PatchListReader& reader) {
    uint64_t total = 0;
    PatchRecord record;
    while (reader.next(record)) {
        uint32_t size = 0;
        // The job stops at a record it refuses: nothing of it or after it is written.
        if (!parsePatchSize(record.sizeLine, size) || parsePatchCommand(record.command) == PatchCommand::Invalid)
            break;
        total += size;
        if (reader.atEnd()) break;
    }
    return total;
}

int archiveProgressPosition(uint64_t savedBytes) {
    uint64_t p = savedBytes / 8000000 * 100 + savedBytes % 8000000 * 100 / 8000000;
    if (p <= 93) return static_cast<int>(p);
    if (p <= 119) return 94;
    if (p <= 149) return 96;
    if (p <= 179) return 98;
    return 99;
}

std::string patchNameForDisplay(const std::string& name) {
    return validUtf8(name) ? name : platform::gameTextToUtf8(name);
}

CPatchDlg::CPatchDlg(PatchView& view, std::string appName)
    : view_(view), appName_(std::move(appName)), server_(readPatchServer()), korean_(IsKoreanSystem()) {
    launcher_ = [](const std::string& program, const std::string& folder) {
        std::string error;
        if (platform::spawnProgram(program, {}, folder, &error) < 0)
            std::fprintf(stderr, "qorvpatch: cannot start the launcher: %s\n", error.c_str());
    };
}

void CPatchDlg::setHttpTimeouts(long connectSeconds, long stallSeconds) {
    connectSeconds_ = connectSeconds;
    stallSeconds_ = stallSeconds;
}

void CPatchDlg::ShowMessage(const MessagePair& pair) { view_.showMessage(text(pair)); }

int CPatchDlg::ResolveServer(const std::string& host) {
    std::string address;
    if (!platform::resolveHostName(host, address)) return 2;
    serverAddress_ = address;
    return 1;
}

bool CPatchDlg::OnInitDialog() {
    if (ResolveServer(platform::urlHost(server_)) != 1) {
        ShowMessage(kDnsFailed);
        view_.endDialog(kExitFailed);
        return false;
    }
    jobFlag_ = 1;
    view_.startTimer(PatchTimer, PatchTimerPeriodMs);
    return true;
}

void CPatchDlg::OnTimer(unsigned) {
    view_.stopTimer(PatchTimer);
    if (!jobFlag_) return;
    jobFlag_ = 0;
    view_.endDialog(RunPatchJob());
}

int CPatchDlg::RunPatchJob() {
    if (!ReadInstallDir()) {
        ShowMessage(kRegistryError);
        return kExitFailed;
    }
    // What a stopped run left under temporary names (downloads, half-written targets).
    platform::removeAtomicLeftovers(installDir_, kLeftoverDepth);
    if (!DownloadPatch()) {
        ShowMessage(kDownloadError);
        return kExitFailed;
    }
    if (!ApplyPatch()) {
        // The downloads stay for a look at what was refused; only a finished patch and a target
        // that cannot be written take them away.
        ShowMessage(kPatchingError);
        return kExitFailed;
    }
    return ended_ ? exitCode_ : CleanUpAndExit(kExitPatched);
}

int CPatchDlg::ReadInstallDir() {
    installDir_.clear();
    std::string dir;
    InstallDirRead read = readInstallDirValue(dir);
    if (read == InstallDirRead::keyMissing) {
        ShowMessage(kNotInstalled);
        return 0;
    }
    // Everything is written below this folder, so it must be a real one named in full.
    std::string real = read == InstallDirRead::ok && !dir.empty() && dir[0] == '/' ? realPath(dir) : std::string();
    struct stat st {};
    if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "qorvpatch: the install directory \"%s\" is not a folder\n", dir.c_str());
        ShowMessage(kNotInstalled);
        return 0;
    }
    installDir_ = real;
    return 1;
}

std::string CPatchDlg::downloadPath(const char* name) const {
    return platform::resolveGamePath(installDir_ + "/" + name);
}

int CPatchDlg::DownloadPatch() {
    platform::HttpOptions options;
    options.userAgent = appName_;
    options.headers = {"Content-Type:application/x-www-form-urlencoded"};
    options.http10 = true;
    options.connectTimeoutSeconds = connectSeconds_;
    options.stallSeconds = stallSeconds_;
    const uint64_t maxDownload = readMaxDownloadBytes();
    platform::HttpClient client(options);
    if (!client.valid()) {
        ShowMessage(kTransferError);
        return 0;
    }

    // Both land under temporary names and replace the files only once both arrived whole.
    platform::AtomicFileWriter archive, list;
    if (!archive.open(downloadPath(kPatchArchiveName)) || !list.open(downloadPath(kPatchListName))) {
        std::fprintf(stderr, "qorvpatch: cannot create the downloads in %s: %s\n", installDir_.c_str(),
                     std::strerror(errno));
        ShowMessage(kCannotSave);
        return 0;
    }

    auto failed = [&](const std::string& url, const platform::HttpResult& result, bool writeFailed) {
        std::fprintf(stderr, "qorvpatch: %s: %s\n", url.c_str(),
                     writeFailed ? std::strerror(errno) : result.error.c_str());
        switch (result.outcome) {
        case platform::HttpOutcome::CannotConnect: ShowMessage(kCannotConnect); break;
        case platform::HttpOutcome::BadStatus: ShowMessage(kNotOnServer); break;
        default: ShowMessage(writeFailed ? kCannotSave : kTransferError); break;
        }
        return 0;
    };

    // The list is fetched first, before any status shows: the payloads it announces bound the
    // archive. Three short lines a record, it has a small bound of its own, and it goes
    // straight to its file.
    const std::string listUrl = joinUrl(server_, kPatchListObject);
    const uint64_t listLimit = std::min(kPatchListMaxBytes, maxDownload);
    client.setMaxBodyBytes(listLimit);
    bool writeFailed = false;
    platform::HttpResult result = client.get(listUrl, [&](const char* data, size_t size) {
        writeFailed = std::fwrite(data, 1, size, list.file()) != size;
        return !writeFailed;
    });
    if (result.outcome != platform::HttpOutcome::Ok) {
        if (!result.tooLong) return failed(listUrl, result, writeFailed);
        std::fprintf(stderr, "qorvpatch: %s: longer than the %llu bytes a patch list may have\n", listUrl.c_str(),
                     static_cast<unsigned long long>(listLimit));
        ShowMessage(kListDataError);
        return 0;
    }
    uint64_t announced = 0;
    if (!announcedBytesOf(list.file(), announced)) {
        std::fprintf(stderr, "qorvpatch: cannot read back %s: %s\n", kPatchListName, std::strerror(errno));
        ShowMessage(kCannotSave);
        return 0;
    }
    if (announced > maxDownload) {
        std::fprintf(stderr, "qorvpatch: %s announces %llu bytes of payloads, more than the %llu a download may have\n",
                     listUrl.c_str(), static_cast<unsigned long long>(announced),
                     static_cast<unsigned long long>(maxDownload));
        ShowMessage(kListDataError);
        return 0;
    }

    // The archive: the announced bytes are read and the download stops there; whatever the
    // server sends after them is ignored, as the list reading ignores it.
    const std::string archiveUrl = joinUrl(server_, kPatchArchiveObject);
    view_.setProgress(1);
    view_.setStatus(text(kArchiveBegins));
    client.setMaxBodyBytes(0);
    uint64_t saved = 0;
    bool complete = false;
    writeFailed = false;
    result = client.get(archiveUrl, [&](const char* data, size_t size) {
        view_.setProgress(archiveProgressPosition(saved));
        const size_t take = static_cast<size_t>(std::min<uint64_t>(size, announced - saved));
        if (std::fwrite(data, 1, take, archive.file()) != take) {
            writeFailed = true;
            return false;
        }
        saved += take;
        complete = saved == announced;
        return !complete;
    });
    if (result.outcome != platform::HttpOutcome::Ok && !complete) return failed(archiveUrl, result, writeFailed);
    view_.setProgress(100);
    view_.setStatus(text(kArchiveEnds));
    view_.setStatus(text(kListBegins));
    view_.setStatus(text(kListEnds));
    view_.setProgress(100);

    if (!archive.commit() || !list.commit()) {
        std::fprintf(stderr, "qorvpatch: cannot save the downloads in %s\n", installDir_.c_str());
        ShowMessage(kCannotSave);
        return 0;
    }
    return 1;
}

bool CPatchDlg::confineTarget(const std::string& relative, std::string& path) const {
    path = platform::resolveGamePath(installDir_ + "/" + relative);
    size_t slash = path.rfind('/');
    std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    // A missing folder is not refused here: writing into it fails with the system's text.
    int error = 0;
    std::string realParent = realPath(parent, &error);
    if (!realParent.empty()) {
        if (!isInside(realParent, installDir_)) return false;
        path = realParent + path.substr(slash);
    } else if (error != ENOENT && error != ENOTDIR) {
        return true;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::string target = realPath(path);
        if (target.empty() || !isInside(target, installDir_)) return false;
        path = target;
    }
    return true;
}

int CPatchDlg::ApplyPatch() {
    std::FILE* archive = std::fopen(downloadPath(kPatchArchiveName).c_str(), "rb");
    if (!archive) {
        ShowMessage(kArchiveMissing);
        return 0;
    }
    std::FILE* list = std::fopen(downloadPath(kPatchListName).c_str(), "rb");
    if (!list) {
        std::fclose(archive);
        ShowMessage(kListMissing);
        return 0;
    }
    struct stat st {};
    uint64_t archiveLeft = ::fstat(::fileno(archive), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;

    auto closeBoth = [&] {
        std::fclose(archive);
        std::fclose(list);
    };
    auto fail = [&](const MessagePair& pair) {
        closeBoth();
        ShowMessage(pair);
        return 0;
    };

    PatchListReader reader(list);
    for (;;) {
        view_.setProgress(30);
        PatchRecord record;
        if (!reader.next(record)) {
            view_.setProgress(100);
            break;
        }
        uint32_t size = 0;
        if (!parsePatchSize(record.sizeLine, size)) {
            std::fprintf(stderr, "qorvpatch: size line \"%s\" beyond 32 bits\n", record.sizeLine.c_str());
            return fail(kListDataError);
        }
        view_.setProgress(70);
        PatchCommand command = parsePatchCommand(record.command);
        std::string relative, path;
        if (command == PatchCommand::Invalid) {
            std::fprintf(stderr, "qorvpatch: bad command \"%s\"\n", record.command.c_str());
            return fail(kListDataError);
        }
        if (!patchTargetPath(record.name, relative) || !confineTarget(relative, path)) {
            std::fprintf(stderr, "qorvpatch: refused target \"%s\": outside the install directory\n",
                         record.name.c_str());
            return fail(kListDataError);
        }
        if (!isWritableTarget(path)) {
            std::fprintf(stderr, "qorvpatch: refused target \"%s\": not a regular file\n", record.name.c_str());
            return fail(kListDataError);
        }
        // A short archive would leave zeros in the file: refuse it before writing anything.
        if (size > archiveLeft) {
            std::fprintf(stderr, "qorvpatch: %s needs %u bytes, the archive has %llu left\n", record.name.c_str(),
                         static_cast<unsigned>(size), static_cast<unsigned long long>(archiveLeft));
            return fail(kArchiveShort);
        }
        archiveLeft -= size;
        std::string shown = patchNameForDisplay(record.name);
        view_.setStatus(shown + text(kRecordSuffix));
        view_.setProgress(100);
        bool written = command == PatchCommand::Create ? CreatePatchedFile(shown, path, size, archive)
                                                       : OverwritePatchedFile(shown, path, size, archive);
        if (!written) {
            closeBoth();
            return 1;  // the writer ended the job
        }
        if (reader.atEnd()) break;
    }
    closeBoth();
    ShowMessage(kCompleted);
    StartLauncher();
    CleanUpAndExit(kExitPatched);
    return 1;
}

void CPatchDlg::failTarget(const std::string& name, int error) {
    // The system's own words for the failure, alone, like the other boxes.
    view_.showMessage(name + ": " + std::strerror(error ? error : EIO));
    CleanUpAndExit(kExitFailed);
}

bool CPatchDlg::CreatePatchedFile(const std::string& name, const std::string& path, uint32_t size,
                                  std::FILE* archive) {
    // The writer keeps the mode of a file it replaces.
    platform::AtomicFileWriter out;
    errno = 0;
    if (!out.open(path)) {
        failTarget(name, errno);
        return false;
    }
    errno = 0;
    if (!copyBytes(archive, out.file(), size) || !out.commit()) {
        int error = errno;
        out.discard();
        failTarget(name, error);
        return false;
    }
    return true;
}

bool CPatchDlg::OverwritePatchedFile(const std::string& name, const std::string& path, uint32_t size,
                                     std::FILE* archive) {
    // The target must exist; the payload replaces its first bytes and the rest stays.
    errno = 0;
    std::FILE* old = openExistingTarget(path);
    struct stat st {};
    if (old && ::fstat(::fileno(old), &st) != 0) {
        std::fclose(old);
        old = nullptr;
    }
    if (!old) {
        failTarget(name, errno);
        return false;
    }
    platform::AtomicFileWriter out;
    errno = 0;
    bool ok = out.open(path);
    if (ok) {
        ok = copyBytes(archive, out.file(), size) &&
             (static_cast<uint64_t>(st.st_size) <= size || (std::fseek(old, static_cast<long>(size), SEEK_SET) == 0 &&
                                                             copyRest(old, out.file()))) &&
             out.commit();
    }
    int error = errno;
    std::fclose(old);
    if (!ok) {
        out.discard();
        failTarget(name, error);
        return false;
    }
    return true;
}

void CPatchDlg::StartLauncher() {
    std::string program = platform::resolveGamePath(installDir_ + "/" + kLauncherName);
    if (launcher_) launcher_(program, installDir_);
}

int CPatchDlg::CleanUpAndExit(int exitCode) {
    for (const char* name : {kPatchArchiveName, kPatchListName}) {
        if (std::remove(downloadPath(name).c_str()) != 0) ShowMessage(kDeleteError);
    }
    ended_ = true;
    exitCode_ = exitCode;
    return exitCode;
}
