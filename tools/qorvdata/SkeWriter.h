#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Rotation.h"
#include "engine/Skeleton.h"
#include "engine/Vector3.h"

namespace qorvdata {

struct SkePositionKeySource {
    int32_t time;
    Vector3 position;
};
struct SkeRotationKeySource {
    int32_t time;
    Rotation rotation;  // absolute
};
struct SkeNodeSource {
    std::string name;
    int32_t parent = -1;
    Vector3 restPosition{0, 0, 0};
    Rotation restRotation{0, 0, 0, 0};
    std::vector<SkePositionKeySource> positionKeys;
    std::vector<SkeRotationKeySource> rotationKeys;
};
struct SkeSource {
    int32_t duration = 0;
    std::vector<SkeNodeSource> nodes;
};

// An ske file; key durations and deltas are worked out with the engine's own maths.
bool encodeSke(const SkeSource& source, std::string& out, std::string& error);
// An ske file of a loaded skeleton (for example one read from ASE), as it stands.
bool encodeSke(const Skeleton& skeleton, std::string& out, std::string& error);

}  // namespace qorvdata
