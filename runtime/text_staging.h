// A staging block between a named disk file's text buffer and its handle.
// Text records carry a small buffer (128 bytes unless the program gives
// one), so every refill or write-out would be a system call; the stage
// reads large blocks ahead and gathers writes until it is full, the file
// is flushed or closed, or the process ends. The record's own buffer and
// its positions behave exactly as without the stage.
#pragma once
#include <cstdint>

#include "runtime/text_file.h"

namespace System {

inline constexpr std::uint32_t kTextStageSize = 16384;

struct TextStage;

// Gives the file a stage (kept in its driver data); false when there is no
// memory for one, and the file then works on its handle directly.
bool AttachTextStage(TextFileRecord* file);
// The file's stage, or nil.
TextStage* TextStageOf(const TextFileRecord* file);

// Refills the record's buffer from the stage (reading ahead as needed).
std::int32_t StagedRead(TextFileRecord* file, TextStage* stage);
// Moves the record's waiting characters into the stage; writes the stage
// out when they do not fit. 101 when the disk takes less than was written.
std::int32_t StagedWrite(TextFileRecord* file, TextStage* stage);
// Writes out what the stage has gathered.
std::int32_t DrainTextStage(TextFileRecord* file);
// Writes out what is gathered and releases the stage.
std::int32_t DetachTextStage(TextFileRecord* file);

}  // namespace System
