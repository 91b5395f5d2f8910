// Constants compiled code loads by ordinal.
#pragma once
#include <cstdint>

namespace System {

extern const float ScaleTenThousand;             // 10000.0 (currency scaling)
extern const long double ScaleTenThousandth;     // 0.0001
extern const std::uint8_t ConstantByteTwo;       // 2
extern const std::uint8_t ConstantByteThree;     // 3

}  // namespace System
