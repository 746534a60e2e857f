// A new player at the controls of the pilot's mech in the world runner's skirmish plays. Where
// to go is the computer players' rules and the good player's legs (runs for cells, stepping
// aside from a wall; a new player does not think of repairs); the eyes and hands are a
// human's. The player sees only what is on its screen: a mech is taken in once it has been in
// view for a reaction time, and a hit from a mech out of view turns the view toward it only
// after that time. The view follows where the mech was a moment ago (no lead), the hand wanders
// off the aim and turns the view no faster than a mouse is pushed, and the trigger is pulled
// while the mech is near the crosshair, let go a moment after it has left it. The mech is flown
// through its controls, as a player flies it.
#pragma once

#include <cstdint>

#include "tests/support/worldrun/GoodPlayer.h"
#include "world/Stage.h"

// Angles in tenths of a degree, times in seconds. Chosen so that on the ladder as new players
// first played it, the model won the first three stages in about two tries of three and lost the
// fourth nearly always, as they did.
struct NewPlayerHands {
    float reaction = 0.5f;     // from a mech coming into view to the first turn toward it
    float view = 400.0f;       // how far off the middle of the screen a mech is seen
    float delay = 0.15f;       // the view follows where the mech was this long ago
    float wander = 50.0f;      // the spread of the hand's error off the aim
    float wanderTime = 0.5f;   // how long the error holds one way
    float turnRate = 1200.0f;  // the fastest the view is turned, a second
    float turnGain = 5.0f;     // share of the error taken out in a second
    float fireCone = 40.0f;    // the trigger is pulled while the mech is this near the crosshair
    float release = 0.25f;     // and let go this long after it has left it
    float strafe = 0.3f;       // of the good player's step to the side while fighting
    float armour = 0.0f;       // 1: runs for armour when nearly wrecked, 0: never
    // A hand that looks, then pushes the mouse, instead of following the mech all the time:
    // every correctEvery seconds it takes correctShare of the error out, as fast as it turns.
    // 0: the view follows by turnGain every frame.
    float correctEvery = 0.0f;
    float correctShare = 1.0f;
};

// A weaker player than the new player above, as a weak player was seen to fly: a second before
// a mech in view is taken in, the view further behind it, a hand that wanders more and corrects
// the aim partway five times a second. Chosen so that on the ladder that player first met, it
// won the first stage in most tries and the second hardly ever, as that player did.
NewPlayerHands weakPlayerHands();

class NewPlayer {
public:
    NewPlayer(uint32_t seed, const NewPlayerHands& hands) : hands_(hands), random_(seed * 2654435761u + 1u) {}

    // The pilot's controls for this frame (its computerKind is 0 afterwards).
    void playBy(Stage& stage, int me, float dt);

private:
    static constexpr int kHistory = 32;          // frames of the mechs' places, for the delayed view
    static constexpr int kRememberedSlots = 16;  // the players' and the computer players' slots

    void remember(const Stage& stage, float dt);
    Vector3 seenPositionOf(const Stage& stage, int slot) const;
    void lookBy(Stage& stage, int me, float dt);
    void errorTo(const Actor& a, const Vector3& point, float& yaw, float& pitch) const;
    void aimAt(const Actor& a, const Vector3& point, float share, float dt, ActorControl& c) const;
    void stepAimAt(const Actor& a, const Vector3& point, float dt, ActorControl& c);
    float normal();
    void wanderBy(float dt);
    void forgetFight();

    NewPlayerHands hands_;
    GoodPlayer legs_;
    uint32_t random_;
    float clock_ = 0.0f;
    int frames_ = 0;
    float when_[kHistory]{};
    Vector3 where_[kHistory][kRememberedSlots]{};
    int noticed_ = -1, pending_ = -1, alarm_ = -1;
    float pendingClock_ = 0.0f, lostClock_ = 0.0f, alarmClock_ = 0.0f;
    float errorYaw_ = 0.0f, errorPitch_ = 0.0f;
    float releaseClock_ = 0.0f;
    float stepClock_ = 0.0f, stepYaw_ = 0.0f, stepPitch_ = 0.0f;  // the hand's step under way
};
