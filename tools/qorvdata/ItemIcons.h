#pragma once
#include <string>
#include <vector>

#include "Registry.h"

namespace qorvdata {

// The names of the item records of a weapons source, in record order.
std::vector<std::string> itemRecordNames(const std::string& weaponsSource);
// The display names of the item records of a weapons source, in record order: each record's
// name after its last "\" or "/".
std::vector<std::string> itemDisplayNames(const std::string& weaponsSource);
// The texture name the hangar asks for an item's icon.
std::string itemIconName(const std::string& displayName);
// The texture name the battle's status panel asks for an item's picture.
std::string itemSnapshotName(const std::string& recordName);
// The game-folder step: one picture per item record under both names (a name given twice
// shares one).
bool addItemIcons(const GameContext& context);

}  // namespace qorvdata
