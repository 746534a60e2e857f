#pragma once
#include <string>
#include <vector>

#include "Registry.h"

namespace qorvdata {

// The display names of the item records of a weapons source, in record order: each record's
// name after its last "\" or "/".
std::vector<std::string> itemDisplayNames(const std::string& weaponsSource);
// The texture name the hangar asks for an item's icon.
std::string itemIconName(const std::string& displayName);
// The game-folder step: one icon per item record (a name given twice shares one).
bool addItemIcons(const GameContext& context);

}  // namespace qorvdata
