/*
 * Declares the shared tags through which engine and world code reports errors under a class's
 * name. They are extern with one definition each in engine/ClassTags.cpp, so a new tag needs a
 * line in both files.
 */
#pragma once
#include "engine/ClassTag.h"

// The error contexts of the engine and world classes, one per class.
extern const ClassTag textureTag;
extern const ClassTag textureManagerTag;
extern const ClassTag soundTag;
extern const ClassTag consoleTag;
extern const ClassTag shapeTag;
extern const ClassTag shapeManagerTag;
extern const ClassTag skeletonTag;
extern const ClassTag skeletonManagerTag;
extern const ClassTag bmpRgbFileTag;
extern const ClassTag realColorTag;
extern const ClassTag packedColorTag;
extern const ClassTag unitPartInfoTag;
extern const ClassTag unitPoseInfoTag;
extern const ClassTag unitTag;
extern const ClassTag stageTag;
extern const ClassTag collisionVolumeTag;
extern const ClassTag lightTag;
extern const ClassTag viewVolumeTag;
extern const ClassTag timeSyncTag;
extern const ClassTag sceneTag;
