/*
 * Defines four read-only numeric constants and registers the address of each under a name and an
 * ordinal, so compiled code can load the values by ordinal.
 */
#include "runtime/numeric_constants.h"

#include "runtime/exports.h"

namespace System {

const float ScaleTenThousand = 10000.0f;
const long double ScaleTenThousandth = 0.0001L;
const std::uint8_t ConstantByteTwo = 2;
const std::uint8_t ConstantByteThree = 3;

TAVRIL_EXPORT(2310, "ScaleTenThousand", Variable, &ScaleTenThousand);
TAVRIL_EXPORT(2315, "ScaleTenThousandth", Variable, &ScaleTenThousandth);
TAVRIL_EXPORT(2213, "ConstantByteTwo", Variable, &ConstantByteTwo);
TAVRIL_EXPORT(2215, "ConstantByteThree", Variable, &ConstantByteThree);

}  // namespace System
