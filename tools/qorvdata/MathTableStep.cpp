// The maths table ships with the game folder, so a first start need not write it.
#include "Registry.h"
#include "engine/MathFunction.h"

namespace {
bool writeMathTable(const qorvdata::GameContext& context) {
    return qorvdata::writeFile(context.outDir + "/MATHFUNC.TBL", buildMathFunctionTableBytes());
}
QORVDATA_REGISTER(qorvdata::GameStep{10, "maths table", writeMathTable});
}  // namespace
