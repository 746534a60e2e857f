#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "patcher/CPatchDlg.h"
#include "patcher/PatchListReader.h"
#include "patcher/PatchPaths.h"
#include "platform/base/GamePath.h"

// The list applied record by record, each target kept by the undo journal before it changes.

namespace {

using namespace patchtext;

constexpr size_t kCopyBlock = 65536;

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

bool copyRest(std::FILE* from, std::FILE* to) {
    std::vector<char> block(kCopyBlock);
    size_t got;
    while ((got = std::fread(block.data(), 1, block.size(), from)) > 0)
        if (std::fwrite(block.data(), 1, got, to) != got) return false;
    return !std::ferror(from);
}

}  // namespace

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
    // The undo journal is the job's own.
    return !isInside(path, undo_.folder());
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
    // A refused record leaves the records before it applied.
    auto fail = [&](const MessagePair& pair) {
        undo_.commit();
        closeBoth();
        ShowMessage(pair);
        return 0;
    };
    if (!undo_.begin()) {
        const int error = errno;
        closeBoth();
        failTarget(PatchUndo::kFolderName, error);
        return 1;
    }

    PatchListReader reader(list);
    for (;;) {
        if (!view_.keepGoing()) {
            closeBoth();
            return stopApply();
        }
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
        int error = 0;
        const Write written = command == PatchCommand::Create ? CreatePatchedFile(path, size, archive, error)
                                                              : OverwritePatchedFile(path, size, archive, error);
        if (written == Write::Stopped) {
            closeBoth();
            return stopApply();
        }
        if (written == Write::CannotOpen && error != ENOSPC && error != EDQUOT) {
            // A target that cannot be opened ends the job with the records before it applied.
            undo_.commit();
            closeBoth();
            failTarget(shown, error);
            return 1;
        }
        if (written != Write::Done) {
            // A write that breaks off, or a disk that is full, leaves the install as it was.
            closeBoth();
            undo_.rollback([this] { view_.keepGoing(); });
            failTarget(shown, error);
            return 1;
        }
        if (reader.atEnd()) break;
    }
    closeBoth();
    // A stop asked during the last record still counts.
    if (!view_.keepGoing()) return stopApply();
    if (!undo_.commit())
        std::fprintf(stderr, "qorvpatch: cannot remove %s: %s\n", undo_.folder().c_str(), std::strerror(errno));
    ShowMessage(kCompleted);
    StartLauncher();
    CleanUpAndExit(kExitPatched);
    return 1;
}

int CPatchDlg::stopApply() {
    std::fprintf(stderr, "qorvpatch: stopped by the player; the install is put back as it was\n");
    undo_.rollback([this] { view_.keepGoing(); });
    stopped_ = true;
    return 0;
}

CPatchDlg::Write CPatchDlg::copyPayload(std::FILE* from, std::FILE* to, uint64_t count, int& error) {
    std::vector<char> block(count < kCopyBlock ? static_cast<size_t>(count) : kCopyBlock);
    for (uint64_t copied = 0; copied < count;) {
        if (copied > 0 && !view_.keepGoing()) return Write::Stopped;
        const size_t want = count - copied < kCopyBlock ? static_cast<size_t>(count - copied) : kCopyBlock;
        errno = 0;
        const size_t got = std::fread(block.data(), 1, want, from);
        if (got != want) {
            error = std::ferror(from) && errno ? errno : EIO;
            return Write::Failed;
        }
        if (std::fwrite(block.data(), 1, got, to) != got) {
            error = errno ? errno : EIO;
            return Write::Failed;
        }
        copied += got;
    }
    return Write::Done;
}

CPatchDlg::Write CPatchDlg::publish(platform::AtomicFileWriter& out, const std::string& path, int& error) {
    errno = 0;
    if (!undo_.keep(path)) {
        error = errno ? errno : EIO;
        out.discard();
        return Write::Failed;
    }
    // Renamed into place without waiting for the disk: the whole patch is made to last at once
    // when it is complete, and until then the journal can put every file back.
    errno = 0;
    std::FILE* placed = out.publishOpen(false);
    if (!placed) {
        error = errno ? errno : EIO;
        return Write::Failed;
    }
    if (std::fclose(placed) != 0) {
        error = errno ? errno : EIO;
        return Write::Failed;
    }
    return Write::Done;
}

CPatchDlg::Write CPatchDlg::CreatePatchedFile(const std::string& path, uint32_t size, std::FILE* archive,
                                              int& error) {
    // The writer keeps the mode of a file it replaces.
    platform::AtomicFileWriter out;
    errno = 0;
    if (!out.open(path)) {
        error = errno;
        return Write::CannotOpen;
    }
    const Write copied = copyPayload(archive, out.file(), size, error);
    if (copied != Write::Done) {
        out.discard();
        return copied;
    }
    return publish(out, path, error);
}

CPatchDlg::Write CPatchDlg::OverwritePatchedFile(const std::string& path, uint32_t size, std::FILE* archive,
                                                 int& error) {
    // The target must exist; the payload replaces its first bytes and the rest stays.
    errno = 0;
    std::FILE* old = openExistingTarget(path);
    struct stat st {};
    if (old && ::fstat(::fileno(old), &st) != 0) {
        std::fclose(old);
        old = nullptr;
    }
    if (!old) {
        error = errno;
        return Write::CannotOpen;
    }
    if (size == 0) {
        // Nothing to write over: the file stays as it is.
        std::fclose(old);
        return Write::Done;
    }
    platform::AtomicFileWriter out;
    errno = 0;
    if (!out.open(path)) {
        error = errno;
        std::fclose(old);
        return Write::CannotOpen;
    }
    Write copied = copyPayload(archive, out.file(), size, error);
    if (copied == Write::Done && static_cast<uint64_t>(st.st_size) > size) {
        errno = 0;
        if (std::fseek(old, static_cast<long>(size), SEEK_SET) != 0 || !copyRest(old, out.file())) {
            error = errno ? errno : EIO;
            copied = Write::Failed;
        }
    }
    std::fclose(old);
    if (copied != Write::Done) {
        out.discard();
        return copied;
    }
    return publish(out, path, error);
}
