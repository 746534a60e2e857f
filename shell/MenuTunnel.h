#pragma once

// The menu tunnel: a tube of glowing, turning segments behind the menu screens, one segment per
// screen level. A change of screen is a flight one segment forward (a segment is appended) or
// back (the newest is removed); when it arrives, screenState takes nextScreenState.

inline constexpr int tunnelRingPoints = 101;  // 100 quads a tube
inline constexpr int tunnelPlateCount = 6;
inline constexpr float tunnelSegmentLength = 1100.0f;

struct TunnelPlate {
    float corners[4][3];
    float position[3];
    float angle;
    float speed;
};

struct TunnelSegment {
    float position[3];
    float outerFront[tunnelRingPoints][3];
    float outerBack[tunnelRingPoints][3];
    float outerAngle, outerSpeed;
    int progress;  // distance flown within the current flight
    float depthOffset;
    float innerFront[tunnelRingPoints][3];
    float innerBack[tunnelRingPoints][3];
    float innerAngle, innerSpeed;
    float box[8][3];  // the square at z 49, then the one at z -49
    float boxPosition[3];
    float boxAngle, boxSpeed;
    TunnelPlate plates[tunnelPlateCount];
    float alpha;
    int index;
    int ringCount;
    TunnelSegment* previous;
    TunnelSegment* next;
};

enum TunnelModeValue {
    TUNNEL_IDLE = 0,
    TUNNEL_FORWARD = 1,
    TUNNEL_WIDEN_FORWARD = 2,
    TUNNEL_BACK = 3,
    TUNNEL_WIDEN_BACK = 4,
};

extern TunnelSegment* tunnelHead;
extern int tunnelSegmentCount;  // index of the newest segment
extern int TunnelMode;
extern int tunnelShortStep;  // the next flight covers 950 (back to the pilot screen)
extern int tunnelLongStep;   // the next flight covers 2200
extern int tunnelStep;       // distance of this frame's flight step
extern float tunnelSavedPosition[3];
extern float tunnelSavedTarget[3];
extern int tunnelSaveCamera;  // the camera is saved at the next idle frame
extern float tunnelPulse, tunnelPulseRate;  // tube colour, 0.05 to 0.95
extern float tunnelPlateSize2, tunnelPlateRate2, tunnelPlateSize3, tunnelPlateRate3;
// Raised at the end of every flight; the main menu's cylinder flies in again and clears it.
extern int mainMenuCylinderMoving;
// Texture ids of the tubes, the six plates and the end box (set while the interface loads).
extern int tunnelCylinderTexture;
extern int tunnelPlateTextures[tunnelPlateCount];
extern int tunnelBoxTexture;
// The hangar's automatic entry of a game-connect start (origin 1, then its entry handler);
// filled by the hangar screen, skipped while empty.
extern void (*tunnelEntersHangar)();

// Frees whatever is left and starts again with segment 0.
void resetTunnel();
// resetTunnel, then one forward flight's segment: the tunnel as the main menu leaves it.
void rebuildTunnel();
void extendTunnel();
void removeLastSegment();
void freeTunnel();  // every segment; the list is empty afterwards
void setTunnelMode(int mode);
// Starts a transition from the given camera: mode, saved camera and the short-flight flag.
void startTunnelBy(int mode, const float eye[3], const float target[3], int shortStep);
TunnelSegment* newestTunnelSegment();  // null while the list is empty
int tunnelSegmentsInList();

void updateTunnel();
void drawMenuTunnel();
// One frame: update, the 3D projection, drawing.
void processMenuTunnel();

// Puts the tunnel's animation values back to their start (tests and a fresh run).
void resetTunnelAnimation();
