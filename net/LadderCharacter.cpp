/*
 * Holds the one ladder character and resets its fields to zero.
 */
#include "net/LadderCharacter.h"

LadderCharacter ladderCharacter = {};

void clearLadderCharacter() { ladderCharacter = LadderCharacter{}; }
