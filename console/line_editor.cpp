// The console's line editor: reading a line for StandardInput with
// Backspace, Escape and (optionally) Ctrl-Z as the end of input.
#include "console/console.h"
#include "console/console_state.h"

namespace Console {

std::int32_t ConsoleReadLine(System::TextFileRecord* f) {
  // The line and its ending (CR LF) must fit the buffer.
  const std::uint32_t size = f->bufferSize;
  const std::uint32_t limit = size >= 2 ? size - 2 : 0;
  char* line = f->buffer;
  std::uint32_t length = 0;
  unsigned char key;
  for (;;) {
    PendingScanCode = 0;
    key = ReadKeyChar();
    if (key == 0x0D) break;
    if (key == 0x1A && (EofKeyEnabled == 1 || Screen().InputEnded())) break;
    if (key == 0x08) {
      if (length) {
        --length;
        ConsoleWriteText(3, "\b \b");
      }
    } else if (key == 0x1B) {
      for (; length; --length) ConsoleWriteText(3, "\b \b");
    } else if (key >= 0x20) {
      if (length < limit) {
        line[length++] = static_cast<char>(key);
        ConsoleWriteText(1, line + length - 1);
      }
    }
  }
  if (length < size) line[length++] = static_cast<char>(key);
  if (key == 0x0D) {
    if (length < size) line[length++] = '\n';
    ConsoleWriteText(2, "\r\n");
  }
  f->bufferPosition = 0;
  f->bufferEnd = length;
  return 0;
}

}  // namespace Console
