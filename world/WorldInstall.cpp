#include "world/WorldInstall.h"

void installWorld() {}
