#pragma once
#include <cstdarg>
#include <cstdint>

#include "engine/Light.h"
#include "engine/Matrix4.h"
#include "engine/RealColor.h"
#include "engine/Shape.h"
#include "engine/ShapeManager.h"
#include "engine/SkeletonManager.h"
#include "engine/Vector3.h"
#include "world/Actor.h"
#include "world/ActorType.h"
#include "world/BackgroundPoints.h"
#include "world/BulletInfo.h"
#include "world/CollisionVolume.h"
#include "world/ComponentRecords.h"
#include "world/EffectInfo.h"
#include "world/GroundLayer.h"
#include "world/MissionMessageRing.h"
#include "world/ObjectInstance.h"
#include "world/Pool.h"
#include "world/Scene.h"
#include "world/StageFileFormat.h"

class StageFileReader;
class ViewVolume;

// The world of a play: every record of a stage, held by value and built once with the Console.
// Each fixed array is a pool or a table with its count; nothing is allocated while playing.
class Stage {
public:
    static constexpr int kFolderCount = 9;
    static constexpr int kNameSize = 256;
    static constexpr int kActorTypeCount = 16;
    static constexpr int kActorCount = 100;
    static constexpr int kPlayerCount = 16;
    static constexpr int kTeamCount = 100;
    static constexpr int kCommonTextureCount = 10;
    static constexpr int kHudTableSize = 50;
    static constexpr int kSphereFaceCount = 6;
    static constexpr int kSideTextureCount = 6;
    static constexpr int kFloorFrameCount = 16;
    static constexpr int kObjectPoolSize = 1000;
    static constexpr int kObjectTypeCapacity = 1000;
    static constexpr int kObjectShadingColorCapacity = 1000000;

    Stage();
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Set-up, folders and the stage name (Stage.cpp)
    void initBy(const char* stage, const char* map, const char* texture, const char* shape, const char* skeleton,
                const char* actor, const char* bullet, const char* effect, const char* scene);
    void setFoldersBy(const char* stage, const char* map, const char* texture, const char* shape,
                      const char* skeleton, const char* actor, const char* bullet, const char* effect,
                      const char* scene);
    void setStageNameBy(const char* name);
    void setGameTypeBy(int type);
    void clearDynamicLight();
    void setStatusLineBy(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Loading reports (LoadingDisplay.cpp)
    void reportProgressBy(int kind, int value, const char* format, ...) __attribute__((format(printf, 4, 5)));

    // Resets between plays, players and maps (StageReset.cpp)
    void resetPlayers();
    void resetPlayState();
    void clearPlayerSetups();
    void resetActorBy(int actor);
    void resetActorPool();
    void clearTeamFrags();

    // Actor types (StageActorTypes.cpp)
    void resetActorTypes();
    void setActorTypeNameBy(int slot, const char* name);
    void setActorTypeCharacterBy(int slot, int character);
    void setActorTypeTeamBy(int slot, int team);
    void useActorTypeBy(int slot);
    void releaseActorTypeBy(int slot);
    void releaseEmblemBy(int slot);
    // Part setters: -1 is ignored (0), the current index changes nothing (1), an index the table
    // does not hold is a termination.
    int setActorTypeHeadInfoBy(int slot, int index);
    int setActorTypeChestInfoBy(int slot, int index);
    int setActorTypeArmInfoBy(int slot, int index);
    int setActorTypeLegInfoBy(int slot, int index);
    int setActorTypeBoosterInfoBy(int slot, int index);
    int setActorTypePartBy(int slot, int part, int index);  // part 0-4 in the order above
    // Item slots 0-5; an index below 0 empties the slot; the arena game types force theirs.
    void setActorTypeItemInfoBy(int slot, int itemSlot, int index);
    void setActorTypeBy(int slot, const char* name, int character, int team, int head, int chest, int arm, int leg,
                        int booster, int item0, int item1, int item2, int item3, int item4, int item5);
    void setActorTypeInfoBy(int slot, const ActorTypeInfo& info);
    // Paint of one part (0-4): hue in degrees, saturation and value of zone 1, then of zone 2.
    void setActorTypeColorBy(int slot, int part, float hue1, float saturation1, float value1, float hue2,
                             float saturation2, float value2);
    void setActorTypePackedColorBy(int slot, int part, int8_t hue1, int8_t saturation1, int8_t value1, int8_t hue2,
                                   int8_t saturation2, int8_t value2);
    // Whether a peer's part (0-4) or item (5) index is one the setters take: a record of the
    // database or a negative one (none), so that a battle message cannot end the game.
    bool isComponentIndexValidBy(int table, int index) const;

    // Emblems (StageEmblems.cpp)
    // 1 when "Save\NAME.BMP" of the type's name was read into its emblem.
    int loadEmblemBy(int slot);
    void updateEmblemTexture();

    // Stage file loaders (StageFileObjects.cpp, StageFilePlay.cpp, StageFileMission.cpp,
    // StageFileActors.cpp): each opens the file anew and skips the sections before its own.
    // Mode 0 reads the object shading cache when it fits the objects; mode 1 writes it.
    void loadObjectInfoFrom(const char* name, int mode);
    void loadPlayInfoFrom(const char* name);
    void loadMissionInfoFrom(const char* name);
    void loadCommandInfoFrom(StageFileReader& file);
    void loadWayPointInfoFrom(StageFileReader& file);
    void loadTriggerInfoFrom(StageFileReader& file);
    void loadActorInfoFrom(const char* name);
    // The part and item numbers of a computer player's record (slot) of the file at path, the
    // items only when no game type forces them.
    void checkActorTypeComponentsBy(int slot, const ActorTypeInfo& info, const char* path, bool items) const;

    // Component database and item types (StageComponents.cpp); 1 once read, failures terminate.
    // The file forms read what is left of an open file whose first bytes are the file's
    // version, path naming it in reports; the path forms open the file and call them.
    int loadActorComponentInfoFrom(const char* path);
    int loadActorComponentInfoFrom(FILE* file, const char* path);
    int loadItemInfoFrom(const char* path);
    int loadItemInfoFrom(FILE* file, const char* path);
    // The items the game type forces on every mech must be in the item table: a database with
    // fewer ends the program naming it, in the name of the method that found it.
    void checkForcedLoadoutBy(const char* method) const;

    // Collision volume (StageCollision.cpp)
    void initCollisionVolume(float cellZ, float cellX, float cellY, float margin, int split, int depth);
    void setCollisionBounds();
    // A sphere moved by motion in steps of at most step, kept inside the move area: 1 on
    // contact (put it at end + slide), 0 when it may move to end.
    int moveSphereBy(float radius, const Vector3& start, const Vector3& motion, float step, float bounce,
                     Vector3& outEnd, Vector3& outSlide, float& outRemaining, float* outPlane, const Vector3* guide);
    // The first plane the segment hits, or null; the point in outPoint.
    const CollisionPlane* getLineHitBy(const Vector3& start, const Vector3& end, Vector3& outPoint);

    // Ground layers, sky and background (StageGround.cpp, StageBackground.cpp)
    // Reads the stage file's ground section and builds the layers; 1 when read.
    int loadGroundInfoFrom(const char* name);
    void initLayerRendering();
    void animateBackgroundBy(float t);
    void renderBackground(float far);
    // Queues this frame's ground strips and skirts.
    void processRenderingBy(ViewVolume& viewVolume, float far);

    // Objects (StageObjects.cpp)
    void clearObjects();
    // The slot, or -1 (reported) when the pool is full.
    int addObjectBy(const ObjectInfo& record);
    void initObjectBy(int slot, const ObjectInfo& record);
    int getObjectTypeBy(const char* name);
    void processObjects(float dt);
    void processObjectBy(int slot, float dt);
    void renderObjects(ViewVolume& viewVolume);
    void renderObjectBy(int slot, ViewVolume& viewVolume);
    // No name or play kind 0 stops the animation where it is.
    void animateObjectBy(int slot, const char* skeletonName, float duration, int playKind);
    void showObjectBy(int slot);
    void hideObjectBy(int slot);
    void stopObjectAnimationBy(int slot);
    // The least squared distance from the point to an alive actor; infinite when none is.
    float nearestAliveActorSquaredBy(const Vector3& point) const;

    // Mission, triggers and scene (StageMission.cpp, StageMissionScene.cpp)
    // One pass of the trigger test: triggers whose time has come or whose first way point the
    // local actor nears fire, and each fired trigger runs its first way point.
    void processTriggers();
    // The commands of way point wayPoint of trigger's route, run by an actor (-1 none). A
    // command naming something outside its table does nothing.
    void processCommandBy(int actor, int trigger, int wayPoint);
    void clearMissionMessages();
    void addMissionMessageBy(int speaker, int text, int valueA, int valueB);
    void startSceneBy(const char* path, int playType);
    void stopScene();
    void processSceneBy(float frameTime);
    void renderSceneBy(int x, int y, int width, int height);

    // Actors: the pool and creation (StageActors.cpp, StageActorInit.cpp)
    bool isActorUsedBy(int slot) const { return actorPool.isUsed(slot); }
    // The slot, or -1 for a slot outside the pool.
    int addActorBy(int slot, int id, int owner, const ActorInit& init);
    int addLocalActorBy(int slot, int id, int owner, const ActorInit& init);
    void respawnLocalActor();
    // The slot, or -1 when refused: a slot outside the pool, the local player's actor or one
    // simulated elsewhere. Without a local actor the spawn waits for the first actor update
    // that has one (-1).
    int spawnActorBy(int slot, const ActorSpawnInfo& info);
    void removeActorBy(int slot);
    void removeAllActors();
    void setCameraActorBy(int slot);
    void setSilentActorBy(int slot);
    void suspendActorBy(int slot, int value, int flag);
    void initActorBy(int slot, int id, int owner, const ActorInit& init);
    void resetActorSupplyBy(int slot);
    void selectWeaponBy(int slot, int itemSlot);
    // Whether an actor's cloak hides it from the local actor: its sensor level is not below
    // the local actor's (without a local actor every cloaked actor is hidden).
    bool isCloakedToLocalBy(int slot) const;

    // Actors: the frame update (StageActorUpdate.cpp, StageActorMotion.cpp, StageActorPose.cpp)
    void processActors(float dt);
    void processActorBy(int slot, float dt);
    void setActorControlBy(int slot, int forward, int backward, int stepLeft, int stepRight, float turnPitch,
                           float turnYaw, int fire, int climb, int boost, int weaponRequest, int previousWeapon,
                           int nextWeapon);
    void clearActorControlBy(int slot);
    void moveActorBy(int slot, float dt);
    void interpolateActorBy(int slot, float dt);
    void poseActorBy(int slot);
    void processBoosterBy(int slot, float dt);

    // Actors: models and drawing (StageActorModels.cpp)
    // part 0-4: head, chest, arm, leg, booster
    void buildActorPartBy(int slot, int part);
    void buildActorWeaponBy(int slot, int itemSlot, int view);
    void renderActors(ViewVolume& viewVolume, int pass);
    void renderActorBy(int slot, ViewVolume& viewVolume, int pass);

    // Weapons, lock-on and firing (StageWeapons.cpp, StageFiring.cpp): the steps of the actor
    // update that choose, change and fire weapons.
    // A weapon change to a slot that holds a weapon; empty slots and upgrades are refused.
    void switchWeaponBy(int slot, int itemSlot);
    // The first slot before or after the current one whose weapon has ammunition for a shot.
    void selectPreviousWeaponBy(int slot);
    void selectNextWeaponBy(int slot);
    // Step 4: the local player's switch when out of ammunition, the control's requests, the
    // weapon models' views and a remote actor's shown weapon.
    void processWeaponRequestsBy(int slot);
    // Step 10: lowering the old weapon and raising the new one.
    void processWeaponChangeBy(int slot, float dt);
    // Step 10, the local player's actor only: lock times and the lock list.
    void processLockListBy(int slot, float dt);
    // Step 10: the fire control into projectiles, or a remote actor's reported shots replayed.
    void processFiringBy(int slot, float dt);
    // Step 6: the projectiles homing on a simulated actor from another station.
    void processIncomingMissilesBy(int slot, float dt);
    // The item of an item slot (0-5) of the actor's type, or null.
    const ActorItemInfo* getSlotItemBy(int slot, int itemSlot) const;
    // A weapon with ammunition of its kind for one shot; equipment has none.
    static bool hasAmmunitionFor(const Actor& a, const ActorItemInfo& item);
    // Where shot n of the current weapon leaves its muzzle, and the matrix the muzzle is
    // placed by.
    void getMuzzleBy(int slot, int shot, Vector3& outPoint, const Matrix4*& outMatrix) const;

    // Computer players (StageComputerPlayers.cpp)
    // Step 6 for a simulated actor: the king's powers, the needs, the incoming missiles and the
    // computer player's target, bursts, paths, goal, aim and controls.
    void processActorAiBy(int slot, float dt);
    void chooseWaypointBy(int slot);
    // A new target: the weapon for it and fresh burst, strafe and climb clocks.
    void reactToLockBy(int slot);
    // Whether observer's sensor sees other: not cloaked, or cloaked below the observer's level.
    bool isVisibleToSensorBy(int observer, int other) const;

    // Damage, destruction, frags and experience (StageDamage.cpp)
    // The one place armour and shield are lost. kind 0 ordinary, 1 piercing; damage types 0-9
    // take the attacker's character bonus; value is the item that hit (-1 none).
    void damageActorBy(int attacker, int victim, int kind, int damage, int damageType, int value);
    // Step 6, KING ON THE HILL: the king's DAMAGE AMP and OVERED BOOSTER.
    void processKingPowersBy(int slot);
    // Step 7: the chat cheat stored on the actor.
    void processCheatCommandBy(int slot);
    // Step 12: an actor without armour is destroyed and scored; two seconds later it is dead.
    void processDestructionBy(int slot);
    // Step 14: the shield upgrade's regeneration.
    void processShieldRegenerationBy(int slot, float dt);

    // Who a player's fall is credited to (StageCredits.cpp). A player's shots are noted as its
    // own records show them: fired here, or reported fired or still flying by its station.
    void noteShotBy(int slot, int item, bool fired);
    // The attacker named, where its mech is here and fired the item that hit within the last
    // kShotCreditSeconds, and fired again since the last fall of this victim credited to it;
    // otherwise the fall is the victim's own.
    int creditedAttackerBy(int victim, int attacker, int item);
    // A new player in the slot: nothing of its predecessor's shots counts for it.
    void forgetShotsBy(int slot);
    static constexpr float kShotCreditSeconds = 15.0f;

    // Camera, view range and lights (StageCamera.cpp, StageLights.cpp)
    void setCameraBy(const Vector3& eye, const Vector3& direction, const Vector3& up, float fieldOfView, int width,
                     int height, float nearPlane, float farPlane, float dt);
    void setViewRangeBy(float range);
    void setFogBy(const RealColor& color, float density, float start, float end);
    void processDynamicLights();
    // Lights the vertices of rows firstRow..lastRow and columns firstColumn..lastColumn of a
    // ground layer from the stage light; assign replaces the colours with the first
    // directional factor, later ones add to them.
    void computeLayerLightBy(int layer, PackedColor* colors, int assign, int firstRow, int firstColumn, int lastRow,
                             int lastColumn);
    void computeGroundLayerLightBy(int layer);

    // Projectiles: the pool and firing (StageBullets.cpp), flight and hit tests
    // (StageBulletsFlight.cpp), impacts, splash and the smoke trail (StageBulletsImpacts.cpp)
    // The projectile's index, or -1 (nothing fired) for a negative item or a full pool. serial
    // -1 takes the next bulletSerial; salvo index 0 is the first shot of a trigger pull.
    int addBulletBy(int serial, int owner, int target, const BulletSpawnInfo& request, int salvoIndex);
    void initBulletBy(int index, int serial, int owner, int target, const BulletSpawnInfo& request, int salvoIndex);
    // Frees a projectile and forgets it in its owner's shot projectiles.
    void removeBulletBy(int index);
    void clearBullets();
    void processBullets(float dt);
    void processBulletBy(int index, float dt);
    void renderBullets(ViewVolume& viewVolume);
    void renderBulletBy(int index, ViewVolume& viewVolume);
    // The steps of a projectile's update: the smoke ring, beam ribbons or tracer of its step,
    // the impact on a struck actor, the impact on the plane at its end, and the splash.
    void makeBulletTrailBy(int index);
    void processActorImpactBy(int index);
    void processWorldImpactBy(int index);
    void processSplashBy(int index);

    // Effects: the pool and set-up (StageEffects.cpp), update and drawing (StageEffectsRender.cpp)
    // The effect's index, or -1 when the pool is full (the request is dropped).
    int addEffectBy(const EffectSpawnInfo& request);
    void removeEffectBy(int index);
    void clearEffects();
    void initEffectBy(int index, const EffectSpawnInfo& request);
    void processEffects(float dt);
    void processEffectBy(int index, float dt);
    void renderEffects(ViewVolume& viewVolume);
    void renderEffectBy(int index, ViewVolume& viewVolume);
    void loadEffectShapes();

    // Items and pick-ups (StageItems.cpp)
    void processItemStateBy(float dt);
    // A player's report (its status) of the point its mech took since its last one, -1 none:
    // taken here only for a kind a pick-up reports whose present item that mech came within
    // reach of since that last report. Each report starts the next one's reach afresh.
    void takeReportedItemBy(int slot, int point);
    void renderItems(ViewVolume& viewVolume);

    // Set-up and folders
    int32_t isInitialised{};
    char stageFolder[kNameSize]{};
    char mapFolder[kNameSize]{};
    char textureFolder[kNameSize]{};
    char shapeFolder[kNameSize]{};
    char skeletonFolder[kNameSize]{};
    char actorFolder[kNameSize]{};
    char bulletFolder[kNameSize]{};
    char effectFolder[kNameSize]{};
    char sceneFolder[kNameSize]{};
    char stageName[kNameSize]{};  // upper case, '\' separators

    // View range
    float viewRange{};
    float viewRangeDepth{};  // the range's projected depth

    // Collision volume: its block is sized from its records, which name each other by index, so
    // a 64-bit build holds what the 32-bit one did in no more memory; then the moving objects
    // that the current query also tests.
    static constexpr int kCollisionPlanes = 40000;
    static constexpr int kCollisionNodes = 160000;
    static constexpr int kCollisionUnits = 1000;
    static constexpr int kCollisionBlocks = 10000;
    static constexpr int kCollisionCells = 1000;
    static constexpr int kCollisionDataSize = static_cast<int>(CollisionVolume::getDataSizeBy(
        kCollisionPlanes, kCollisionNodes, kCollisionUnits, kCollisionBlocks, kCollisionCells));
    static_assert(kCollisionDataSize <= 10262000);
    static constexpr int kMovingObjectCapacity = 1000;
    CollisionVolume collisionVolume;
    alignas(8) unsigned char collisionVolumeMemory[kCollisionDataSize];
    int32_t movingObjectCount{};
    MovingObjectEntry movingObjectList[kMovingObjectCapacity];

    // Common textures
    int32_t commonTextureId[kCommonTextureCount]{};

    // Lights
    Light stageLight;
    int32_t dynamicLightCount{};
    Light dynamicLight;
    Light actorLight;

    // Background colours, fog and sky values
    int32_t clearFlag{};
    RealColor clearColor{};
    int32_t fogFlag{};
    RealColor fogColor{};
    float fogDensity{};
    float fogStart{};
    float fogEnd{};
    int32_t sphereType{};  // SphereType
    int32_t skyType{};     // SkyType
    int32_t sideType{};    // SideType
    int32_t floorType{};   // FloorType
    int32_t sphereTextureId[kSphereFaceCount]{};  // ceiling, east, south, west, north, floor
    int32_t skyOuterTextureId{};
    int32_t skyInnerTextureId{};
    int32_t sideTextureId[kSideTextureCount]{};
    int32_t floorTextureId[kFloorFrameCount]{};
    float skyScrollU{};
    float skyScrollV{};
    int32_t floorFrame{};
    float floorFrameTime{};

    // World limits
    Vector3 areaMin{};
    Vector3 areaMax{};
    Vector3 moveAreaMin{};  // holds the end of every sphere move
    Vector3 moveAreaMax{};
    float groundAreaFactor{};
    int32_t mapNumber{};
    int32_t musicType{};
    // The stage file the world box and the ground were read from ("" before the first), named
    // when what they give cannot be built.
    char groundFile[2 * kNameSize + 2]{};

    // Ground layers, sky and background shapes and point tables
    int32_t groundLayerCount{};
    GroundLayer groundLayers[kGroundLayerLimit]{};
    LayerDataHeap layerDataHeap;
    Shape groundShape;
    ShapePart groundShapeParts[kGroundLayerLimit]{};
    Shape skirtShape;
    ShapePart skirtShapeParts[kGroundLayerLimit]{};
    BackgroundPoints backgroundPoints{};

    // Objects: meshes, shading colours, animations, types and the object pool
    ShapeManager objectShapeManager;
    PackedColor objectShapeElementShadingColorHeap[kObjectShadingColorCapacity]{};
    int32_t objectShadingColorCount{};
    int32_t isObjectShadingCacheLoaded{};
    SkeletonManager objectSkeletonManager;
    char objectTypeName[kObjectTypeCapacity][kObjectNameSize]{};
    int32_t objectTypeCount{};
    ObjectInstance objectPool[kObjectPoolSize]{};
    int32_t objectCount{};  // high-water mark
    int32_t objectFirstFree{};
    int32_t objectSerial{};

    // Component database
    ComponentTable<ActorHeadInfo> actorHeadInfo{};
    ComponentTable<ActorChestInfo> actorChestInfo{};
    ComponentTable<ActorArmInfo> actorArmInfo{};
    ComponentTable<ActorLegInfo> actorLegInfo{};
    ComponentTable<ActorBoosterInfo> actorBoosterInfo{};
    ComponentTable<ActorItemInfo> actorItemInfo{};

    // Actor types
    ActorType actorType[kActorTypeCount];
    int32_t numOfActorType{};

    // Item models: weapons, items, projectiles and effects
    ShapeManager itemShapeManager;
    SkeletonManager itemSkeletonManager;

    // HUD table
    int32_t hudTable[kHudTableSize]{};

    // Spawn records
    int32_t numOfActorSpawnInfo{};
    ActorSpawnInfo actorSpawnInfo[kActorSpawnCapacity]{};
    int32_t clanTextureId{};

    // Actors: the pool's count is numOfActor
    Pool<Actor, kActorCount> actorPool;
    int32_t localActorIndex{};
    int32_t cameraActorIndex{};
    int32_t silentActorIndex{};  // its step sounds are not played
    int32_t lastKilledActorIndex{};
    int32_t suspendedActorIndex{};
    int32_t spareActorIndex{};
    int32_t isPlayerListChanged{};
    int32_t teamFragCount[kTeamCount]{};
    // The shots of each player slot's mech, by the mission clock, and its shot count when a
    // fall of each player was last credited to it
    struct ShotLedger {
        uint32_t shots;
        int32_t item[6];   // the items it was seen to fire lately, each index + 1, 0 none
        double clock[6];
        uint32_t shotsAtCredit[kPlayerCount];
    };
    ShotLedger shotLedger[kPlayerCount]{};
    float lockTime[kActorCount]{};
    // Lock-on: the local player's locked actors, most time left first
    struct LockEntry {
        float remaining;
        int32_t actor;
    };
    int32_t lockCount{};
    LockEntry lockList[kActorCount]{};
    // Copies the battle runtime keeps: a ladder game; the battle over, computer players hold fire
    int32_t isLadderGame{};
    int32_t isCeaseFire{};
    int32_t actorValue[2][kActorCount]{};
    int32_t actorValueCount{};
    int32_t suspendValue{};
    // Spawns that came before the local actor existed, one per slot.
    int32_t isSpawnPending[kActorCount]{};
    ActorSpawnInfo pendingSpawn[kActorCount]{};

    // Projectile pool: its count is numOfBullet, its hint firstFreeBullet, its serial bulletSerial
    static constexpr int kBulletCount = 400;
    Pool<BulletInfo, kBulletCount> bulletPool;

    // Effect pool: its count is numOfEffect, its hint firstFreeEffect, its serial effectSerial;
    // then the effect shapes (slots 0-23 and 50-57 filled, the others none)
    static constexpr int kEffectCount = 1000;
    static constexpr int kEffectShapeCount = 100;
    Pool<EffectInfo, kEffectCount> effectPool;
    Shape* effectShape[kEffectShapeCount]{};

    // Actor looks: overlay textures (DAMAGE AMP, OVERED BOOSTER, GRAVITY ARMOR), cloak and overlay surfaces
    int32_t overlayTextureId[3]{};
    Matrix4 cloakSurface{};
    Matrix4 overlaySurface{};

    // Camera
    Vector3 cameraEye{};
    Vector3 cameraDirection{};
    Vector3 cameraUp{};
    Vector3 cameraPreviousEye{};
    Matrix4 cameraViewMatrix{};
    Matrix4 cameraPreviousViewMatrix{};
    float cameraFieldOfView{};  // degrees
    int32_t cameraWidth{};      // viewport, pixels
    int32_t cameraHeight{};
    float cameraNear{};
    float cameraFar{};
    Matrix4 cameraProjectionMatrix{};
    Matrix4 cameraCombinedMatrix{};  // projection x view

    // Game type
    int32_t gameType{};
    int32_t isTeamGame{};
    int32_t isSuddenDeath{};
    int32_t isShotgunArena{};
    int32_t isIonCannonArena{};
    int32_t isRocketArena{};
    int32_t isGladiator{};
    int32_t isKingOfTheHill{};
    int32_t isPlatoon{};

    // Item types
    int32_t numOfItemType{};
    ItemTypeInfo itemTypeInfo[kItemTypeCapacity]{};

    // Start points
    StartPoint startPoint{};
    StartPoint multiPlayStartPoint[kMultiPlayStartCapacity]{};
    int32_t numOfMultiPlayStartPoint{};

    // Item points
    ItemPoint itemPoint[kItemPointCapacity]{};
    int32_t numOfItemPoint{};
    int32_t lastTakenItemPoint{};  // by the local player, -1 none
    // What the items queue, valid until the flush, and the type each point last reported as unknown
    Matrix4 itemMatrix[kItemPointCapacity]{};
    PackedColor itemTint[kItemPointCapacity]{};
    int32_t itemReportedType[kItemPointCapacity]{};
    // Per player slot, the present items its mech came within reach of since its last report
    uint64_t itemPointsNeared[kPlayerCount][(kItemPointCapacity + 63) / 64]{};

    // Mission clock and status line
    int32_t missionTime{};
    float missionTimeFraction{};
    int32_t missionClockFlag{};
    char statusLine[256]{};

    // King and commanders
    int32_t kingActorIndex{};
    int32_t teamCommanderIndex[kTeamCount]{};

    // Emblem texture: the emblem of actor type i in cell (i mod 4, i div 4) of 24 x 16 pixels
    static constexpr int kEmblemTextureWidth = 128;
    static constexpr int kEmblemTextureHeight = 64;
    uint32_t emblemTextureName{};
    uint8_t emblemTexturePixels[kEmblemTextureWidth * kEmblemTextureHeight * 4]{};

    // Mission
    int32_t numOfMissionCommand{};
    MissionCommand missionCommand[kMissionCommandCapacity]{};
    int32_t numOfWayPoint{};
    WayPoint wayPoint[kWayPointCapacity]{};
    int32_t numOfTrigger{};
    Trigger trigger[kTriggerCapacity]{};

    // Per trigger: 1 in the pass it fired, which computer players wait for
    int32_t firedThisPass[kTriggerCapacity]{};

    // Mission messages, and the speakers and texts they name
    MissionMessageRing missionMessageRing;
    MissionSpeaker missionSpeaker[kMissionSpeakerCapacity]{};
    MissionText missionText[kMissionTextCapacity]{};

    // Scene
    Scene scene;
    char sceneName[kNameSize]{};
    char sceneSoundName[kNameSize]{};  // played each pass of a scene; nothing sets it
    int32_t sceneType{};               // 0 none, 1 pausing, 2 drawn over the world
    int32_t isScenePausing{};
    int32_t isSceneOpen{};
    int32_t sceneSpare[3]{};
};

// Loading reports: kind -1 start, -2 end, 1 a new status text, 0 keep the text.
using ProgressHandler = void (*)(int kind, int value, const char* text);
extern ProgressHandler progressHandler;
