#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "patcher/CPatchDlg.h"
#include "patcher/PatchListReader.h"
#include "patcher/PatchSettings.h"
#include "platform/base/GamePath.h"
#include "platform/http/Http.h"

// The two downloads: the list first, then the archive as far as the list reaches.

namespace {

using namespace patchtext;

std::string joinUrl(const std::string& base, const char* object) {
    if (!base.empty() && base.back() == '/') return base + object;
    return base + "/" + object;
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

int CPatchDlg::DownloadPatch() {
    platform::HttpOptions options;
    options.userAgent = appName_;
    options.headers = {"Content-Type:application/x-www-form-urlencoded"};
    options.http10 = true;
    options.connectTimeoutSeconds = connectSeconds_;
    options.stallSeconds = stallSeconds_;
    // The window stays alive and the player may stop while the server is slow to answer.
    options.keepGoing = [this] { return view_.keepGoing(); };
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
        if (result.outcome == platform::HttpOutcome::Stopped) {
            // The downloads under way are dropped; what was saved before stays as it was.
            std::fprintf(stderr, "qorvpatch: stopped by the player while downloading %s\n", url.c_str());
            stopped_ = true;
            return 0;
        }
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
    // archive. It has a bound of its own against a list without end, and it goes straight to
    // its file.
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
        ShowMessage(kListTooLong);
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
