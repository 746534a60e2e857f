#pragma once

// The camera flight of the screens whose panel stands in front of the tunnel (the skirmish
// stage select, the mission briefing): from the tunnel out to the panel, and back to where
// the main menu rests.
inline constexpr float kPanelRestEye[3] = {0, 0, -450};
inline constexpr float kPanelRestTarget[3] = {0, 0, -550};
inline constexpr float kPanelFarEye[3] = {0, 0, 100};
inline constexpr float kPanelFarTarget[3] = {0, 0, 0};

void placeMenuCamera(const float eye[3], const float target[3]);
float screenAspect();

// One frame of the flight out; true once the camera arrived, when it is put before the panel
// (eye (0, -200, 1500)) and the aspect is the screen's again.
bool flyOutToPanel();
// One frame of the flight back; true once the camera arrived on the rest view.
bool flyBackFromPanel();
// Leaving a panel: the flight back starts from the far point with a narrow aspect.
void startPanelFlightBack();
