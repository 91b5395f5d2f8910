// The console unit: a text-mode program's direct control of the screen and
// keyboard. A rectangular output window inside the screen, an attribute for
// everything written, cursor positioning, clearing and line insertion and
// deletion, immediate key reading with two-byte codes for extended keys,
// text-mode switching, delays and tones. ConsoleInit rebinds StandardInput
// and StandardOutput to the console driver, so ordinary text-file reads and
// writes go through the window and a line editor.
//
// Coordinates in the variables are 0-based screen positions; the routines
// take 1-based positions relative to the window.
#pragma once
#include <cstdint>

#include "runtime/text_file.h"

namespace Console {

// Text mode codes.
inline constexpr std::uint16_t ModeBw40 = 0;
inline constexpr std::uint16_t ModeColor40 = 1;
inline constexpr std::uint16_t ModeBw80 = 2;
inline constexpr std::uint16_t ModeColor80 = 3;
inline constexpr std::uint16_t ModeMono = 7;
inline constexpr std::uint16_t ModeFont8x8 = 0x100;  // more than 25 rows

// Byte 0: left column, byte 1: top row of the window (0-based).
extern std::uint32_t WindowTopLeft;
// Byte 0: right column, byte 1: bottom row (0-based, inclusive).
extern std::uint32_t WindowBottomRight;
// Attribute of written characters and cleared cells: bits 0-3 foreground,
// 4-6 background, 7 blink.
extern std::uint8_t TextAttribute;
// Code of the current text mode.
extern std::uint32_t ScreenModeCode;
// 0: Ctrl-C and Ctrl-Break are ignored.
extern std::uint8_t BreakEnabled;
// 1: Ctrl-Z ends a console input line.
extern std::uint8_t EofKeyEnabled;
// Scan codes that a 0xE0 character announces as extended keys (the grey
// keys of extended keyboards); bit n of byte n div 8.
extern const std::uint8_t ExtendedScanTable[32];
// Two exported bytes the unit never reads (start values 0 and 1).
extern std::uint8_t ConsoleReservedByte0;
extern std::uint8_t ConsoleReservedByte1;

// Unit initialisation: mode, attribute from the cell under the cursor,
// whole-screen window, the standard files on the console driver, the delay
// calibration and the break filter.
void ConsoleInit();
// Binds a text-file record to the console driver.
void ConsoleAssign(System::TextFileRecord* file);
// The driver's routines: the line editor (input) and the output of a
// record's waiting characters.
std::int32_t ConsoleReadLine(System::TextFileRecord* file);
// Writes count characters at the cursor inside the window (line feed,
// carriage return, backspace and bell are acted on; the window scrolls).
void ConsoleWriteText(std::uint32_t count, const char* chars);

bool KeyAvailable();
// The next key's character; 0 announces an extended key whose scan code
// the next call returns.
std::uint8_t ReadKeyChar();

void SetTextMode(std::uint16_t mode);
void SetWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);
void MoveCursor(std::uint8_t x, std::uint8_t y);
std::uint8_t CursorColumn();
std::uint8_t CursorRow();
void ClearWindow();
void ClearToLineEnd();
void InsertLine();
void DeleteLine();

void SetForeground(std::uint8_t color);
void SetBackground(std::uint8_t color);
void DimText();
void BrightText();
void NormalText();

void WaitMilliseconds(std::uint32_t ms);
void Tone(std::uint32_t hertz, std::uint32_t ms);

}  // namespace Console
