#pragma once
#include <string>
#include <vector>

namespace qorvdata {

struct ArchiveItem {
    std::string name;   // folded to upper case with '\' separators when written
    std::string bytes;  // the item in its own format
};

// The archive's bytes: count, directory sorted as the game's lookup compares, then the items.
// False (with the reason) for a name of 64 bytes or more, an empty name, two items of one
// name, or an archive too large for 32-bit offsets.
bool buildArchive(std::vector<ArchiveItem> items, std::string& out, std::string& error);
bool writeArchive(const std::string& path, std::vector<ArchiveItem> items);

// Every file under dir, named by its path relative to dir without the extension.
bool collectArchiveItems(const std::string& dir, std::vector<ArchiveItem>& items, std::string& error);

}  // namespace qorvdata
