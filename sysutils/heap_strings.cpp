/*
 * Keeps short strings in heap blocks of exactly length + 1 bytes. The empty string is never
 * allocated: NewHeapString returns EmptyStringRef for it, and DisposeHeapString skips length 0.
 * The release size is recomputed from the length byte, so a heap string's length byte must not
 * change after it is allocated. AssignHeapString builds the new copy before releasing the old one.
 */
#include "sysutils/heap_strings.h"

#include <cstring>

#include "runtime/exports.h"
#include "runtime/heap.h"

namespace SysUtils {

System::ShortString<255> EmptyString;
unsigned char* EmptyStringRef = EmptyString.Raw();

unsigned char* NewHeapString(System::ConstShortStringPtr text) {
  // A nil text counts as empty.
  const std::uint32_t length = text ? text[0] : 0;
  if (length == 0) return EmptyStringRef;
  auto* block = static_cast<unsigned char*>(System::AllocateMemory(length + 1));
  std::memcpy(block, text, length + 1);
  return block;
}

unsigned char* NewHeapString(std::string_view text) {
  if (text.empty()) return EmptyStringRef;
  const System::ShortString<255> copy(text);
  return NewHeapString(copy.Raw());
}

void DisposeHeapString(unsigned char* text) {
  if (!text || text[0] == 0) return;
  // The block size comes from the length byte, matching the length + 1 bytes allocated.
  System::ReleaseMemory(text, static_cast<std::uint32_t>(text[0]) + 1);
}

void AssignHeapString(unsigned char** variable, System::ConstShortStringPtr text) {
  unsigned char* old = *variable;
  *variable = NewHeapString(text);
  // The release comes after the copy, so text may be *variable's own string.
  DisposeHeapString(old);
}

void AssignHeapString(unsigned char** variable, std::string_view text) {
  System::ShortString<255> copy;
  // An empty view leaves the copy empty, and the variable gets EmptyStringRef.
  if (!text.empty()) copy.Assign(text);
  AssignHeapString(variable, copy.Raw());
}

TAVRIL_EXPORT(1662, "EmptyString", Variable, &EmptyString);
TAVRIL_EXPORT(1880, "EmptyString", Variable, &EmptyString);
TAVRIL_EXPORT(1825, "EmptyStringRef", Variable, &EmptyStringRef);

}  // namespace SysUtils
