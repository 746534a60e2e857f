// worldrun GAME_DIR STAGE FRAMES [CONTROL_FILE]
//
// Plays a stage of a game folder alone, without menus: loads it as a single-player play,
// places the local mech at the start point, follows it with a chase camera and runs the world
// update and drawing in the battle frame's order, FRAMES times, on the hidden OpenGL window
// (SDL's offscreen driver when it is set). QORV_FRAME_TIME and QORV_CAPTURE work as in the
// game. Each control line "FROM TO WORD..." holds the words for the frames FROM to TO:
// forward, back, left, right, climb, boost, fire, yaw=N and pitch=N (tenths of a degree a
// frame), weapon=N (an item slot), aim (turn toward the nearest enemy in sight, as a player
// aims), cockpit (the view from the mech itself, its weapon drawn over the world, instead of
// the chase camera). A line "items A B C D E F" gives the mech those item ids in its six slots
// (-1 empty) instead of the hangar's; a line "computer SLOT N X Y Z" places a computer player of
// the stage's spawn record N in that actor slot at that point; a line "roamers N" places N
// computer players with the hangar's mech at the network starts 1 to N (slots 1 to N), each
// walking the stage's route (its last trigger without a condition) from its own point, blind to
// the others; a line "draw N" draws only every N-th frame (the world still runs every frame).
// A line "skirmish SEEDS [FIRST] [new|weak|good]" plays the map as its skirmish stage instead,
// SEEDS times (random seeds FIRST on): the stage's row gives its type and limits, a new pilot's
// mech (the character seed mod 9) joins the mission's blue side and is flown by a model of a
// new player, of a weak one (NewPlayer.h; a line "hands KEY VALUE ..." changes either's
// settings) or of a good player, and each play ends at the stage's frag or time limit or after
// FRAMES frames. Nothing is drawn unless a "draw N" line asks for every N-th frame, from the
// pilot's cockpit. Each play prints "play SEED character C: won|lost by the frag limit|time
// limit|out of frames after S s: frags F deaths D ..." and the runner closes with "skirmish
// MAP: won W of N".
// The world's box is printed first ("area X0 Y0 Z0 X1 Y1 Z1"). Every second of play the used
// actors (with a computer player's route, point and target, and the shots each has fired), the
// pool counts and new notices and status lines are printed, and, with their frame, each change of an actor's life
// state and each frame in which an actor fires. Exit 0 when the frames ran, 1 on a bad
// argument or set-up, 2 on a termination of the game.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Angle.h"
#include "engine/ClassTag.h"
#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "engine/MathFunction.h"
#include "engine/ShapeManager.h"
#include "engine/SkeletonManager.h"
#include "engine/SoundBuffer.h"
#include "engine/SoundTable.h"
#include "engine/TextureManager.h"
#include "hangar/UserProfileStore.h"
#include "platform/base/Counter.h"
#include "platform/render/RecordingDevice.h"
#include "platform/window/Window.h"
#include "shell/CharacterProfiles.h"
#include "shell/ConfigFile.h"
#include "shell/HangarSelection.h"
#include "shell/InterfaceText.h"
#include "shell/MapInfo.h"
#include "shell/ScreenState.h"
#include "shell/SettingsRecords.h"
#include "shell/ShellHooks.h"
#include "shell/SkirmishInfo.h"
#include "tests/support/HiddenGlWindow.h"
#include "tests/support/worldrun/GoodPlayer.h"
#include "tests/support/worldrun/NewPlayer.h"
#include "world/Console.h"
#include "world/GameSettings.h"

using namespace qgl;

namespace {

struct ControlLine {
    int from = 0, to = 0;
    int forward = 0, backward = 0, left = 0, right = 0, climb = 0, boost = 0, fire = 0, aim = 0, cockpit = 0;
    float yaw = 0, pitch = 0;
    int weapon = -1;
};

// Shots fired by each actor so far, counted as a battle message would send them, and the life
// state each had in the last frame.
int shotsFired[Stage::kActorCount];
int lastLifeState[Stage::kActorCount];

// Computer players of the stage's spawn records, placed at the start beside the local mech.
struct ComputerSpawn {
    int slot = 0;
    int record = 0;
    Vector3 position;
};
std::vector<ComputerSpawn> computerSpawns;
int roamerCount = 0;
int drawEvery = 1;
bool drawAsked = false;  // a "draw" line: skirmish plays are drawn too
int skirmishSeeds = 0, firstSkirmishSeed = 0;
std::string skirmishPilot = "new";
// The "hands" lines' settings, laid over the model's own whatever the lines' order.
std::vector<std::pair<std::string, float>> handSettings;

float* handFieldOf(NewPlayerHands& h, const std::string& key) {
    return key == "reaction"       ? &h.reaction
           : key == "delay"        ? &h.delay
           : key == "wander"       ? &h.wander
           : key == "wanderTime"   ? &h.wanderTime
           : key == "turnRate"     ? &h.turnRate
           : key == "turnGain"     ? &h.turnGain
           : key == "fireCone"     ? &h.fireCone
           : key == "release"      ? &h.release
           : key == "strafe"       ? &h.strafe
           : key == "armour"       ? &h.armour
           : key == "view"         ? &h.view
           : key == "correctEvery" ? &h.correctEvery
           : key == "correctShare" ? &h.correctShare
                                   : nullptr;
}

NewPlayerHands skirmishHands() {
    NewPlayerHands h = skirmishPilot == "weak" ? weakPlayerHands() : NewPlayerHands{};
    for (const auto& [key, value] : handSettings) *handFieldOf(h, key) = value;
    return h;
}

// "hands KEY VALUE ...": the model's eyes and hands other than its own.
bool readHands(std::istringstream& line, int number) {
    std::string word, key;
    line >> word;
    float value = 0.0f;
    while (line >> key >> value) {
        NewPlayerHands probe;
        if (!handFieldOf(probe, key) || value < 0.0f) {
            std::fprintf(stderr, "worldrun: line %d: no hand setting '%s' of %g\n", number, key.c_str(), double(value));
            return false;
        }
        handSettings.emplace_back(key, value);
    }
    if (!line.eof()) {
        std::fprintf(stderr, "worldrun: line %d: hands takes KEY VALUE pairs\n", number);
        return false;
    }
    return true;
}

bool readControls(const char* path, std::vector<ControlLine>& out, int (&items)[6]) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "worldrun: cannot read control file %s\n", path);
        return false;
    }
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        std::istringstream line(text);
        if (text.rfind("items", 0) == 0) {
            std::string word;
            line >> word;
            for (int& item : items)
                if (!(line >> item)) {
                    std::fprintf(stderr, "worldrun: line %d: items takes six item ids\n", number);
                    return false;
                }
            continue;
        }
        if (text.rfind("skirmish", 0) == 0) {
            std::string word, pilot;
            line >> word >> skirmishSeeds;
            if (!(line >> firstSkirmishSeed)) firstSkirmishSeed = 0;
            line.clear();
            if (line >> pilot) skirmishPilot = pilot;
            if (skirmishSeeds < 1 || firstSkirmishSeed < 0 ||
                (skirmishPilot != "good" && skirmishPilot != "new" && skirmishPilot != "weak")) {
                std::fprintf(stderr,
                             "worldrun: line %d: skirmish takes a count of seeds, the first and new, weak or good\n",
                             number);
                return false;
            }
            continue;
        }
        if (text.rfind("hands", 0) == 0) {
            if (!readHands(line, number)) return false;
            continue;
        }
        if (text.rfind("roamers", 0) == 0 || text.rfind("draw", 0) == 0) {
            std::string word;
            int n = -1;
            line >> word >> n;
            if (word == "roamers" && n >= 0 && n < Stage::kActorTypeCount) {
                roamerCount = n;
                continue;
            }
            if (word == "draw" && n >= 1) {
                drawEvery = n;
                drawAsked = true;
                continue;
            }
            std::fprintf(stderr, "worldrun: line %d: roamers takes 0 to 15, draw 1 or more\n", number);
            return false;
        }
        if (text.rfind("computer", 0) == 0) {
            std::string word;
            ComputerSpawn spawn;
            if (!(line >> word >> spawn.slot >> spawn.record >> spawn.position.x >> spawn.position.y >>
                  spawn.position.z)) {
                std::fprintf(stderr, "worldrun: line %d: computer takes a slot, a spawn record and X Y Z\n", number);
                return false;
            }
            computerSpawns.push_back(spawn);
            continue;
        }
        ControlLine c;
        if (!(line >> c.from)) continue;  // blank or comment
        if (!(line >> c.to) || c.to < c.from) {
            std::fprintf(stderr, "worldrun: line %d: FROM TO and the controls\n", number);
            return false;
        }
        for (std::string word; line >> word;) {
            if (word == "forward") c.forward = 1;
            else if (word == "back") c.backward = 1;
            else if (word == "left") c.left = 1;
            else if (word == "right") c.right = 1;
            else if (word == "climb") c.climb = 1;
            else if (word == "boost") c.boost = 1;
            else if (word == "fire") c.fire = 1;
            else if (word == "aim") c.aim = 1;
            else if (word == "cockpit") c.cockpit = 1;
            else if (word.rfind("yaw=", 0) == 0) c.yaw = std::strtof(word.c_str() + 4, nullptr);
            else if (word.rfind("pitch=", 0) == 0) c.pitch = std::strtof(word.c_str() + 6, nullptr);
            else if (word.rfind("weapon=", 0) == 0) c.weapon = std::atoi(word.c_str() + 7);
            else {
                std::fprintf(stderr, "worldrun: line %d: unknown control '%s'\n", number, word.c_str());
                return false;
            }
        }
        out.push_back(c);
    }
    return true;
}

// The controls of a frame: the lines that hold it, together.
ControlLine controlsAt(const std::vector<ControlLine>& lines, int frame) {
    ControlLine c;
    for (const ControlLine& l : lines) {
        if (frame < l.from || frame > l.to) continue;
        c.forward |= l.forward;
        c.backward |= l.backward;
        c.left |= l.left;
        c.right |= l.right;
        c.climb |= l.climb;
        c.boost |= l.boost;
        c.fire |= l.fire;
        c.aim |= l.aim;
        c.cockpit |= l.cockpit;
        c.yaw += l.yaw;
        c.pitch += l.pitch;
        if (l.weapon >= 0) c.weapon = l.weapon;
    }
    return c;
}

int mapIndexOf(const char* stage) {
    for (int i = 0; i < mapCount; ++i)
        if (strcasecmp(mapInfo[i].name, stage) == 0) return i;
    return -1;
}

// The turns that bring the local mech's view onto the nearest enemy in sight, at most 60
// tenths of a degree a frame.
void aimAtNearestEnemy(Stage& s, ControlLine& c) {
    const Actor& me = s.actorPool[s.localActorIndex];
    float best = 1.0e30f;
    for (int i = 0; i < s.actorPool.count; ++i) {
        if (i == s.localActorIndex || !s.isActorUsedBy(i) || !s.actorPool[i].isAlive()) continue;
        const Actor& other = s.actorPool[i];
        if (other.team == me.team) continue;
        Vector3 hit;
        if (s.getLineHitBy(me.current.position, other.current.position, hit)) continue;
        const Vector3 d = other.current.position - me.current.position;
        const float distance = d.length();
        if (distance >= best) continue;
        best = distance;
        const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
        const float yaw = std::atan2(d.x, d.z) * 572.95776f, pitch = std::atan2(-d.y, horizontal) * 572.95776f;
        c.yaw = std::clamp(getAngleDifferenceBy(me.current.yaw, yaw), -60.0f, 60.0f);
        c.pitch = std::clamp(getAngleDifferenceBy(me.current.pitch, pitch), -60.0f, 60.0f);
    }
}

// From the mech's eye along its view: the mech is the camera actor, so only its weapon is drawn.
void placeCockpitCamera(Stage& stage, const Actor& a, float dt) {
    Vector3 direction = Vector3::unitZ;
    direction.rotateBy(1, static_cast<int>(a.current.pitch));
    direction.rotateBy(2, static_cast<int>(a.current.yaw));
    const Vector3 eye = a.current.position + Vector3{0.0f, 300.0f, 0.0f};
    stage.setCameraBy(eye, direction, {0.0f, 1.0f, 0.0f}, glWindowGetFov(), 640, 480, glWindowGetNear(),
                      glWindowGetFar(), dt);
}

[[noreturn]] void terminated() {
    std::fprintf(stderr, "worldrun: the game ended with a termination\n");
    std::fflush(stdout);
    std::_Exit(2);
}

// Behind and above the mech, looking where it looks.
void placeChaseCamera(Stage& stage, const Actor& a, float dt) {
    const int yaw = static_cast<int>(std::fmod(a.current.yaw, 3600.0f));
    const Vector3 ahead{angleSin(yaw), 0.0f, angleCos(yaw)};
    const Vector3 eye = a.current.position - ahead * 1800.0f + Vector3{0.0f, 700.0f, 0.0f};
    Vector3 direction = a.current.position + ahead * 1500.0f - eye;
    direction.normalize();
    stage.setCameraBy(eye, direction, {0.0f, 1.0f, 0.0f}, glWindowGetFov(), 640, 480, glWindowGetNear(),
                      glWindowGetFar(), dt);
}


// The world's drawing in the battle frame's order: background, ground, objects, actors,
// projectiles, effects and items, the queue's flush, then the camera actor's weapon over a
// cleared depth buffer, and the scene.
void drawFrame(Console& console) {
    Stage& s = console.stage;
    glClearColor(s.clearColor.red, s.clearColor.green, s.clearColor.blue, 1.0f);
    glClear(s.clearFlag == 1 ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
    glWindowSetProjectionBy(1, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ViewVolume& volume = console.viewVolume;
    volume.setMatricesBy(&s.cameraProjectionMatrix, &s.cameraViewMatrix);
    volume.clear();
    s.renderBackground(glWindowGetFar());
    s.processRenderingBy(volume, glWindowGetFar());
    s.renderObjects(volume);
    s.renderActors(volume, 0);
    s.renderBullets(volume);
    s.renderEffects(volume);
    s.renderItems(volume);
    volume.renderBy(console.renderMode, 0.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    volume.clear();
    s.renderActors(volume, 1);
    volume.renderBy(console.renderMode, 0.0f);
    s.renderSceneBy(0, 0, 640, 480);
    glWindowSwapBuffers();
}

int liveProjectilesOf(const Stage& s) {
    int n = 0;
    for (int i = 0; i < s.bulletPool.count; ++i) n += s.bulletPool[i].isUsed ? 1 : 0;
    return n;
}

// mostProjectiles: the most that were live at once since the last report.
void report(const Stage& s, int second, int mostProjectiles) {
    int used = 0;
    for (int i = 0; i < s.actorPool.count; ++i) used += s.isActorUsedBy(i) ? 1 : 0;
    int effects = 0;
    for (int i = 0; i < s.effectPool.count; ++i) effects += s.effectPool[i].isUsed ? 1 : 0;
    std::printf("second %d: actors %d of %d, projectiles %d of %d (at most %d), effects %d of %d, mission time %d\n",
                second, used, s.actorPool.count, liveProjectilesOf(s), s.bulletPool.count, mostProjectiles, effects,
                s.effectPool.count, s.missionTime);
    for (int i = 0; i < s.actorPool.count; ++i) {
        if (!s.isActorUsedBy(i)) continue;
        const Actor& a = s.actorPool[i];
        std::printf("  actor %d: life %d at %.1f %.1f %.1f yaw %.1f pitch %.1f armour %d shield %d frags %d shots %d", i,
                    a.lifeState, a.current.position.x, a.current.position.y, a.current.position.z, a.current.yaw,
                    a.current.pitch, a.armor, a.shield, a.frags, shotsFired[i]);
        if (a.computerKind != 0)
            std::printf(" route %d point %d target %d team %d", a.path, a.point, a.target, a.team);
        std::printf("\n");
    }
    std::fflush(stdout);
}

// One world frame in the battle frame's order; the shots each actor fired are counted (and,
// when told, the frames in which they fired printed).
void stepWorld(Stage& stage, float dt, int frame, bool printShots) {
    stage.animateBackgroundBy(dt);
    stage.processActors(dt);
    for (int i = 0; i < stage.actorPool.count; ++i) {
        int fired = 0;
        for (NetworkShot& shot : stage.actorPool[i].networkShot)
            if (shot.isFired) {
                ++fired;
                shot.isFired = 0;
            }
        if (fired > 0 && printShots) std::printf("actor %d fires in frame %d\n", i, frame);
        shotsFired[i] += fired;
    }
    stage.processBullets(dt);
    stage.processEffects(dt);
    stage.processItemStateBy(dt);
    stage.processDynamicLights();
    stage.processObjects(dt);
    stage.processSceneBy(dt);
}

// Loads the console's stage as a play of its set-up; false when it did not load.
bool loadStage(Console& console, int map) {
    console.setStageNameBy(mapInfo[map].name);
    console.mode = 1;
    console.modeFrameCount = 0;
    while (console.mode == 1) {
        platform::advanceFrame();
        console.updateFrameTime();
        console.processMode();
    }
    if (console.mode != 2) {
        std::fprintf(stderr, "worldrun: the stage did not load\n");
        return false;
    }
    return true;
}

// The skirmish stage the limits judge against: the one played is always the one to win.
int playedMap = -1;
int progressOfPlayedMap() { return playedMap; }

// Skirmish plays draw nothing: their device only takes the calls, forgotten every frame.
platform::render::RecordingDevice quietDevice;

bool openQuietWindow() {
    releaseDevice(nullptr);
    resetState();
    glWindowReset();
    createDeviceOn(quietDevice);
    static int handle;
    glWindowInit("Qorv Console", 640, 480, 16, 16, 0, &handle, nullptr);
    glWindowSetProjectionBy(1, 1.0f);
    return true;
}

// One play of the map's skirmish stage with the random seed; 1 when the pilot won it.
int playSkirmish(Console& console, int map, int frames, int seed) {
    Stage& stage = console.stage;
    const SkirmishRow& row = skirmishRows[map];
    const int character = characterProfileCount > 0 ? seed % characterProfileCount : 0;

    // A new pilot's profile, as the profile screen makes it, is the hangar's saved selection.
    UserProfileStore pilot;
    setDefaultProfileBlock(pilot.block, "PILOT", character);
    pilot.applyProfileSettings();
    gameSettings = GameSettings{};
    std::snprintf(gameSettings.title, sizeof gameSettings.title, "%s", mapInfo[map].name);
    gameSettings.map = map;
    gameSettings.gameType = row.value[SKIRMISH_GAME_TYPE];
    gameSettings.fragLimit = row.value[SKIRMISH_FRAG_LIMIT];
    gameSettings.timeLimit = row.value[SKIRMISH_TIME_LIMIT];
    GameOrigin = 3;

    // The battle's own set-up before and after the loading.
    console.startPlayBy(0, 0);
    std::snprintf(console.localPlayerName, sizeof console.localPlayerName, "PILOT");
    console.processGameMode_init();
    if (!loadStage(console, map)) return -1;
    if (!drawAsked) quietDevice.forget();
    console.processGameMode_init();
    stage.isCeaseFire = 0;  // as the last play's result phase left it at its end
    // The frame clock's mean over its last ten frames starts full, so a play runs the same
    // after a load of its own as after the plays before it.
    for (int k = 0; k < 10; ++k) {
        platform::advanceFrame();
        console.updateFrameTime();
    }
    randomCounter = static_cast<uint32_t>(seed) * 1009u;
    for (int& shots : shotsFired) shots = 0;

    int deaths = 0, lastLife = 0;
    GoodPlayer goodPlayer;
    NewPlayer newPlayer(static_cast<uint32_t>(seed), skirmishHands());
    double played = 0.0;
    int frame = 0;
    for (; frame < frames && !console.resultPhase; ++frame) {
        platform::advanceFrame();
        const float dt = console.updateFrameTime();
        // The pilot joins at once and comes back as soon as its wreck is gone, on the
        // mission's blue side, with the good player's settings of the rules (the new player's
        // hands take the turn and the trigger over from them).
        const int me = console.localPlayerIndex;
        if (!stage.isActorUsedBy(me)) {
            if (console.localTeam < 0) console.setLocalPlayerTeamBy(0);
            console.placeLocalActor();
            flyAsGoodPlayer(stage.actorPool[me]);
        }
        if (skirmishPilot == "good")
            goodPlayer.playBy(stage, me, dt);
        else
            newPlayer.playBy(stage, me, dt);
        stepWorld(stage, dt, frame, false);
        const int life = stage.isActorUsedBy(me) ? stage.actorPool[me].lifeState : 0;
        if (life == LIFE_DESTROYED && lastLife != LIFE_DESTROYED) ++deaths;
        lastLife = life;
        if (stage.isPlayerListChanged) {
            console.electKing();
            stage.isPlayerListChanged = 0;
        }
        console.checkLimits();
        // The battle's first view: from the cockpit, the pilot being the camera's actor.
        if (stage.isActorUsedBy(me)) {
            stage.setCameraActorBy(me);
            placeCockpitCamera(stage, stage.actorPool[me], dt);
        }
        if (!drawAsked)
            quietDevice.forget();
        else if (frame % drawEvery == 0)
            drawFrame(console);
        played += dt;
    }
    const Actor& pilotActor = stage.actorPool[console.localPlayerIndex];
    int raiders = 0, alive = 0;
    for (int i = 0; i < stage.numOfActorSpawnInfo && i < Stage::kActorCount; ++i) {
        const ActorSpawnInfo& record = stage.actorSpawnInfo[i];
        if (i == console.localPlayerIndex || record.actorType < 0 || record.actorType >= Stage::kActorTypeCount ||
            stage.actorType[record.actorType].team == console.localTeam)
            continue;
        ++raiders;
        alive += stage.isActorUsedBy(i) && stage.actorPool[i].isAlive() ? 1 : 0;
    }
    const bool won = console.resultPhase && console.isSkirmishWon;
    const char* why = !console.resultPhase ? "out of frames" : (console.endCode == 0 ? "frag limit" : "time limit");
    std::printf("play %d character %d: %s by the %s after %.0f s: frags %d deaths %d team frags %d, raiders %d, %d "
                "standing\n",
                seed, character, won ? "won" : "lost", why, played, pilotActor.frags, deaths,
                stage.isTeamGame && console.localTeam >= 0 ? stage.teamFragCount[console.localTeam] : 0, raiders,
                alive);
    std::fflush(stdout);
    return won ? 1 : 0;
}

int runSkirmish(Console& console, int map, int frames) {
    if (map >= skirmishCount) {
        std::fprintf(stderr, "worldrun: map %d is no skirmish stage\n", map);
        return 1;
    }
    playedMap = map;
    shellHooks.skirmishProgress = progressOfPlayedMap;
    int won = 0;
    for (int k = 0; k < skirmishSeeds; ++k) {
        const int result = playSkirmish(console, map, frames, firstSkirmishSeed + k);
        if (result < 0) return 1;
        won += result;
    }
    std::printf("skirmish %s: won %d of %d\n", mapInfo[map].name, won, skirmishSeeds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: worldrun GAME_DIR STAGE FRAMES [CONTROL_FILE]\n");
        return 1;
    }
    const int frames = std::atoi(argv[3]);
    std::vector<ControlLine> controls;
    int items[6] = {-2, -2, -2, -2, -2, -2};  // -2: the hangar's
    if (frames < 1 || (argc == 5 && !readControls(argv[4], controls, items))) return 1;
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "worldrun: cannot enter %s\n", argv[1]);
        return 1;
    }
    setTerminationHook(terminated);
    const bool quiet = skirmishSeeds > 0 && !drawAsked;
    if (!platform::initWindowSystem() || !(quiet ? openQuietWindow() : openHiddenGlWindow(1))) {
        std::fprintf(stderr, "worldrun: no drawing device\n");
        return 1;
    }
    initMathFunction();
    if (!loadMapInfo("initdata/") || !loadCharacterProfiles("initdata/", 2) || !loadSkirmishInfo("initdata/"))
        return 1;
    initInterfaceText();
    for (int i = 0; i < textureSetCount; ++i)
        textureSets[i].initBy(".", i == 4 ? 80 : 40, textureSourceArchive, textureSetSizes[i][0],
                              textureSetSizes[i][1], 1, 1);
    theTextureManager.initBy(&textureSets[0], &textureSets[1], &textureSets[2], &textureSets[3], &textureSets[4],
                             &textureSets[5]);
    textureManager = &theTextureManager;
    ShapeManager::openItemFile();
    SkeletonManager::openItemFile();
    if (initSound() == 1) initSoundTable("Data/Sound.dat", 100);
    resetHangarSelection();
    // The settings a new installation starts with; no configuration file is written.
    ConfigRecords settings;
    setDefaultConfig(settings);
    videoSettings = settings.video;
    mouseSettings = settings.mouse;

    const int map = mapIndexOf(argv[2]);
    if (map < 0) {
        std::fprintf(stderr, "worldrun: no map named %s\n", argv[2]);
        return 1;
    }
    auto* console = new Console();
    Stage& stage = console->stage;
    const auto finish = [&](int code) {
        delete console;
        ShapeManager::closeItemFile();
        SkeletonManager::closeItemFile();
        closeHiddenGlWindow();
        return code;
    };
    if (skirmishSeeds > 0) return finish(runSkirmish(*console, map, frames));

    gameSettings.map = map;
    gameSettings.gameType = 0;
    console->startPlayBy(0, 0);
    if (!loadStage(*console, map)) return 1;

    // The local player: the default hangar selection at the stage's start point.
    const HangarSelection& pick = savedSelection;
    const int hangarItems[6] = {pick.weapons[0], pick.weapons[1], pick.weapons[2],
                                pick.weapons[3], pick.items[0],   pick.items[1]};
    for (int i = 0; i < 6; ++i)
        if (items[i] == -2) items[i] = hangarItems[i];
    stage.setActorTypeBy(0, "WORLDRUN", 0, 0, pick.parts[0], pick.parts[1], pick.parts[2], pick.parts[3],
                         pick.parts[4], items[0], items[1], items[2], items[3], items[4], items[5]);
    const StartPoint& start = stage.startPoint;
    stage.addLocalActorBy(0, -1, 0, ActorInit{0, 0, start.position, start.pitch, start.yaw});
    stage.setCameraActorBy(-1);
    std::printf("area %.1f %.1f %.1f %.1f %.1f %.1f\n", stage.areaMin.x, stage.areaMin.y, stage.areaMin.z,
                stage.areaMax.x, stage.areaMax.y, stage.areaMax.z);
    std::printf("stage %s (map %d): local actor at %.1f %.1f %.1f\n", mapInfo[map].name, map, start.position.x,
                start.position.y, start.position.z);
    for (const ComputerSpawn& spawn : computerSpawns) {
        if (spawn.record < 1 || spawn.record >= stage.numOfActorSpawnInfo) {
            std::fprintf(stderr, "worldrun: the stage has no computer player's spawn record %d\n", spawn.record);
            return 1;
        }
        ActorSpawnInfo info = stage.actorSpawnInfo[spawn.record];
        info.position = spawn.position;
        if (stage.spawnActorBy(spawn.slot, info) < 0) return 1;
        std::printf("computer player of spawn record %d in slot %d at %.1f %.1f %.1f\n", spawn.record, spawn.slot,
                    spawn.position.x, spawn.position.y, spawn.position.z);
    }

    // The route the roamers walk: the stage's last trigger without a condition.
    int route = -1;
    for (int t = 0; t < stage.numOfTrigger; ++t)
        if (stage.trigger[t].conditionFlags == 0 && stage.trigger[t].wayPointCount >= 2) route = t;
    if (roamerCount > 0 && (route < 0 || stage.numOfMultiPlayStartPoint <= roamerCount)) {
        std::fprintf(stderr, "worldrun: the stage has no route or too few network starts for %d roamers\n", roamerCount);
        return 1;
    }
    for (int k = 1; k <= roamerCount; ++k) {
        stage.setActorTypeBy(k, "ROAMER", 0, k, pick.parts[0], pick.parts[1], pick.parts[2], pick.parts[3],
                             pick.parts[4], hangarItems[0], hangarItems[1], hangarItems[2], hangarItems[3],
                             hangarItems[4], hangarItems[5]);
        ActorSpawnInfo info{};
        info.actorType = k;
        info.computerKind = 1;
        const StartPoint& at = stage.multiPlayStartPoint[k];
        info.position = at.position;
        info.pitch = at.pitch;
        info.yaw = at.yaw;
        info.armor = 100;
        info.shield = 50;
        info.topSpeed = 80;
        info.turnRate = 90;
        info.range = 5;  // they walk their route and leave each other be
        info.aimSpread = 1;
        info.spareValue = 100;
        info.spareFactor = 3;
        info.strafeWidth = 10;
        info.climbWidth = 5;
        info.strafePeriod = 2;
        info.climbPeriod = 1;
        info.keepDistance = 4000;
        info.burstPause = 5;
        info.burstLength = 1;
        if (stage.spawnActorBy(k, info) < 0) return 1;
        Actor& a = stage.actorPool[k];
        a.path = route;
        a.point = k % stage.trigger[route].wayPointCount;
        std::printf("roamer in slot %d at %.1f %.1f %.1f\n", k, at.position.x, at.position.y, at.position.z);
    }

    char lastStatus[sizeof stage.statusLine] = "";
    float lastNoticeClock[Stage::kActorCount];
    for (float& clock : lastNoticeClock) clock = -10000.0f;
    double played = 0.0;
    int second = 0, mostProjectiles = 0;
    for (int frame = 0; frame < frames; ++frame) {
        platform::advanceFrame();
        const float dt = console->updateFrameTime();
        ControlLine c = controlsAt(controls, frame);
        if (c.aim && stage.isActorUsedBy(stage.localActorIndex)) aimAtNearestEnemy(stage, c);
        if (stage.isActorUsedBy(stage.localActorIndex))
            stage.setActorControlBy(stage.localActorIndex, c.forward, c.backward, c.left, c.right, c.pitch, c.yaw,
                                    c.fire, c.climb, c.boost, c.weapon, 0, 0);
        stepWorld(stage, dt, frame, true);
        mostProjectiles = std::max(mostProjectiles, liveProjectilesOf(stage));
        if (stage.isActorUsedBy(stage.localActorIndex)) {
            stage.setCameraActorBy(c.cockpit ? stage.localActorIndex : -1);
            if (c.cockpit)
                placeCockpitCamera(stage, stage.actorPool[stage.localActorIndex], dt);
            else
                placeChaseCamera(stage, stage.actorPool[stage.localActorIndex], dt);
        }
        if (frame % drawEvery == 0) drawFrame(*console);

        // A destroyed mech is dead for one frame before its slot is freed.
        for (int i = 0; i < Stage::kActorCount; ++i) {
            const int life = stage.isActorUsedBy(i) ? stage.actorPool[i].lifeState : 0;
            if (life != lastLifeState[i] && lastLifeState[i] != 0)
                std::printf("actor %d: life %d -> %d in frame %d\n", i, lastLifeState[i], life, frame);
            lastLifeState[i] = life;
        }
        // A notice is new when its clock was set back.
        for (int i = 0; i < stage.actorPool.count; ++i) {
            const Actor& a = stage.actorPool[i];
            if (stage.isActorUsedBy(i) && a.noticeClock > lastNoticeClock[i] && a.noticeText[0])
                std::printf("notice to actor %d: %s\n", i, a.noticeText);
            lastNoticeClock[i] = stage.isActorUsedBy(i) ? a.noticeClock : -10000.0f;
        }
        if (std::strcmp(lastStatus, stage.statusLine) != 0) {
            std::memcpy(lastStatus, stage.statusLine, sizeof lastStatus);
            std::printf("status: %s\n", lastStatus);
        }
        played += dt;
        if (static_cast<int>(played) > second) {
            report(stage, second = static_cast<int>(played), mostProjectiles);
            mostProjectiles = liveProjectilesOf(stage);
        }
    }
    report(stage, second, mostProjectiles);
    return finish(0);
}
