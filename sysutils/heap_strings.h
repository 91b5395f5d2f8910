// Heap short strings: a short string copied into a heap block of exactly
// length + 1 bytes. The empty string is never allocated: every empty heap
// short string is the address of the shared EmptyString, so releasing one
// releases nothing.
#pragma once
#include <string_view>

#include "runtime/short_string.h"

namespace SysUtils {

// The shared empty short string and the variable that holds its address.
extern System::ShortString<255> EmptyString;
extern unsigned char* EmptyStringRef;

// A heap copy of `text` (the value of EmptyStringRef when it is empty).
unsigned char* NewHeapString(System::ConstShortStringPtr text);
// The same for characters (cut to 255).
unsigned char* NewHeapString(std::string_view text);

// Releases a heap short string; nil and empty strings are left alone.
void DisposeHeapString(unsigned char* text);

// Replaces the heap short string in `variable` with a copy of `text`. The
// new copy exists before the old one is released, so `text` may be the
// variable's own string.
void AssignHeapString(unsigned char** variable, System::ConstShortStringPtr text);
void AssignHeapString(unsigned char** variable, std::string_view text);

}  // namespace SysUtils
