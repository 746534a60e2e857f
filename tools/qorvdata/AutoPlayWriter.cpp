// Auto-play headers: a header-only file (a replay of a play with no records) for fixtures and
// seeds, and the fuzz seeds of the Console's small files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Registry.h"
#include "world/ConsoleFiles.h"

namespace qorvdata {
namespace {
// Writes the header and then tail as raw bytes, which lets the seeds add records or junk after a
// header.
bool writeHeaderFile(const std::string& path, const AutoPlayHeader& header, const std::string& tail = "") {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "qorvdata: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = writeAutoPlayHeader(header, f) && std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
    // Closing can fail when buffered bytes are flushed, so its result counts too. It stands first
    // so that the file is closed even when a write has failed.
    return std::fclose(f) == 0 && ok;
}

// Fields not set here stay zero. A title too long for its field is cut and still terminated.
AutoPlayHeader headerOf(int map, int gameType, int fragLimit, int timeLimit, const char* title) {
    AutoPlayHeader h{};
    h.version = kAutoPlayVersion;
    h.origin = 0;
    h.map = map;
    std::snprintf(h.title, sizeof h.title, "%s", title);
    h.useCustomMaps = 1;
    h.gameType = gameType;
    h.fragLimit = fragLimit;
    h.timeLimit = timeLimit;
    return h;
}

// Numbers go through atoi, so text that is not a number becomes 0.
int autoPlayHeaderCommand(const std::vector<std::string>& args) {
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: qorvdata autoplay-header OUT MAP GAMETYPE FRAGLIMIT TIMELIMIT TITLE\n");
        return 2;
    }
    const AutoPlayHeader h = headerOf(std::atoi(args[1].c_str()), std::atoi(args[2].c_str()),
                                      std::atoi(args[3].c_str()), std::atoi(args[4].c_str()), args[5].c_str());
    return writeHeaderFile(args[0], h) ? 0 : 1;
}

bool autoPlayHeaderSeeds(const std::string& dir) {
    AutoPlayHeader full = headerOf(0, 0, 20, 10, "Demo battle");
    std::memset(full.title, 'T', sizeof full.title);  // a title filling its field, no terminator
    AutoPlayHeader other = headerOf(63, 13, 250, 250, "Platoon");
    other.version = 4612;
    // Two records (an actor state of slot 1 and a status of the host) and one cut short.
    std::string records;
    // The middle record differs from the others in slot and in message bytes 1 and 2.
    for (int k = 0; k < 3; ++k) {
        AutoPlayRecord r{};
        r.clock = 0.5f * static_cast<float>(k);
        r.slot = k == 1 ? 0 : 1;
        r.length = 64;
        r.message[1] = static_cast<uint8_t>(k == 1 ? 1 : 0);
        r.message[2] = static_cast<uint8_t>(r.slot);
        FILE* f = std::tmpfile();
        // The record writer needs a FILE, so each record goes through a temporary file and is read
        // back as bytes.
        if (!f || !writeAutoPlayRecord(r, f)) return false;
        std::string bytes(kAutoPlayRecordSize, '\0');
        // A stream must be repositioned between writing and reading.
        std::rewind(f);
        const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        if (n != bytes.size()) return false;
        // The third record keeps only its first 30 bytes, so the file ends inside a record.
        records += k == 2 ? bytes.substr(0, 30) : bytes;
    }
    // The 64 bytes after the full title are nonzero, so a reader running past the title field
    // would not soon meet a terminator there.
    return writeHeaderFile(dir + "/header", headerOf(0, 0, 20, 10, "Demo battle")) &&
           writeHeaderFile(dir + "/records", headerOf(0, 0, 20, 10, "Demo battle"), records) &&
           writeHeaderFile(dir + "/full-title", full, std::string(64, '\x11')) &&
           writeHeaderFile(dir + "/wrong-version", other) &&
           writeFile(dir + "/short", std::string("\x01\x02\x03\x04\x05\x06", 6));
}

// The first file is all zeros except for hello at the start of macro 5, counting from 0. The
// unterminated one has no zero byte at all, and the long one is the same with text added after the
// last macro.
bool chatMacroSeeds(const std::string& dir) {
    std::string full(kChatMacroFileSize, '\0');
    std::memcpy(&full[5 * kChatMacroSize], "hello", 5);
    std::string unterminated(kChatMacroFileSize, 'A');
    return writeFile(dir + "/empty.scp", full) && writeFile(dir + "/unterminated.scp", unterminated) &&
           writeFile(dir + "/short.scp", std::string(100, 'B')) &&
           writeFile(dir + "/long.scp", unterminated + "extra bytes after the macros");
}

QORVDATA_REGISTER(Command{"autoplay-header", "OUT MAP TYPE FRAG TIME TITLE  a header-only auto-play file",
                          autoPlayHeaderCommand});
QORVDATA_REGISTER(SeedMaker{"autoplayheader", autoPlayHeaderSeeds});
QORVDATA_REGISTER(SeedMaker{"chatmacros", chatMacroSeeds});
}  // namespace
}  // namespace qorvdata
