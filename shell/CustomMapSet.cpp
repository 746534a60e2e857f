/*
 * Storage for the custom map set; it starts zeroed, so no map is in it.
 */
#include "shell/CustomMapSet.h"

CustomMapEntry customMapSet[kCustomMapCapacity]{};
