// Turns the bytes a terminal sends into PC key strokes (character, scan
// code, shift state) and mouse reports. The input is outside input: a
// sequence is at most kMaxSequence bytes, unknown or malformed sequences
// are dropped, invalid UTF-8 is dropped, and the queue of decoded events is
// bounded (events beyond it are lost, like keys typed into a full keyboard
// buffer).
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/platform/cell_console.h"

namespace System::Platform {

// US-layout scan code of a printable ASCII character (0 for others), and
// whether it needs Shift.
std::uint8_t ScanCodeOfChar(unsigned char c, bool* shifted);

struct InputEvent {
  enum class Kind : std::uint8_t { Key, Mouse } kind = Kind::Key;
  KeyStroke key;
  MouseReport mouse;
};

class KeyDecoder {
 public:
  static constexpr std::size_t kMaxSequence = 32;
  static constexpr std::size_t kQueueSize = 128;
  // A lone Esc (or an Alt+[ / Alt+O that looks like the start of a
  // sequence) is decided when no further byte came within this time.
  static constexpr std::uint32_t kEscapeTimeoutMs = 40;

  // Adds bytes read at time nowMs (milliseconds counter).
  void Feed(const unsigned char* bytes, std::size_t n, std::uint32_t nowMs);
  // Decides an incomplete sequence once its time is up.
  void Expire(std::uint32_t nowMs);
  // Milliseconds until Expire would decide something; -1 when nothing waits.
  int MsUntilExpiry(std::uint32_t nowMs) const;

  bool HasEvent() const { return count_ != 0; }
  bool Next(InputEvent* event);
  const InputEvent* Peek() const { return count_ ? &queue_[head_] : nullptr; }
  // Drops the first queued event.
  void Pop();
  std::size_t Waiting() const { return length_; }

 private:
  // Decodes from the start of the pending bytes; returns the number of
  // bytes used, 0 when the bytes so far are an incomplete prefix.
  std::size_t DecodeOne(bool final);
  std::size_t DecodeEscape(bool final);
  std::size_t DecodeCsi(bool final);
  std::size_t DecodeSs3(bool final);
  void PushKey(std::uint8_t character, std::uint8_t scan, std::uint8_t shift);
  void PushMouse(std::uint16_t buttons, std::uint32_t x, std::uint32_t y);
  void Run(bool final);

  unsigned char bytes_[kMaxSequence] = {};
  std::size_t length_ = 0;
  std::uint32_t lastByteTime_ = 0;
  std::uint32_t now_ = 0;
  InputEvent queue_[kQueueSize];
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  std::uint16_t mouseButtons_ = 0;
};

}  // namespace System::Platform
