/*
 * Defines the tag objects that engine/ClassTags.h declares, each built from a string literal that
 * serves as its display text. A const object at namespace scope has internal linkage by default,
 * so including that header, with its extern declarations, is what lets other units link to these
 * definitions.
 */
#include "engine/ClassTags.h"

// Constant-initialised, so every tag exists before any other static constructor runs.
const ClassTag textureTag("class Texture");
const ClassTag textureManagerTag("class TextureManager");
const ClassTag soundTag("Sound");
const ClassTag consoleTag("class Console");
const ClassTag shapeTag("class Shape");
const ClassTag shapeManagerTag("class ShapeManager");
const ClassTag skeletonTag("class Skeleton");
const ClassTag skeletonManagerTag("class SkeletonManager");
const ClassTag bmpRgbFileTag("class BMPRGBFile");
const ClassTag realColorTag("struct RealColor");
const ClassTag packedColorTag("struct PackedColor");
const ClassTag unitPartInfoTag("struct UnitPartInfo");
const ClassTag unitPoseInfoTag("struct UnitPoseInfo");
const ClassTag unitTag("class Unit");
const ClassTag stageTag("class Stage");
const ClassTag collisionVolumeTag("class CollisionVolume");
const ClassTag lightTag("class Light");
const ClassTag viewVolumeTag("class ViewVolume");
const ClassTag timeSyncTag("class TimeSync");
const ClassTag sceneTag("class Scene");
