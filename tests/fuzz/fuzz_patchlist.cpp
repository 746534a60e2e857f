// The patch list reader and the checks every record goes through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "patcher/PatchListReader.h"

namespace {
// What the target check promises: a relative path of plain parts.
bool staysInside(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    size_t start = 0;
    // The bound includes path.size() so that a trailing slash is caught: for "a/" the second pass
    // starts at 2, equal to the size, and finds an empty part. Without a slash left, start becomes
    // size + 1 and the loop ends.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string_view part(path.data() + start, slash - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos) return false;
        start = slash + 1;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PatchListReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
    PatchRecord record;
    size_t records = 0;
    while (reader.next(record)) {
        if (record.sizeLine.size() > kPatchSizeLineMax || record.name.size() > kPatchNameLineMax ||
            record.command.size() > kPatchCommandLineMax)
            __builtin_trap();
        // Both results are dropped because a refused size or command is a valid outcome here; the
        // calls only have to survive the text.
        uint32_t payload = 0;
        (void)parsePatchSize(record.sizeLine, payload);
        (void)parsePatchCommand(record.command);
        std::string relative;
        // Only names that patchTargetPath accepts are held to the promise.
        if (patchTargetPath(record.name, relative) && !staysInside(relative)) __builtin_trap();
        // Caps the loop at size + 1 records, so a reader that stopped advancing could not hang the
        // run.
        if (++records > size || reader.atEnd()) break;
    }
    return 0;
}
