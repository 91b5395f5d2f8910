// The 6-byte real kept for compatibility: byte 0 the exponent with bias
// 129 (0 = the value 0), bytes 1 to 5 the 39 fraction bits below an
// implicit leading 1 (byte 1 least significant), the sign in the top bit of
// byte 5.
#pragma once
#include <cstdint>

namespace System {

// The exact 80-bit value of a 6-byte real.
long double Real48ToExtended(const std::uint8_t* source);
// x rounded to nearest on 40 significant bits. Values too small for the
// format become 0; values too large (infinities and NaNs included) are
// error index 8 (floating-point overflow) at the caller.
void ExtendedToReal48(long double x, std::uint8_t* destination);

}  // namespace System
