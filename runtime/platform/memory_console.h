// The in-memory console: a cell array of any size, a scripted queue of key
// strokes and mouse reports, and a log of bells and tones. Time comes from
// the layer's clock source, so a test with a FakeClock controls it: a tone
// advances the clock by its duration.
#pragma once
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "runtime/platform/cell_console.h"

namespace System::Platform {

class MemoryConsole final : public CellConsole {
 public:
  explicit MemoryConsole(std::uint16_t columns = 80, std::uint16_t rows = 25) : CellConsole(columns, rows) {}

  // --- script ---
  void PushKey(std::uint8_t character, std::uint8_t scanCode, std::uint8_t shiftState = 0);
  void PushKey(const KeyStroke& key) { keys_.push_back(key); }
  // Each character of a text as a key with its US-layout scan code.
  void PushText(const char* text);
  void PushMouse(const MouseReport& report) { mouse_.push_back(report); }
  std::size_t PendingKeys() const { return keys_.size(); }
  // Makes the mode a graphics mode (to test code that must leave one).
  void SetModeType(std::uint8_t type) { mode_.type = type; }

  // --- log ---
  const std::vector<std::pair<std::uint32_t, std::uint32_t>>& Tones() const { return tones_; }
  std::uint32_t Bells() const { return bells_; }
  std::uint32_t Flushes() const { return flushes_; }

  void Flush() override { ++flushes_; }
  void Bell() override { ++bells_; }
  void Beep(std::uint32_t hertz, std::uint32_t ms) override;
  // A wait with an empty script does not block: the script has ended.
  bool ReadKey(KeyStroke* key, bool wait) override;
  bool PeekKey(KeyStroke* key) override;
  bool InputEnded() const override { return keys_.empty(); }
  bool ReadMouse(MouseReport* report) override;

 private:
  std::deque<KeyStroke> keys_;
  std::deque<MouseReport> mouse_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> tones_;
  std::uint32_t bells_ = 0;
  std::uint32_t flushes_ = 0;
};

}  // namespace System::Platform
