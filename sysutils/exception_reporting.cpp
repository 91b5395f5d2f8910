/*
 * Reports an exception that no handler caught. ReportException lets only one report run at a time.
 * It gathers the module name, the class name and, for Exception descendants, the message, then
 * composes the text. A text-mode program shows the text in a full-screen pop-up, falling back to
 * standard output when pop-ups are off or unavailable. Other programs show it in a message box
 * through the bound window functions. ReportAndHalt reports anything except an EAbort and then
 * halts with exit code 1.
 */
#include "sysutils/exception_reporting.h"

#include <atomic>
#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/exports.h"
#include "runtime/platform/files.h"
#include "runtime/platform/popup_screen.h"
#include "runtime/platform/time.h"
#include "runtime/program.h"
#include "runtime/termination.h"
#include "sysutils/exception_report_text.h"
#include "sysutils/exceptions.h"
#include "sysutils/presentation_services.h"
#include "sysutils/string_resources.h"

namespace SysUtils {

namespace P = System::Platform;

// When nonzero, a text-mode program may show the report in a pop-up; zero sends it straight to
// standard output.
std::uint8_t ReportInPopup = 1;

namespace {

// Set while a report is shown; a report asked for meanwhile is skipped.
std::atomic<bool> reportInProgress{false};

constexpr unsigned char kPopUpAttribute = 0x4F;  // bright white on red
constexpr std::uint16_t kPopUpTextRow = 12;
constexpr std::size_t kPopUpAttributeCells = 2000;
constexpr std::uint32_t kPopUpNoKeyWaitMs = 5000;
constexpr std::uint32_t kMessageBoxStyle = 0x4040;  // OK button, error icon, movable

// Writes one character the way a teletype does: at the cursor, which moves
// on and wraps; at the end of the screen the screen scrolls.
class PopUpWriter {
 public:
  // The writer starts at the screen's current cursor, so the cursor must be placed before the
  // writer is constructed.
  explicit PopUpWriter(P::CellConsole& screen) : screen_(screen) { screen_.GetCursor(&column_, &row_); }

  void Put(unsigned char c) {
    if (c == '\r') {
      column_ = 0;
    } else if (c == '\n') {
      NextRow();
    } else {
      // Control characters other than CR and LF, and DEL, are drawn as '?'.
      if (c < 0x20 || c == 0x7F) c = '?';
      const char ch = static_cast<char>(c);
      screen_.WriteChars(column_, row_, &ch, 1, kPopUpAttribute);
      // Writing past the last column wraps to column 0 of the next row.
      if (++column_ >= screen_.Columns()) {
        column_ = 0;
        NextRow();
      }
    }
    screen_.SetCursor(column_, row_);
  }

 private:
  void NextRow() {
    // On the last row the row stays where it is, and the whole screen scrolls up one line, filled
    // with blanks in the pop-up colours.
    if (row_ + 1u < screen_.Rows()) {
      ++row_;
      return;
    }
    screen_.ScrollUp(0, 0, static_cast<std::uint16_t>(screen_.Columns() - 1),
                     static_cast<std::uint16_t>(screen_.Rows() - 1), 1, P::MakeCell(' ', kPopUpAttribute));
  }

  P::CellConsole& screen_;
  std::uint16_t column_ = 0;
  std::uint16_t row_ = 0;
};

bool ShowInPopUp(const char* text, std::uint32_t length) {
  P::CellConsole* screen = P::VioPopUp();
  if (!screen) return false;
  DrawReportPopUp(*screen, text, length);
  P::KeyStroke key;
  // When no key can be read, the pop-up stays up for 5 seconds and then closes.
  if (!screen->ReadKey(&key, true)) P::DosSleep(kPopUpNoKeyWaitMs);
  P::VioEndPopUp();
  return true;
}

void WriteToStandardOutput(const char* text, std::uint32_t length) {
  std::uint32_t written = 0;
  // Handle 1 is standard output; the outcome of the write is not checked.
  P::DosWrite(1, text, length, &written);
}

void ShowInMessageBox(const char* text) {
  char title[kReportTextSize];
  std::int32_t n = LoadStringFromModule(0, 0, kResApplicationError, static_cast<std::int32_t>(sizeof title), title);
  // A failed or overlong load gives an empty title.
  if (n < 0 || n >= static_cast<std::int32_t>(sizeof title)) n = 0;
  title[n] = '\0';
  std::uintptr_t anchor = 0;
  // Each window function is called only if it is bound; an unbound initialize leaves the anchor at
  // 0 for the queue creation.
  if (P::WinInitializeFunc initialize = BoundWinInitialize) anchor = initialize(0);
  if (P::WinCreateMsgQueueFunc createQueue = BoundWinCreateMsgQueue) createQueue(anchor, 0);
  if (P::WinMessageBoxFunc messageBox = BoundWinMessageBox) messageBox(1, 1, text, title, 0, kMessageBoxStyle);
}

struct ReportFlagGuard {
  // The guard is created after the flag has been claimed, so only the report that set the flag
  // clears it, on every way out of ReportException.
  ~ReportFlagGuard() { reportInProgress = false; }
};

}  // namespace

void DrawReportPopUp(P::CellConsole& screen, const char* text, std::uint32_t length) {
  // Scrolls by 0xFFFF lines with blank report-coloured cells to clear the screen before the text
  // is written.
  screen.ScrollUp(0, 0, 127, 127, 0xFFFF, P::MakeCell(' ', kPopUpAttribute));
  // The text starts on row 12 when the screen has that many rows, and on the top row otherwise.
  screen.SetCursor(0, kPopUpTextRow < screen.Rows() ? kPopUpTextRow : 0);
  PopUpWriter writer(screen);
  for (std::uint32_t i = 0; i < length; ++i) writer.Put(static_cast<unsigned char>(text[i]));
  // The attribute of the first cells, whatever the text did to them.
  std::vector<P::Cell> cells(std::min<std::size_t>(kPopUpAttributeCells, screen.Cells().size()));
  screen.ReadCells(0, 0, cells.data(), cells.size());
  for (P::Cell& c : cells) c = P::MakeCell(P::CellChar(c), kPopUpAttribute);
  screen.WriteCells(0, 0, cells.data(), cells.size());
  screen.Flush();
}

void ReportException(System::TObject* object, const void* address) {
  // The exchange returns the previous value. A report requested while another is running,
  // recursively or from another thread, therefore returns at once with no output.
  if (reportInProgress.exchange(true)) return;
  ReportFlagGuard clearAtEnd;

  const System::ShortString<63> module = ReportModuleName();
  char moduleName[64];
  // The module name has at most 63 characters, so it fits the 64-byte buffer together with its
  // zero.
  std::memcpy(moduleName, module.Chars(), module.Length());
  moduleName[module.Length()] = '\0';

  System::ShortString<255> className;
  System::ShortString<255> message;
  if (object) {
    className = object->GetClassName();
    // Only Exception descendants carry a message; any other object is reported with an empty one.
    if (object->IsInstanceOf(&Exception::ClassRecord)) message = static_cast<Exception*>(object)->ReadMessage();
  }
  char text[kReportTextSize];
  const std::uint32_t length = ComposeReportText(className.Raw(), moduleName, address, message.Raw(), text);

  if (System::TextModeProgram != 0) {
    if (ReportInPopup == 0 || !ShowInPopUp(text, length)) WriteToStandardOutput(text, length);
  } else {
    ShowInMessageBox(text);
  }
}

void ReportAndHalt(System::TObject* object, const void* address) {
  // An EAbort halts silently, while a nil object is still reported, with an empty class name.
  if (!(object && object->IsInstanceOf(&EAbort::ClassRecord))) ReportException(object, address);
  System::HaltProgram(1);
}

TAVRIL_EXPORT(1786, "ReportException", Routine, &ReportException);
TAVRIL_EXPORT(1793, "ReportInPopup", Variable, &ReportInPopup);

}  // namespace SysUtils
