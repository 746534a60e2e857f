#include "hangar/HangarInstall.h"

void installHangar() {}
