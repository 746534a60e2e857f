// A good player's hands on the pilot's mech in the world runner's skirmish plays: the computer
// players' rules with a quick turn, a tight aim and short pauses, and what a good player does
// beyond them (closing in to the weapon's reach, runs for cells and armour, stepping aside from
// a wall). The new player's model walks with the same legs.
#pragma once

#include "world/Stage.h"

// Turning twice as fast as a computer player's default, aiming within a degree and firing at
// whatever it sees with short pauses.
void flyAsGoodPlayer(Actor& a);

struct GoodPlayer {
    static constexpr float kCheckSeconds = 1.5f, kStuckDistance = 300.0f, kStepSeconds = 1.5f;
    Vector3 mark{};
    float markClock = 0.0f, stepClock = 0.0f;
    int side = 1;
    float strafeShare = 1.0f;  // of the step to the side that the weapon's keep distance gives
    bool seeksArmour = true;   // runs for armour when nearly wrecked
    // How near the target must be for a shot of the weapon in the hands to meet it: within its
    // range, and within a third of a second of flight or the distance kept. Set every frame.
    float reach = 1.0e30f;

    void reset() {
        const float share = strafeShare;
        const bool armour = seeksArmour;
        *this = GoodPlayer{};
        strafeShare = share;
        seeksArmour = armour;
    }
    // Sets computerKind 1 where the rules fly the mech this frame, or 0 with its own controls.
    void playBy(Stage& stage, int me, float dt);
};
