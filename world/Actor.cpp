/*
 * Destroying an actor releases its model units, last to first.
 */
#include "world/Actor.h"

Actor::~Actor() {
    for (int model = kActorModelCount - 1; model >= 0; --model) units[model].release();
}
