/*
 * Keeps the one process-wide server selection, cleared by a byte fill.
 */
#include "shell/ServerSelection.h"

#include <cstring>

ServerSelection serverSelection{};

void clearServerSelection() { std::memset(&serverSelection, 0, sizeof serverSelection); }
