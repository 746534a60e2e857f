#include "shell/LoadingScreen.h"

int loadingPictureId = -1;
