#pragma once
// Height fields of a few landforms, shared by the ground source's "heights form" line and the
// stage recipe, which sets objects and points down on the same ground.
#include <string>

namespace qorvdata {

struct LandForm {
    std::string kind;  // flat, hills, bowl, gorge, pit, peak, ridges, dunes
    int low = 0, high = 0;  // height steps (0-255) of the form's bottom and top
    float a = 0, b = 0;     // the form's two shape values (see landLevelAt)
    int seed = 1;
    int rough = 0;          // steps of small noise added on top
};

// False with the reason for an unknown kind or values out of range.
bool checkLandForm(const LandForm& form, std::string& why);

// The height step (0-255, fractional) at (u, v), each 0 to 1 across the layer:
//   hills  a cells of smooth noise          bowl   floor radius a, rim at radius b (of the half side)
//   gorge  floor half width a along z, b ledges on each wall
//   pit    radius a of the pit, b terraces   peak   plateau radius a, b terraces down to the edge
//   ridges a ridges across the plain          dunes  a dune crests across
float landLevelAt(const LandForm& form, float u, float v);

}  // namespace qorvdata
