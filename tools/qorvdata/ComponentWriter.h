#pragma once
#include <functional>
#include <string>

namespace qorvdata {

// Whether the build holds a shape or skeleton of that name (folded to the archive's form).
using NameCheck = std::function<bool(const std::string& name)>;

// Data/Component.dat from the sources in a folder (heads.txt, chests.txt, arms.txt, legs.txt,
// boosters.txt, weapons.txt). False with "file:line: reason" for what the game's reader refuses,
// a model the build does not hold, or more records than a table takes.
bool buildComponentDatabase(const std::string& folder, const NameCheck& hasShape, const NameCheck& hasSkeleton,
                            std::string& bytes, std::string& error);

// Data/Item.dat from its source (see content/items.txt).
bool buildItemTypes(const std::string& path, const NameCheck& hasShape, std::string& bytes, std::string& error);

// The names an archive holds, for the checks above (empty when it cannot be read).
NameCheck archiveNameCheck(const std::string& archivePath);

}  // namespace qorvdata
