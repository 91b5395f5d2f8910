// The console text driver: the four routines of a text-file record, and
// the output of text inside the window in runs of printable characters.
#include "console/console.h"
#include "console/console_state.h"
#include "runtime/exports.h"

namespace Console {

namespace {

std::int32_t DoNothing(System::TextFileRecord*) { return 0; }

std::int32_t WriteWaiting(System::TextFileRecord* f) {
  ConsoleWriteText(f->bufferPosition, f->buffer);
  f->bufferPosition = 0;
  return 0;
}

std::int32_t Open(System::TextFileRecord* f) {
  f->closeFunc = DoNothing;
  if (f->mode == System::ModeInput) {
    f->transferFunc = ConsoleReadLine;
    f->flushFunc = DoNothing;
  } else {
    // Every write statement appears at once.
    f->mode = System::ModeOutput;
    f->transferFunc = WriteWaiting;
    f->flushFunc = WriteWaiting;
  }
  return 0;
}

}  // namespace

void ConsoleAssign(System::TextFileRecord* f) {
  f->handle = 0xFFFFFFFFu;
  f->mode = System::ModeClosed;
  f->bufferSize = sizeof f->defaultBuffer;
  f->buffer = f->defaultBuffer;
  f->openFunc = Open;
  f->name[0] = '\0';
}

void ConsoleWriteText(std::uint32_t count, const char* chars) {
  System::Platform::CellConsole& screen = Screen();
  const unsigned left = WindowLeft(), right = WindowRight(), bottom = WindowBottom();
  std::uint16_t c16, r16;
  screen.GetCursor(&c16, &r16);
  unsigned column = c16, row = r16;
  // The run of printable characters waiting to be written with one call.
  std::uint32_t runStart = 0, runLength = 0;
  unsigned runColumn = column, runRow = row;
  auto writeRun = [&] {
    if (runLength) {
      screen.WriteChars(static_cast<std::uint16_t>(runColumn), static_cast<std::uint16_t>(runRow), chars + runStart,
                        runLength, TextAttribute);
    }
    runLength = 0;
  };
  auto scrollWindow = [&] {
    screen.ScrollUp(static_cast<std::uint16_t>(left), WindowTop(), static_cast<std::uint16_t>(right),
                    static_cast<std::uint16_t>(bottom), 1, BlankCell());
  };
  // The next row; on (or below) the bottom row the window scrolls instead.
  auto nextRow = [&] {
    if (row >= bottom) {
      scrollWindow();
      row = bottom;
    } else {
      ++row;
    }
  };
  for (std::uint32_t i = 0; i < count; ++i) {
    switch (static_cast<unsigned char>(chars[i])) {
      case 0x0A:
        writeRun();
        nextRow();
        break;
      case 0x0D:
        writeRun();
        column = left;
        break;
      case 0x08:
        writeRun();
        if (column > left) --column;
        break;
      case 0x07:
        writeRun();
        screen.Bell();
        break;
      default:
        if (runLength == 0) {
          runStart = i;
          runColumn = column;
          runRow = row;
        }
        ++runLength;
        if (++column > right) {
          writeRun();
          column = left;
          nextRow();
        }
        break;
    }
  }
  writeRun();
  screen.SetCursor(static_cast<std::uint16_t>(column), static_cast<std::uint16_t>(row));
  screen.Flush();
}

TAVRIL_EXPORT(2038, "ConsoleAssign", Routine, &ConsoleAssign);

}  // namespace Console
