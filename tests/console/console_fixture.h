// Every console test runs on an 80x25 colour memory console with a fake
// clock, after ConsoleInit.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/console_state.h"
#include "runtime/platform/memory_console.h"
#include "runtime/platform/time.h"

namespace ConsoleTest {

namespace P = System::Platform;

class ConsoleFixture : public testing::Test {
 protected:
  void SetUp() override {
    P::SetClockSource(&clock);
    P::SetActiveConsole(&screen);
    Console::BreakEnabled = 1;
    Console::EofKeyEnabled = 0;
    Console::PendingScanCode = 0;
    Console::ConsoleInit();
  }
  void TearDown() override {
    P::SetActiveConsole(nullptr);
    P::SetClockSource(nullptr);
  }

  std::string Row(int row, int from = 0, int count = 80) const {
    std::string s;
    for (int c = from; c < from + count; ++c) s += static_cast<char>(P::CellChar(screen.At(c, row)));
    return s;
  }
  unsigned Attr(int column, int row) const { return P::CellAttribute(screen.At(column, row)); }
  void Cursor(int* column, int* row) const {
    std::uint16_t c, r;
    screen.GetCursor(&c, &r);
    *column = c;
    *row = r;
  }
  // Fills the screen with a different letter on each row, attribute 0x07.
  void FillScreen() {
    for (int r = 0; r < 25; ++r) {
      std::string line(80, static_cast<char>('A' + r));
      screen.WriteChars(0, r, line.data(), 80, 0x07);
    }
  }
  void Write(const std::string& s) { Console::ConsoleWriteText(static_cast<std::uint32_t>(s.size()), s.data()); }

  P::FakeClock clock;
  P::MemoryConsole screen{80, 25};
};

}  // namespace ConsoleTest
