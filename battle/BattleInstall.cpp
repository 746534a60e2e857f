#include "battle/BattleInstall.h"

void installBattle() {}
