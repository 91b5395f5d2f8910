// Text files: the record every text file variable is, the driver interface
// through which it reaches a device, and the primitives compiled code calls
// for each item of a read or write statement.
//
// No primitive raises an error: failures are left in the calling thread's
// PendingIoError (see io_errors.h), and while it is set the read and write
// primitives do nothing, so the first error of a statement stays.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/io_errors.h"
#include "runtime/short_string.h"

namespace System {

// Mode tags, the second word of every file record. Any other value means
// the record was never assigned.
inline constexpr std::uint32_t ModeClosed = 0xA55AD7B0u;
inline constexpr std::uint32_t ModeInput = 0xA55AD7B1u;
inline constexpr std::uint32_t ModeOutput = 0xA55AD7B2u;
inline constexpr std::uint32_t ModeInOut = 0xA55AD7B3u;

inline constexpr char kCtrlZ = 0x1A;

struct TextFileRecord;
// Driver routine: 0 for success, else an I/O error code.
using TextDriverFunc = std::int32_t (*)(TextFileRecord* file);

struct TextFileRecord {
  std::uint32_t handle;          // OS file handle (a console driver uses -1)
  std::uint32_t mode;            // mode tag
  std::uint32_t bufferSize;      // capacity of the buffer (128 after assignment)
  std::uint32_t bufferPosition;  // next character to read / characters waiting to be written
  std::uint32_t bufferEnd;       // valid characters when reading
  char* buffer;                  // the buffer in use
  TextDriverFunc openFunc;       // called by the open operations
  TextDriverFunc transferFunc;   // reading: refill; writing: write out
  TextDriverFunc flushFunc;      // after each read or write statement; nil = none
  TextDriverFunc closeFunc;      // called by the close operation
  unsigned char userData[32];    // zero after assignment; free for drivers
  char name[260];                // zero-terminated; empty = standard handle
  char defaultBuffer[128];
};

// The binary contract: the fields of the record in their order, addresses
// 8 bytes wide.
static_assert(offsetof(TextFileRecord, buffer) == 24);
static_assert(offsetof(TextFileRecord, userData) == 64);
static_assert(offsetof(TextFileRecord, name) == 96);
static_assert(offsetof(TextFileRecord, defaultBuffer) == 356);
static_assert(sizeof(TextFileRecord) == 488);

// Prepares the record: closed, the own 128-byte buffer, the default
// driver's open routine, no other routines, user data zero, the name (a
// short string's characters up to its length or a 0 character, a
// zero-terminated name up to its 0; at most 259 characters either way).
void TextAssign(TextFileRecord* file, ConstShortStringPtr name);
void TextAssignZ(TextFileRecord* file, const char* name);

// Uses another buffer; characters in the old one are dropped. A nil buffer
// or size 0 selects the record's own 128-byte buffer.
void TextSetBuffer(TextFileRecord* file, void* buffer, std::uint32_t size);

// Open for reading, create (or empty) for writing, open for writing at the
// end. An open file is closed first; a record in no mode at all gives 102.
// They return the I/O error code of the open (0 on success), which is also
// left in PendingIoError.
std::int32_t TextOpenRead(TextFileRecord* file);
std::int32_t TextOpenWrite(TextFileRecord* file);
std::int32_t TextOpenAppend(TextFileRecord* file);

// Writes out an output file's buffer, then closes; the record is closed
// even when that fails. 103 for a file that is not open.
std::int32_t TextClose(TextFileRecord* file);
// Writes out the buffer of an output file; nothing for an input file.
std::int32_t TextFlush(TextFileRecord* file);

// Read items. A line ends at a carriage return or at a line feed (so files
// with either convention read alike); Ctrl-Z marks the end of the data.
char TextReadChar(TextFileRecord* file);
void TextReadShort(TextFileRecord* file, ShortStringPtr destination, std::int32_t maximum);
// destination holds maximum + 1 bytes.
void TextReadZ(TextFileRecord* file, char* destination, std::int32_t maximum);
std::int32_t TextReadInteger(TextFileRecord* file);
long double TextReadReal(TextFileRecord* file);
void TextReadEnd(TextFileRecord* file);
// Skips past the next line end (CR LF, CR or LF).
void TextReadLineEnd(TextFileRecord* file);

// Write items, right-justified in width (texts are never cut).
void TextWriteChar(TextFileRecord* file, char c, std::int32_t width);
void TextWriteShort(TextFileRecord* file, ConstShortStringPtr text, std::int32_t width);
void TextWriteZ(TextFileRecord* file, const char* text, std::int32_t width);
void TextWriteBoolean(TextFileRecord* file, std::uint8_t value, std::int32_t width);
void TextWriteInteger(TextFileRecord* file, std::int32_t value, std::int32_t width);
// decimals < 0: scientific notation with max(width - 8, 2) digits.
void TextWriteReal(TextFileRecord* file, long double value, std::int32_t width, std::int32_t decimals);
void TextWriteEnd(TextFileRecord* file);
// Writes CR LF and ends the statement.
void TextWriteLineEnd(TextFileRecord* file);

// End tests; true after an error and for a file not open for input.
bool TextAtEnd(TextFileRecord* file);
bool TextAtLineEnd(TextFileRecord* file);
bool TextSkipToEnd(TextFileRecord* file);
bool TextSkipToLineEnd(TextFileRecord* file);

// Writes count characters as one write statement (the items, then the
// statement end). 0 or the I/O error code.
std::int32_t TextWriteChars(TextFileRecord* file, const char* chars, std::uint32_t count);

extern TextFileRecord StandardInput;
extern TextFileRecord StandardOutput;

}  // namespace System
