#include "runtime/text_staging.h"

#include <cstring>

#include "runtime/heap.h"
#include "runtime/io_errors.h"
#include "runtime/platform/files.h"
#include "runtime/platform/process.h"

namespace System {

namespace P = Platform;

// Gathered output waits in a list of the process, so that a program that
// ends without closing its files (a runtime error, Halt) loses no more
// than the characters still in the record's own buffer.
struct TextStage {
  TextStage* previous;
  TextStage* next;
  std::uint32_t handle;
  std::uint32_t process;  // a forked child does not write its parent's output
  std::uint32_t start;  // reading: next character to hand out
  std::uint32_t end;    // reading: characters read ahead; writing: gathered
  bool listed;
  char data[kTextStageSize];
};

namespace {

// Where the stage's address sits in the record's driver data (bytes 0..5
// hold the default driver's flags and terminal carry), and the flag that
// says it is there.
constexpr int kStageSlot = 8;
constexpr unsigned char kStaged = 4;

TextStage* listHead = nullptr;
bool endCallbackAdded = false;

// Writes count bytes to the handle; 101 when fewer were taken.
std::int32_t WriteAll(std::uint32_t handle, const char* data, std::uint32_t count) {
  if (count == 0) return 0;
  std::uint32_t written = 0;
  std::uint32_t rc = P::DosWrite(handle, data, count, &written);
  if (rc) return IoErrorOfPlatformError(rc);
  return written != count ? IoShortWrite : 0;
}

void WriteOutAtProcessEnd() {
  P::DosEnterCritSec();
  std::uint32_t self = P::CurrentProcessId();
  for (TextStage* s = listHead; s; s = s->next) {
    if (s->process == self) WriteAll(s->handle, s->data, s->end);
    s->end = 0;
  }
  P::DosExitCritSec();
}

void List(TextStage* s) {
  P::DosEnterCritSec();
  if (!endCallbackAdded) endCallbackAdded = P::AddProcessEndCallback(WriteOutAtProcessEnd);
  s->previous = nullptr;
  s->next = listHead;
  if (listHead) listHead->previous = s;
  listHead = s;
  s->listed = true;
  P::DosExitCritSec();
}

void Unlist(TextStage* s) {
  if (!s->listed) return;
  P::DosEnterCritSec();
  if (s->previous) s->previous->next = s->next;
  else listHead = s->next;
  if (s->next) s->next->previous = s->previous;
  s->listed = false;
  P::DosExitCritSec();
}

void StoreStage(TextFileRecord* f, TextStage* s) {
  std::memcpy(f->userData + kStageSlot, &s, sizeof s);
  if (s) f->userData[0] |= kStaged;
  else f->userData[0] &= static_cast<unsigned char>(~kStaged);
}

}  // namespace

TextStage* TextStageOf(const TextFileRecord* f) {
  if (!(f->userData[0] & kStaged)) return nullptr;
  TextStage* s;
  std::memcpy(&s, f->userData + kStageSlot, sizeof s);
  return s;
}

bool AttachTextStage(TextFileRecord* f) {
  auto* s = static_cast<TextStage*>(AllocateMemoryOrNil(sizeof(TextStage)));
  if (!s) return false;
  s->previous = s->next = nullptr;
  s->handle = f->handle;
  s->process = P::CurrentProcessId();
  s->start = s->end = 0;
  s->listed = false;
  if (f->mode != ModeInput) List(s);
  StoreStage(f, s);
  return true;
}

std::int32_t StagedRead(TextFileRecord* f, TextStage* s) {
  f->bufferPosition = 0;
  f->bufferEnd = 0;
  if (s->start == s->end) {
    std::uint32_t got = 0;
    // A buffer as large as the stage gains nothing from it.
    if (f->bufferSize >= kTextStageSize) {
      std::uint32_t rc = P::DosRead(f->handle, f->buffer, f->bufferSize, &got);
      f->bufferEnd = rc ? 0 : got;
      return IoErrorOfPlatformError(rc);
    }
    std::uint32_t rc = P::DosRead(f->handle, s->data, kTextStageSize, &got);
    if (rc) return IoErrorOfPlatformError(rc);
    s->start = 0;
    s->end = got;
  }
  std::uint32_t n = s->end - s->start;
  if (n > f->bufferSize) {
    n = f->bufferSize;
    // A refill may hand out less than a bufferful (as a pipe does); ending
    // it after the last line feed keeps lines from straddling two refills.
    const void* lf = memrchr(s->data + s->start, '\n', n);
    if (lf) n = static_cast<std::uint32_t>(static_cast<const char*>(lf) - (s->data + s->start)) + 1;
  }
  std::memcpy(f->buffer, s->data + s->start, n);
  s->start += n;
  f->bufferEnd = n;
  return 0;
}

std::int32_t StagedWrite(TextFileRecord* f, TextStage* s) {
  std::uint32_t n = f->bufferPosition < f->bufferSize ? f->bufferPosition : f->bufferSize;
  f->bufferPosition = 0;
  if (n > kTextStageSize - s->end) {
    std::int32_t rc = WriteAll(s->handle, s->data, s->end);
    s->end = 0;
    if (rc) return rc;
  }
  if (n >= kTextStageSize) return WriteAll(s->handle, f->buffer, n);
  std::memcpy(s->data + s->end, f->buffer, n);
  s->end += n;
  return 0;
}

std::int32_t DrainTextStage(TextFileRecord* f) {
  TextStage* s = TextStageOf(f);
  if (!s || !s->listed) return 0;
  std::int32_t rc = WriteAll(s->handle, s->data, s->end);
  s->end = 0;
  return rc;
}

std::int32_t DetachTextStage(TextFileRecord* f) {
  TextStage* s = TextStageOf(f);
  if (!s) return 0;
  std::int32_t rc = DrainTextStage(f);
  Unlist(s);
  StoreStage(f, nullptr);
  ReleaseMemory(s, sizeof(TextStage));
  return rc;
}

}  // namespace System
