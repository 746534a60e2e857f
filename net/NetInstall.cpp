#include "net/NetInstall.h"

void installNet() {}
