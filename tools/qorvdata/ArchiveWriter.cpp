/*
 * Builds the game's item archive in memory and writes it out, for the pack command and the fuzz
 * seeds. The command gathers a folder's files into items, and both callers go through
 * buildArchive, which folds and checks the names, sorts the items, and lays down the count, the
 * directory and the item bytes. The sort must follow the folding and precede the directory,
 * because the offsets are handed out in sorted order. Failures come back as false with a reason,
 * which the command path prints to stderr.
 */
#include "ArchiveWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "Registry.h"
#include "engine/ByteOrder.h"
#include "engine/FileHelpers.h"
#include "engine/ItemArchive.h"

namespace qorvdata {

bool buildArchive(std::vector<ArchiveItem> items, std::string& out, std::string& error) {
    for (auto& item : items) {
        toUpperPath(item.name.data());
        if (item.name.empty() || item.name.size() >= static_cast<size_t>(kItemNameSize) ||
            item.name.find('\0') != std::string::npos) {
            error = "bad item name '" + item.name + "' (1 to 63 bytes)";
            return false;
        }
    }
    // A folder is walked in no fixed order; sorting also makes the output independent of it.
    std::sort(items.begin(), items.end(), [](const ArchiveItem& a, const ArchiveItem& b) {
        return compareItemNames(a.name.c_str(), b.name.c_str()) < 0;
    });
    // After the sort equal names are neighbours, so comparing each item with the one before it is
    // enough.
    for (size_t i = 1; i < items.size(); ++i) {
        if (items[i - 1].name == items[i].name) {
            error = "two items named '" + items[i].name + "'";
            return false;
        }
    }
    // Summed in 64 bits so that the sum cannot wrap before the check; past it, the 32-bit offset
    // arithmetic below cannot overflow.
    uint64_t total = 4 + uint64_t(kItemEntrySize) * items.size();
    for (const auto& item : items) total += item.bytes.size();
    if (total > uint64_t(std::numeric_limits<int32_t>::max())) {
        error = "archive larger than 2 GiB";
        return false;
    }
    // The zero fill pads and terminates each name, which is shorter than its field.
    out.assign(4 + size_t(kItemEntrySize) * items.size(), '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    storeI32(p, static_cast<int32_t>(items.size()));
    // Offsets count from the start of the archive, so the first item begins right after the
    // directory. If it has 4 bytes, the second item's offset is 4 higher.
    uint32_t offset = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < items.size(); ++i) {
        unsigned char* entry = p + 4 + kItemEntrySize * i;
        std::memcpy(entry, items[i].name.data(), items[i].name.size());
        storeU32(entry + kItemNameSize, offset);
        offset += static_cast<uint32_t>(items[i].bytes.size());
    }
    for (const auto& item : items) out += item.bytes;
    return true;
}

bool writeArchive(const std::string& path, std::vector<ArchiveItem> items) {
    std::string bytes, error;
    if (!buildArchive(std::move(items), bytes, error)) {
        std::fprintf(stderr, "qorvdata: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return writeFile(path, bytes);
}

// Appends to items, so those read before a failure stay in it. Dropping the extension can make two
// files collide: a.txt and a.bin both become a, which buildArchive later refuses.
bool collectArchiveItems(const std::string& dir, std::vector<ArchiveItem>& items, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::recursive_directory_iterator it(dir, ec), end;
    if (ec) {
        error = "cannot read folder " + dir;
        return false;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) {
            error = "cannot read folder " + dir;
            return false;
        }
        if (!it->is_regular_file()) continue;
        fs::path relative = fs::relative(it->path(), dir).replace_extension();
        ArchiveItem item;
        item.name = relative.generic_string();
        if (!readFile(it->path().string(), item.bytes)) {
            error = "cannot read " + it->path().string();
            return false;
        }
        items.push_back(std::move(item));
    }
    return true;
}

namespace {

// Returns 2 for wrong usage, 1 for a failure and 0 for success.
int packCommand(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: qorvdata pack DIR ARCHIVE\n");
        return 2;
    }
    std::vector<ArchiveItem> items;
    std::string error;
    if (!collectArchiveItems(args[0], items, error)) {
        std::fprintf(stderr, "qorvdata: %s\n", error.c_str());
        return 1;
    }
    return writeArchive(args[1], std::move(items)) ? 0 : 1;
}

QORVDATA_REGISTER(Command{"pack", "DIR ARCHIVE           pack every file under DIR into an item archive", packCommand});

bool archiveSeeds(const std::string& dir) {
    std::string bytes, error;
    struct Seed {
        const char* file;
        std::vector<ArchiveItem> items;
    };
    // Covers no items at all, a name that is a prefix of another, bytes above 0x7F in a name, and
    // an item with no bytes.
    const Seed seeds[] = {
        {"empty.dat", {}},
        {"one.dat", {{"TEXTURE\\A", "abcd"}}},
        {"several.dat", {{"ABC", "1"}, {"ABCD", "22"}, {"ROBOT\\ARM", "333"}, {"\xC7\xD1", "4444"}, {"Z", ""}}},
    };
    for (const auto& seed : seeds) {
        if (!buildArchive(seed.items, bytes, error) || !writeFile(dir + "/" + seed.file, bytes)) return false;
    }
    return true;
}

QORVDATA_REGISTER(SeedMaker{"archive", archiveSeeds});

}  // namespace
}  // namespace qorvdata
