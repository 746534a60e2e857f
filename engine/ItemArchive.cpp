/*
 * Reads the directory of an archive once, checks it in full and then answers name lookups by
 * binary search, leaving the file open for the items. The search relies on the sorted, terminated
 * names that openFrom verifies, and openFrom sets the members only after the last check, so a
 * damaged directory never becomes the archive's state. One FILE* serves all lookups, and close
 * makes the object ready to be opened again.
 */
#include "engine/ItemArchive.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/ByteOrder.h"
#include "engine/ClassTag.h"
#include "engine/ItemNameSource.h"
#include "platform/base/GamePath.h"

static_assert(sizeof(ItemEntry) == kItemEntrySize);

// Bytes compare as unsigned, so 0xC0 sorts after 'Z' (192 against 90); as a signed char it would
// be -64 and sort first, against the order of the file.
int compareItemNames(const char* a, const char* b) {
    for (int k = 0; k < kItemNameSize; ++k) {
        auto ca = static_cast<unsigned char>(a[k]);
        auto cb = static_cast<unsigned char>(b[k]);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    // Both run on past the field: a longer name than any stored one.
    return 0;
}

ItemArchive::~ItemArchive() { close(); }

void ItemArchive::close() {
    if (file) std::fclose(file);
    file = nullptr;
    itemBuffer.reset();
    itemCount = 0;
    filePath.clear();
}

void ItemArchive::openBy(const char* path, const ClassTag& tag) {
    if (itemCount > 0 || file) return;
    FILE* f = platform::openGameFile(path, "rb");
    if (!f) tag.errorTermination("can't open file(%s) - initBy()", path);
    openFrom(f, path, tag);
}

void ItemArchive::openFrom(FILE* f, const char* path, const ClassTag& tag) {
    if (itemCount > 0 || file) {
        // Ownership passed with the call, so the handle is closed even when it is not needed.
        std::fclose(f);
        return;
    }
    auto damaged = [&](const char* what) {
        std::fclose(f);
        tag.errorTermination("damaged directory (%s) in file(%s) - initBy()", what, path);
    };
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) damaged("unreadable");

    unsigned char head[4];
    if (std::fread(head, 1, 4, f) != 4) damaged("no item count");
    int32_t count = loadI32(head);
    // The directory must fit in the file before anything is allocated for it. No archive of
    // the game is empty: a count of 0 before more bytes is a zeroed directory.
    if (count < 0 || (size - 4) / kItemEntrySize < count) damaged("item count");
    if (count == 0 && size > 4) damaged("no items");

    std::unique_ptr<ItemEntry[]> entries(new (std::nothrow) ItemEntry[count > 0 ? count : 1]);
    if (!entries) {
        std::fclose(f);
        tag.errorTermination("insufficient memory for itemBuffer(%d)-initBy()", count);
    }
    std::string raw(static_cast<size_t>(count) * kItemEntrySize, '\0');
    if (count > 0 && std::fread(raw.data(), 1, raw.size(), f) != raw.size()) damaged("short");
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
    for (int32_t i = 0; i < count; ++i, p += kItemEntrySize) {
        ItemEntry& e = entries[i];
        std::memcpy(e.name, p, kItemNameSize);
        e.offset = loadI32(p + kItemNameSize);
        if (std::memchr(e.name, '\0', kItemNameSize) == nullptr) damaged("unterminated name");
        if (e.offset < 0 || e.offset > size) damaged("offset past the end");
        // Equal neighbours pass; findItemBy then returns whichever of them it probes first.
        if (i > 0 && compareItemNames(entries[i - 1].name, e.name) > 0) damaged("out of order");
    }
    itemCount = count;
    itemBuffer = std::move(entries);
    file = f;
    filePath = path ? path : "";
}

// A name that is present stays within lo..hi. With five entries and the match at 3, mid is first
// 2, then lo becomes 3 and the next mid is 3.
int ItemArchive::findItemBy(const char* name) const {
    if (itemCount <= 0 || !name) return -1;
    int lo = 0;
    int hi = itemCount - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int order = compareItemNames(name, itemBuffer[mid].name);
        if (order == 0) return mid;
        if (order < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

FILE* ItemArchive::getItemFileBy(const char* name, const ClassTag& tag) {
    int index = findItemBy(name);
    if (index < 0 || !file) {
        if (const char* source = ItemNameSource::current())
            tag.errorTermination("can't find item(%s), named in file(%s), in file(%s) - getItemFileBy()",
                                 name ? name : "", source, filePath.c_str());
        tag.errorTermination("can't find item(%s) in file(%s) - getItemFileBy()", name ? name : "", filePath.c_str());
    }
    // Moves the shared position, so an item must be read before the next lookup, and the caller
    // must not close the file.
    std::fseek(file, itemBuffer[index].offset, SEEK_SET);
    return file;
}
