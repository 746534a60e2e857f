#include "screens/ScreensInstall.h"

void installScreens() {}
