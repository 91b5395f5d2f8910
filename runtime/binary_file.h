// Typed and untyped files: fixed-size records or blocks of a record size
// chosen when the file is opened. Failures go to PendingIoError (see
// io_errors.h); nothing raises.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/short_string.h"
#include "runtime/text_file.h"

namespace System {

struct BinaryFileRecord {
  std::uint32_t handle;
  std::uint32_t mode;            // ModeClosed or ModeInOut
  std::uint32_t recordSize;      // bytes, set by the open operations
  unsigned char userData[60];    // zero after assignment
  unsigned char reserved[24];    // keeps the name where the text record has it
  char name[260];                // zero-terminated; empty = standard handle
};

// Both kinds keep the name at one offset, so the name operations accept
// either.
static_assert(offsetof(BinaryFileRecord, name) == offsetof(TextFileRecord, name));
static_assert(sizeof(BinaryFileRecord) == 356);

void RecordFileAssign(BinaryFileRecord* file, ConstShortStringPtr name);
void RecordFileAssignZ(BinaryFileRecord* file, const char* name);

// Open an existing file with FileOpenMode / create or empty a file with
// mode 0x42, for records of recordSize bytes. An open file is closed
// first; a record in no mode at all gives 102.
void RecordFileOpenRead(BinaryFileRecord* file, std::uint32_t recordSize);
void RecordFileOpenWrite(BinaryFileRecord* file, std::uint32_t recordSize);

// Closes handles 3 and above; the record is closed even when that fails.
void RecordFileClose(BinaryFileRecord* file);

// One record; a short transfer gives 100 (read) or 101 (write).
void RecordFileRead(BinaryFileRecord* file, void* destination);
void RecordFileWrite(BinaryFileRecord* file, const void* source);

// count records. With a result address the number of whole records
// transferred is stored there and a short transfer is no error; without it
// a short transfer gives 100 or 101. Record size 0 transfers nothing.
void RecordFileBlockRead(BinaryFileRecord* file, void* buffer, std::uint32_t count, std::uint32_t* result);
void RecordFileBlockWrite(BinaryFileRecord* file, const void* buffer, std::uint32_t count,
                          std::uint32_t* result);

// Moves to record number (from 0).
void RecordFileSeek(BinaryFileRecord* file, std::uint32_t record);
// Current record number, number of records, at the end; 0 and false after
// a failure. A value beyond 32 bits is a failure (25), never a wrapped
// number.
std::uint32_t RecordFilePosition(BinaryFileRecord* file);
std::uint32_t RecordFileSize(BinaryFileRecord* file);
bool RecordFileAtEnd(BinaryFileRecord* file);
// Cuts the file at the current position.
void RecordFileTruncate(BinaryFileRecord* file);

}  // namespace System
