// The class record: the read-only description of a class that every
// instance refers to, and the layouts of its three lookup tables.
//
// The header keeps the classic field order (type info, field table, method
// table, dynamic table, class name, instance size, parent, then the four
// virtual operations of TObject); fields that hold an address are 8 bytes
// wide. The class's own virtual slots (the ones a property accessor can name)
// follow as a separate table of the slots the class introduces or
// overrides; a lookup continues in the ancestors, which is the same as every
// class carrying a copy of its parent's slots.
//
// Table layouts (packed, little-endian, addresses 8 bytes):
//   dynamic table: count n (4), n signed 32-bit indices, n code addresses
//   method table:  count n (2, at least 1), n entries of
//                  code address (8) + name (short string)
//   field table:   count n (2, at least 1), address of the field-class
//                  table (8), n entries of offset (4) + reserved (2) + name
//   field-class table: count (2), then that many class references (8 each)
// An empty table is a nil field, never a count of 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/short_string.h"

namespace System {

class TObject;
struct TClassRecord;
struct TTypeInfo;

// A class reference.
using TClass = const TClassRecord*;
using PTypeInfo = const TTypeInfo*;

// The four virtual operations every class record carries, in header order.
using UnhandledMessageSlot = void (*)(TObject* self, void* message);
using AllocateInstanceSlot = TObject* (*)(TClass cls);
using ReleaseInstanceSlot = void (*)(TObject* self);
using DestroySlot = void (*)(TObject* self, std::uint32_t freeFlag);

// Builds the C++ zero state of an instance in zero-filled memory of
// instance-size bytes (nil for a class that cannot be instantiated).
using InitializeInstanceFunc = TObject* (*)(void* memory);

// A method pointer: code address and the object it is called for.
struct TMethod {
  const void* Code;
  TObject* Data;
};

// The value an accessor method reads or writes. A read thunk fills the
// member that fits the method's result and sets `written` to its kind; a
// write thunk takes the member that fits the method's parameter.
struct AccessorValue {
  enum Kind : std::uint8_t { kNone, kOrdinal, kReal, kText, kMethod };
  Kind written = kNone;
  std::int64_t ordinal = 0;  // integers, characters, enumerations, sets, booleans, objects
  long double real = 0;      // floating-point values
  TMethod method{};
  ShortString<255> text;
};

// Every property accessor that is code (a method, static or virtual) is
// called through a thunk of this one shape: the index is passed when the
// property has one (0 otherwise); `value` is an AccessorValue.
using AccessorThunk = void (*)(TObject* self, std::int32_t index, AccessorValue* value);

// One virtual slot a class introduces or overrides, usable as a property
// accessor (slot number s lies at byte offset 8 * s from slot 0).
struct VirtualSlotEntry {
  std::int32_t slot;
  AccessorThunk code;
};
struct VirtualSlotTable {
  std::uint32_t count;
  const VirtualSlotEntry* entries;
};

struct TClassRecord {
  // ---- the header, in its fixed order
  PTypeInfo typeInfo;                    // nil when the class has none
  const std::uint8_t* fieldTable;        // published fields, or nil
  const std::uint8_t* methodTable;       // published methods, or nil
  const std::uint8_t* dynamicTable;      // dynamic methods and message handlers, or nil
  ConstShortStringPtr className;         // short string
  std::uint32_t instanceSize;            // bytes of one instance
  TClass parent;                         // nil only for TObject
  UnhandledMessageSlot unhandledMessage;
  AllocateInstanceSlot allocateInstance;
  ReleaseInstanceSlot releaseInstance;
  DestroySlot destroy;
  // ---- what the C++ side adds after the header
  InitializeInstanceFunc initializeInstance;
  const VirtualSlotTable* virtualSlots;  // or nil
  void (*buildTables)();                 // fills the type-info record and tables once
  // Alignment the C++ class needs. Above the heap's 8 bytes (e.g. a member
  // of type long double), an instance sits inside a larger block at an
  // aligned address, with the distance to the block's start stored in the
  // 8 bytes before the instance.
  std::uint32_t instanceAlignment;
};

// The header's binary layout: eleven fields, 8 bytes each (the instance
// size keeps its 4 bytes and is padded).
static_assert(offsetof(TClassRecord, typeInfo) == 0 && offsetof(TClassRecord, fieldTable) == 8 &&
              offsetof(TClassRecord, methodTable) == 16 && offsetof(TClassRecord, dynamicTable) == 24 &&
              offsetof(TClassRecord, className) == 32 && offsetof(TClassRecord, instanceSize) == 40 &&
              offsetof(TClassRecord, parent) == 48 && offsetof(TClassRecord, unhandledMessage) == 56 &&
              offsetof(TClassRecord, allocateInstance) == 64 && offsetof(TClassRecord, releaseInstance) == 72 &&
              offsetof(TClassRecord, destroy) == 80);

// ---- reading the packed tables

inline std::uint16_t ReadU16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline std::int32_t ReadI32(const std::uint8_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline std::uint32_t ReadU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline std::uint64_t ReadU64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline const void* ReadAddress(const std::uint8_t* p) {
  const void* v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Table geometry.
inline constexpr std::uint32_t kAddressSize = 8;
inline constexpr std::uint32_t kMethodEntryFixed = kAddressSize;    // code, then the name
inline constexpr std::uint32_t kFieldEntryFixed = 4 + 2;            // offset, reserved, then the name
inline constexpr std::uint32_t kFieldTableHeader = 2 + kAddressSize;  // count, field-class table
inline constexpr std::uint32_t kSlotSize = 8;                       // byte distance between virtual slots

// The name comparison of class, method and field names: equal lengths, then
// every character pair equal once bit 5 is cleared in both, compared from
// the last character to the first.
bool SameNameIgnoringCase(ConstShortStringPtr a, ConstShortStringPtr b);

}  // namespace System
