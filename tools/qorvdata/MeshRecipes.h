#pragma once
#include <string>

#include "ShpWriter.h"
#include "SkeWriter.h"

namespace qorvdata {

// A shape recipe (.box): parts of boxes and faces, in game coordinates (y up).
//   part TEXTURE [FLAGS]              starts a part textured with TEXTURE (every part has one)
//   color R G B [A]                   vertex colour of what follows (white at first)
//   box X0 Y0 Z0 X1 Y1 Z1 [U V]       a box between two corners, its faces facing out, each
//                                     face's texture repeated U x V times (1 x 1)
//   quad X Y Z  X Y Z  X Y Z  X Y Z   a face, corners counter-clockwise seen from its front
//   tri X Y Z  X Y Z  X Y Z
// False with "line N: reason" for anything else.
bool shapeFromRecipe(const std::string& text, ShpSource& shape, std::string& error);

// A skeleton recipe (.rig), in game coordinates and degrees:
//   duration MS
//   node NAME PARENT X Y Z [AX AY AZ DEGREES]   PARENT "-" for a root; the rest turn optional
//   turn NAME MS AX AY AZ DEGREES               a rotation key (absolute)
//   move NAME MS X Y Z                          a position key
// Nodes come after their parents; keys of a node in time order.
bool skeletonFromRecipe(const std::string& text, SkeSource& skeleton, std::string& error);

}  // namespace qorvdata
