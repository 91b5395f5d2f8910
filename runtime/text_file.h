// Text-file records and the default driver that reaches files and the
// standard handles through the platform's file services.
#pragma once
#include <cstdint>

namespace System {

inline constexpr std::uint32_t ModeClosed = 0xA55AD7B0u;
inline constexpr std::uint32_t ModeInput = 0xA55AD7B1u;
inline constexpr std::uint32_t ModeOutput = 0xA55AD7B2u;
inline constexpr std::uint32_t ModeInOut = 0xA55AD7B3u;

struct TextFileRecord;
// Driver routine: 0 for success, else an I/O error code.
using TextDriverFunc = std::int32_t (*)(TextFileRecord* file);

struct TextFileRecord {
  std::uint32_t handle;          // OS file handle (a console driver uses -1)
  std::uint32_t mode;            // mode tag
  std::uint32_t bufferSize;      // capacity of the buffer
  std::uint32_t bufferPosition;  // next character to read / characters waiting to be written
  std::uint32_t bufferEnd;       // valid characters when reading
  char* buffer;                  // the buffer in use
  TextDriverFunc openFunc;
  TextDriverFunc transferFunc;   // reading: refill; writing: write out
  TextDriverFunc flushFunc;      // after each read or write statement; nil = none
  TextDriverFunc closeFunc;
  unsigned char userData[32];
  char name[260];                // zero-terminated; empty = standard handle
  char defaultBuffer[128];
};

// Prepares the record for a (zero-terminated) name; names longer than 259
// characters are cut.
void TextAssignZ(TextFileRecord* file, const char* name);
// Opens for reading / creates for writing; 0 or an I/O error code, which is
// also left in the thread's PendingIoError.
std::int32_t TextOpenRead(TextFileRecord* file);
std::int32_t TextOpenWrite(TextFileRecord* file);
// Writes out and closes.
std::int32_t TextClose(TextFileRecord* file);
// Writes out the buffer of an output file.
std::int32_t TextFlush(TextFileRecord* file);
// Puts characters into an output file's buffer, writing it out as it fills.
std::int32_t TextWriteChars(TextFileRecord* file, const char* chars, std::uint32_t count);

// Platform error -> stored I/O error code: 1..88 as is, 110 as 2, others
// negated.
std::int32_t IoErrorOfPlatformError(std::uint32_t rc);

extern TextFileRecord StandardInput;
extern TextFileRecord StandardOutput;

}  // namespace System
