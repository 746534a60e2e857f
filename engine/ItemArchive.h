#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class ClassTag;

// One directory entry of a resource archive: the name (upper case, '\' separators, no
// extension, NUL-terminated within 64 bytes) and the item's offset from the start of the file.
struct ItemEntry {
    char name[64];
    int32_t offset;
};
constexpr int kItemEntrySize = 68;
constexpr int kItemNameSize = 64;

// An archive of named items: a 32-bit count, the directory sorted by name as unsigned bytes,
// then the items. The directory is read once and the file stays open.
class ItemArchive {
public:
    ItemArchive() = default;
    ~ItemArchive();
    ItemArchive(const ItemArchive&) = delete;
    ItemArchive& operator=(const ItemArchive&) = delete;

    // Opens the game path and reads its directory; failures are terminations through tag.
    // Does nothing when the archive is already open.
    void openBy(const char* path, const ClassTag& tag);
    // The same on a file already open (takes it over); path names it in reports.
    void openFrom(FILE* file, const char* path, const ClassTag& tag);
    void close();

    bool isOpen() const { return file != nullptr; }
    int count() const { return itemCount; }
    const char* path() const { return filePath.c_str(); }  // as opened, for reports
    const ItemEntry* entries() const { return itemBuffer.get(); }

    // Binary search by the exact name (callers fold it with toUpperPath first); -1 when absent.
    int findItemBy(const char* name) const;
    // The archive's file positioned at the item; a missing item is a termination through tag.
    FILE* getItemFileBy(const char* name, const ClassTag& tag);

private:
    int itemCount = 0;
    std::unique_ptr<ItemEntry[]> itemBuffer;
    FILE* file = nullptr;
    std::string filePath;
};

// Unsigned byte order of two names within the 64-byte field (a prefix sorts first).
int compareItemNames(const char* a, const char* b);
