// The console on a real terminal: the cells are drawn with ECMA-48/xterm
// sequences (one write per flush, only what changed), keys and mouse
// reports are decoded from the terminal's input. The terminal's modes are
// entered only when the program first draws or reads a key.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "runtime/platform/cell_console.h"
#include "runtime/platform/key_decoder.h"
#include "runtime/platform/terminal_output.h"

namespace System::Platform {

class TerminalConsole final : public CellConsole {
 public:
  // The process's terminal (/dev/tty, else the standard handles when they
  // are one); nullptr when there is none.
  static std::unique_ptr<TerminalConsole> Open();
  // A console on the terminal fd (kept open by the caller).
  TerminalConsole(int fd, bool ownsFd);
  ~TerminalConsole() override;

  ApiRet SetMode(const VideoModeInfo& mode) override;
  void Flush() override;
  void ReleaseDevice() override;
  void Bell() override;
  void Beep(std::uint32_t hertz, std::uint32_t ms) override;
  bool ReadKey(KeyStroke* key, bool wait) override;
  bool PeekKey(KeyStroke* key) override;
  bool InputEnded() const override { return inputEnded_; }
  void EnableMouse(bool on) override;
  bool ReadMouse(MouseReport* report) override;

  std::uint64_t BytesWritten() const { return bytesWritten_; }

 protected:
  void Scrolled(std::uint16_t top, std::uint16_t bottom, std::uint16_t lines, bool up, bool fullWidth) override;

 private:
  void Begin();
  // Takes the flags the signal handlers set; true when all must be drawn.
  bool HandleSignals();
  bool QuerySize(std::uint16_t* columns, std::uint16_t* rows) const;
  // Waits up to timeoutMs (-1 = no limit) for input, reads and decodes it.
  void Pump(int timeoutMs);
  // Moves decoded mouse reports aside; true when a key is first in line.
  bool KeyReady();
  void WriteOut(const std::string& bytes);

  int fd_;
  bool ownsFd_;
  bool entered_ = false;
  bool released_ = false;
  bool inputEnded_ = false;
  std::uint32_t pendingBells_ = 0;
  ColorRendering defaultColors_ = ColorRendering::Palette16;
  ScreenRenderer renderer_;
  KeyDecoder decoder_;
  std::deque<MouseReport> mouse_;
  std::string out_;
  std::string scrolls_;  // terminal scrolls waiting for the next flush
  std::uint64_t bytesWritten_ = 0;
};

}  // namespace System::Platform
