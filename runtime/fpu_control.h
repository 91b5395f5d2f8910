// The x87 unit ("the coprocessor"): its control word and the few
// instructions the runtime needs. All extended-precision arithmetic of the
// library is `long double` on this unit.
#pragma once
#include <cstdint>

namespace System {

// Invalid operation, zero divide and overflow unmasked; 64-bit mantissa;
// round to nearest. Loaded at start-up and in every runtime thread.
inline constexpr std::uint16_t DefaultControlWord = 0x1332;
// All exceptions masked, round to nearest: used while converting to text.
inline constexpr std::uint16_t ConversionControlWord = 0x133F;
// All exceptions masked, round toward zero: used while truncating.
inline constexpr std::uint16_t TruncationControlWord = 0x1F3F;

inline std::uint16_t GetControlWord() {
  std::uint16_t cw;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  return cw;
}

inline void SetControlWord(std::uint16_t cw) { __asm__ __volatile__("fldcw %0" : : "m"(cw)); }

inline std::uint16_t GetStatusWord() {
  std::uint16_t sw;
  __asm__ __volatile__("fnstsw %0" : "=m"(sw));
  return sw;
}

// Clears pending exception flags without raising them.
inline void ClearFpExceptions() { __asm__ __volatile__("fnclex"); }

// Makes a pending unmasked exception of the last x87 instruction fire here.
inline void FpWait() { __asm__ __volatile__("fwait" ::: "memory"); }

// Initialises the unit and loads the default control word.
inline void ResetCoprocessor() {
  __asm__ __volatile__("fninit");
  SetControlWord(DefaultControlWord);
}

// Loads a control word for the lifetime of the scope and restores the
// caller's word on every exit, also when an exception leaves the scope.
class ControlWordScope {
 public:
  explicit ControlWordScope(std::uint16_t cw) : saved_(GetControlWord()) {
    ClearFpExceptions();
    SetControlWord(cw);
  }
  ~ControlWordScope() {
    ClearFpExceptions();
    SetControlWord(saved_);
  }
  ControlWordScope(const ControlWordScope&) = delete;
  ControlWordScope& operator=(const ControlWordScope&) = delete;

 private:
  std::uint16_t saved_;
};

}  // namespace System
