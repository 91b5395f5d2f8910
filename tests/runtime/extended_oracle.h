// An exact model of the 80-bit arithmetic the decimal conversions perform:
// values are (64-bit significand, binary exponent) pairs, every operation is
// done exactly on big integers and then rounded to 64 significant bits,
// nearest-even, the way the x87 unit rounds under a 64-bit precision
// control word. It shares no code with the library; the conversions are
// checked against it bit for bit.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace Oracle {

// Unsigned big integer, 32-bit limbs, least significant first.
class BigUint {
 public:
  BigUint() = default;
  explicit BigUint(unsigned __int128 v) {
    while (v) {
      limbs_.push_back(static_cast<std::uint32_t>(v));
      v >>= 32;
    }
  }
  static BigUint PowerOfTen(int k) {
    BigUint r(1);
    for (int i = 0; i < k; ++i) r.MulSmall(10);
    return r;
  }

  bool IsZero() const { return limbs_.empty(); }
  int BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(32 * (limbs_.size() - 1)) + (32 - __builtin_clz(limbs_.back()));
  }
  bool Bit(int i) const {
    std::size_t limb = static_cast<std::size_t>(i) / 32;
    return limb < limbs_.size() && ((limbs_[limb] >> (i % 32)) & 1);
  }
  // True when any of the bits below bit i is set.
  bool AnyBelow(int i) const {
    std::size_t whole = static_cast<std::size_t>(i) / 32;
    for (std::size_t l = 0; l < whole && l < limbs_.size(); ++l)
      if (limbs_[l]) return true;
    int part = i % 32;
    return part && whole < limbs_.size() && (limbs_[whole] & ((1u << part) - 1));
  }
  std::uint64_t Low64() const {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 2 && i < limbs_.size(); ++i) v |= std::uint64_t{limbs_[i]} << (32 * i);
    return v;
  }

  void MulSmall(std::uint32_t f) {
    std::uint64_t carry = 0;
    for (auto& l : limbs_) {
      std::uint64_t t = std::uint64_t{l} * f + carry;
      l = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
    Trim();
  }
  BigUint operator*(const BigUint& o) const {
    BigUint r;
    r.limbs_.assign(limbs_.size() + o.limbs_.size(), 0);
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < o.limbs_.size(); ++j) {
        std::uint64_t t = std::uint64_t{limbs_[i]} * o.limbs_[j] + r.limbs_[i + j] + carry;
        r.limbs_[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
      r.limbs_[i + o.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    r.Trim();
    return r;
  }
  BigUint operator+(const BigUint& o) const {
    BigUint r;
    std::size_t n = std::max(limbs_.size(), o.limbs_.size());
    r.limbs_.assign(n + 1, 0);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint64_t t = carry;
      if (i < limbs_.size()) t += limbs_[i];
      if (i < o.limbs_.size()) t += o.limbs_[i];
      r.limbs_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    r.limbs_[n] = static_cast<std::uint32_t>(carry);
    r.Trim();
    return r;
  }
  BigUint Shl(int bits) const {
    if (IsZero()) return *this;
    BigUint r;
    std::size_t whole = static_cast<std::size_t>(bits) / 32;
    int part = bits % 32;
    r.limbs_.assign(limbs_.size() + whole + 1, 0);
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::uint64_t t = std::uint64_t{limbs_[i]} << part;
      r.limbs_[i + whole] |= static_cast<std::uint32_t>(t);
      r.limbs_[i + whole + 1] |= static_cast<std::uint32_t>(t >> 32);
    }
    r.Trim();
    return r;
  }
  BigUint Shr(int bits) const {
    BigUint r;
    std::size_t whole = static_cast<std::size_t>(bits) / 32;
    int part = bits % 32;
    if (whole >= limbs_.size()) return r;
    r.limbs_.assign(limbs_.size() - whole, 0);
    for (std::size_t i = 0; i < r.limbs_.size(); ++i) {
      std::uint64_t t = limbs_[i + whole];
      if (i + whole + 1 < limbs_.size()) t |= std::uint64_t{limbs_[i + whole + 1]} << 32;
      r.limbs_[i] = static_cast<std::uint32_t>(t >> part);
    }
    r.Trim();
    return r;
  }
  // Quotient by a 64-bit divisor; *remainderNonZero tells whether it was exact.
  BigUint DivU64(std::uint64_t d, bool* remainderNonZero) const {
    BigUint q;
    q.limbs_.assign(limbs_.size(), 0);
    unsigned __int128 rem = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      unsigned __int128 cur = (rem << 32) | limbs_[i];
      q.limbs_[i] = static_cast<std::uint32_t>(cur / d);
      rem = cur % d;
    }
    q.Trim();
    *remainderNonZero = rem != 0;
    return q;
  }
  int Compare(const BigUint& o) const {
    if (limbs_.size() != o.limbs_.size()) return limbs_.size() < o.limbs_.size() ? -1 : 1;
    for (std::size_t i = limbs_.size(); i-- > 0;)
      if (limbs_[i] != o.limbs_[i]) return limbs_[i] < o.limbs_[i] ? -1 : 1;
    return 0;
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

// A non-negative 80-bit value: significand * 2^exponent, significand with
// its top bit set (or zero).
struct Ext {
  std::uint64_t significand = 0;
  int exponent = 0;
  bool IsZero() const { return significand == 0; }
};

// N * 2^e (plus a sticky bit for a discarded non-zero remainder), rounded
// to 64 significant bits, nearest-even.
inline Ext Round(const BigUint& n, int e, bool sticky = false) {
  Ext r;
  if (n.IsZero()) return r;
  int length = n.BitLength();
  if (length <= 64) {
    r.significand = n.Low64() << (64 - length);
    r.exponent = e - (64 - length);
    return r;
  }
  int shift = length - 64;
  std::uint64_t m = n.Shr(shift).Low64();
  bool guard = n.Bit(shift - 1);
  bool rest = sticky || n.AnyBelow(shift - 1);
  r.exponent = e + shift;
  if (guard && (rest || (m & 1))) {
    if (++m == 0) {  // carried out of the top bit
      m = std::uint64_t{1} << 63;
      ++r.exponent;
    }
  }
  r.significand = m;
  return r;
}

inline Ext FromU64(std::uint64_t v) { return Round(BigUint(v), 0); }

inline Ext FromLongDouble(long double x) {
  unsigned char raw[10];
  std::memcpy(raw, &x, 10);
  Ext r;
  std::memcpy(&r.significand, raw, 8);
  int q = (raw[8] | (raw[9] << 8)) & 0x7FFF;
  if (q == 0 || q == 0x7FFF) throw std::invalid_argument("oracle: normal values only");
  r.exponent = q - 16383 - 63;
  return r;
}

// The long double of a model value; the sign is added by the caller.
inline long double ToLongDouble(const Ext& v) {
  if (v.IsZero()) return 0.0L;
  int q = v.exponent + 63 + 16383;
  if (q <= 0 || q >= 0x7FFF) throw std::range_error("oracle: value out of the normal range");
  unsigned char raw[16] = {};
  std::memcpy(raw, &v.significand, 8);
  raw[8] = static_cast<unsigned char>(q);
  raw[9] = static_cast<unsigned char>(q >> 8);
  long double x;
  std::memcpy(&x, raw, sizeof x);
  return x;
}

inline Ext Mul(const Ext& a, const Ext& b) {
  if (a.IsZero() || b.IsZero()) return {};
  return Round(BigUint(static_cast<unsigned __int128>(a.significand) * b.significand), a.exponent + b.exponent);
}

inline Ext Div(const Ext& a, const Ext& b) {
  if (a.IsZero()) return {};
  bool sticky = false;
  BigUint q = BigUint(a.significand).Shl(130).DivU64(b.significand, &sticky);
  return Round(q, a.exponent - 130 - b.exponent, sticky);
}

inline Ext Add(const Ext& a, const Ext& b) {
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;
  const Ext& hi = a.exponent >= b.exponent ? a : b;
  const Ext& lo = a.exponent >= b.exponent ? b : a;
  int gap = hi.exponent - lo.exponent;
  // The smaller operand is below a quarter of the larger one's last place:
  // it cannot move the rounding of the sum.
  if (gap > 140) return hi;
  return Round(BigUint(hi.significand).Shl(gap) + BigUint(lo.significand), lo.exponent);
}

// a < b, exactly.
inline bool Less(const Ext& a, const Ext& b) {
  if (a.IsZero() || b.IsZero()) return !b.IsZero() && a.IsZero();
  if (a.exponent != b.exponent) return a.exponent < b.exponent;  // both normalised
  return a.significand < b.significand;
}

// The integer nearest to v (ties to even); v must be below 2^64.
inline std::uint64_t NearestInteger(const Ext& v) {
  if (v.IsZero()) return 0;
  if (v.exponent >= 0) {
    if (v.exponent > 0) throw std::range_error("oracle: integer beyond 64 bits");
    return v.significand;
  }
  int shift = -v.exponent;
  if (shift > 64) return 0;  // below 0.5
  BigUint n(v.significand);
  std::uint64_t r = n.Shr(shift).Low64();
  bool guard = n.Bit(shift - 1);
  bool rest = n.AnyBelow(shift - 1);
  if (guard && (rest || (r & 1))) ++r;
  return r;
}

inline Ext PowerOfTen(int k) { return Round(BigUint::PowerOfTen(k), 0); }

// The specified scaling: one 10^4096 step for |n| > 4096, then 10^(|n| mod 8)
// times 10^(8 * 2^k) for every set bit k of |n| div 8, each product rounded.
inline Ext ScaleByPowerOfTen(Ext x, int n) {
  struct Tables {
    Ext small[8];
    Ext large[10];
    Tables() {
      for (int i = 0; i < 8; ++i) small[i] = PowerOfTen(i);
      for (int k = 0; k < 10; ++k) large[k] = PowerOfTen(8 << k);
    }
  };
  static const Tables tables;
  const Ext& big4096 = tables.large[9];
  if (n > 4096) {
    x = Mul(x, big4096);
    n -= 4096;
  }
  if (n < -4096) {
    x = Div(x, big4096);
    n += 4096;
  }
  int magnitude = n < 0 ? -n : n;
  Ext p = tables.small[magnitude % 8];
  int bits = magnitude / 8;
  if (bits >> 10) throw std::range_error("oracle: power of ten beyond the tables");
  for (int k = 0; bits; ++k, bits >>= 1)
    if (bits & 1) p = Mul(p, tables.large[k]);
  return n >= 0 ? Mul(x, p) : Div(x, p);
}

// The 18 digits and decimal exponent the formatting starts from, computed
// as specified: estimate e from the binary exponent, scale |x| by
// 10^(17 - e), rescale by 10 when the estimate was one too large, round to
// an integer, divide by 10 when it reached 10^18.
struct DecimalDigits {
  std::string digits;
  int exponent;
};
inline DecimalDigits ScaledDigits(long double x) {
  Ext a = FromLongDouble(x < 0 ? -x : x);
  int q = a.exponent + 63 + 16383;
  int e = static_cast<int>(static_cast<std::int64_t>(q - 16383) * 19728 >> 16);
  Ext y = ScaleByPowerOfTen(a, 17 - e);
  static const Ext ten = FromU64(10);
  if (Less(y, FromU64(100000000000000000ull))) {
    y = Mul(y, ten);
    --e;
  }
  std::uint64_t r = NearestInteger(y);
  if (r >= 1000000000000000000ull) {
    r = NearestInteger(Div(FromU64(r), ten));
    ++e;
    if (r >= 1000000000000000000ull) {
      r = 100000000000000000ull;
      ++e;
    }
  }
  std::string digits = std::to_string(r);
  return {digits, e};
}

// The value the parser folds from a digit string (x = 10 * x + digit,
// every step rounded) and scales by 10^(exponent - places).
inline long double ParsedValue(const std::string& digits, int places, int exponent) {
  static const Ext ten = FromU64(10);
  Ext x;
  for (char c : digits) x = Add(Mul(x, ten), FromU64(static_cast<std::uint64_t>(c - '0')));
  return ToLongDouble(ScaleByPowerOfTen(x, exponent - places));
}

}  // namespace Oracle
