// Type-info and property records: packed byte records (no alignment, 8-byte
// addresses, little-endian) that describe published types.
//
// Type-info record: kind (1), name (short string), then type data by kind:
//   tkInteger, tkChar   ordinal type (1), minimum (4), maximum (4)
//   tkEnumeration       ordinal type (1), minimum (4), maximum (4), base
//                       type (8); a base enumeration then holds the names of
//                       the values 0 to maximum as short strings
//   tkFloat             float type (1)
//   tkString            maximum length (1)
//   tkSet               ordinal type (1), element type (8)
//   tkClass             class (8), parent type info (8), property count
//                       (2, signed, inherited ones included), unit name
//                       (short string), own property table: count (2),
//                       then the property records back to back
//   tkMethod            method kind (1), parameter count (1), per parameter
//                       flags (1), name, type name (short strings); for a
//                       function the result type's name follows
//
// Property record (43 + name length bytes): property type (8), read (8),
// write (8) and stored (8) accessors, index (4, 0x80000000 = none), default
// (4, 0x80000000 = none), name index (2), name (short string).
//
// Accessor words (8 bytes): high byte 0xFF = field, bits 0-23 its offset in
// the instance; high byte 0xFE = virtual slot, bits 0-15 (signed) the byte
// offset of the slot from slot 0; otherwise the address of an AccessorThunk.
// A stored accessor of 0 to 255 is a constant (0 never, 1 always stored).
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/class_record.h"

namespace System {

enum TTypeKind : std::uint8_t {
  tkUnknown = 0,
  tkInteger = 1,
  tkChar = 2,
  tkEnumeration = 3,
  tkFloat = 4,
  tkString = 5,
  tkSet = 6,
  tkClass = 7,
  tkMethod = 8,
};

// A set of kinds, two bytes: bit k for kind k.
using TTypeKinds = std::uint16_t;
inline constexpr TTypeKinds KindBit(TTypeKind k) { return static_cast<TTypeKinds>(1u << k); }

enum TOrdType : std::uint8_t { otSByte = 0, otUByte = 1, otSWord = 2, otUWord = 3, otSLong = 4 };
enum TFloatType : std::uint8_t { ftSingle = 0, ftDouble = 1, ftExtended = 2, ftComp = 3, ftCurr = 4 };
enum TMethodKind : std::uint8_t { mkProcedure = 0, mkFunction = 1 };

// Parameter flags of method types.
enum : std::uint8_t { kParamVar = 1, kParamConst = 2 };

// The start of every type-info record; the name's characters and the type
// data follow.
struct TTypeInfo {
  TTypeKind Kind;
  std::uint8_t NameLength;
  const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
  ConstShortStringPtr Name() const { return Bytes() + 1; }
  // Start of the type data: after the kind and the name.
  const std::uint8_t* Data() const { return Bytes() + 2 + NameLength; }
};

// The start of a property record (the fields are read with ReadU64 etc.).
struct TPropInfo {
  std::uint8_t firstByte;
  const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
};
using PPropInfo = const TPropInfo*;

// Offsets inside a property record.
enum : std::uint32_t {
  kPropType = 0,
  kPropRead = 8,
  kPropWrite = 16,
  kPropStored = 24,
  kPropIndex = 32,
  kPropDefault = 36,
  kPropNameIndex = 40,
  kPropName = 42,
  kPropFixedSize = 42,  // a record is this plus 1 + name length
};

inline constexpr std::int32_t kNoIndex = static_cast<std::int32_t>(0x80000000u);
inline constexpr std::int32_t kNoDefault = static_cast<std::int32_t>(0x80000000u);

// Accessor words.
inline constexpr std::uint64_t kAccessorKindMask = 0xFF00000000000000ull;
inline constexpr std::uint64_t kFieldAccessor = 0xFF00000000000000ull;
inline constexpr std::uint64_t kSlotAccessor = 0xFE00000000000000ull;
inline constexpr std::uint64_t FieldAccessorWord(std::uint32_t offset) { return kFieldAccessor | (offset & 0xFFFFFFu); }
inline constexpr std::uint64_t SlotAccessorWord(std::int32_t slot) {
  return kSlotAccessor | static_cast<std::uint16_t>(slot * static_cast<std::int32_t>(kSlotSize));
}

// Readers of property records.
inline PTypeInfo PropType(PPropInfo p) { return static_cast<PTypeInfo>(ReadAddress(p->Bytes() + kPropType)); }
inline std::uint64_t PropReadAccessor(PPropInfo p) { return ReadU64(p->Bytes() + kPropRead); }
inline std::uint64_t PropWriteAccessor(PPropInfo p) { return ReadU64(p->Bytes() + kPropWrite); }
inline std::uint64_t PropStoredAccessor(PPropInfo p) { return ReadU64(p->Bytes() + kPropStored); }
inline std::int32_t PropIndex(PPropInfo p) { return ReadI32(p->Bytes() + kPropIndex); }
inline std::int32_t PropDefault(PPropInfo p) { return ReadI32(p->Bytes() + kPropDefault); }
inline std::uint16_t PropNameIndex(PPropInfo p) { return ReadU16(p->Bytes() + kPropNameIndex); }
inline ConstShortStringPtr PropName(PPropInfo p) { return p->Bytes() + kPropName; }
inline std::uint32_t PropRecordSize(PPropInfo p) { return kPropFixedSize + 1 + p->Bytes()[kPropName]; }

// The fields of a class's type data.
struct ClassTypeData {
  TClass classRef;
  PTypeInfo parentInfo;
  std::int16_t propertyCount;
  ConstShortStringPtr unitName;
  std::uint16_t ownCount;
  PPropInfo firstOwn;  // the first record of the own table (valid when ownCount > 0)
};
inline ClassTypeData ReadClassTypeData(PTypeInfo info) {
  const std::uint8_t* d = info->Data();
  ClassTypeData r;
  r.classRef = static_cast<TClass>(ReadAddress(d));
  r.parentInfo = static_cast<PTypeInfo>(ReadAddress(d + 8));
  r.propertyCount = static_cast<std::int16_t>(ReadU16(d + 16));
  r.unitName = d + 18;
  const std::uint8_t* table = d + 18 + 1 + d[18];
  r.ownCount = ReadU16(table);
  r.firstOwn = reinterpret_cast<PPropInfo>(table + 2);
  return r;
}
inline PPropInfo NextPropInfo(PPropInfo p) { return reinterpret_cast<PPropInfo>(p->Bytes() + PropRecordSize(p)); }

// Writes packed records into a buffer; with a nil buffer it only counts, so
// the same code gives the size of a record and the record itself.
class PackedWriter {
 public:
  explicit PackedWriter(std::uint8_t* out) : out_(out) {}
  void U8(std::uint8_t v) { Put(&v, 1); }
  void U16(std::uint16_t v) { Put(&v, 2); }
  void I32(std::int32_t v) { Put(&v, 4); }
  void U32(std::uint32_t v) { Put(&v, 4); }
  void U64(std::uint64_t v) { Put(&v, 8); }
  void Address(const void* v) { Put(&v, 8); }
  // A short string from characters (at most 255 are written).
  void Name(const char* chars, std::size_t length) {
    if (length > 255) length = 255;
    U8(static_cast<std::uint8_t>(length));
    Put(chars, length);
  }
  void Name(ConstShortStringPtr s) { Put(s, 1u + s[0]); }
  std::uint32_t Size() const { return size_; }
  std::uint8_t* At(std::uint32_t offset) const { return out_ ? out_ + offset : nullptr; }

 private:
  void Put(const void* p, std::size_t n) {
    if (out_) std::memcpy(out_ + size_, p, n);
    size_ += static_cast<std::uint32_t>(n);
  }
  std::uint8_t* out_;
  std::uint32_t size_ = 0;
};

// TObject's own type-info record (kind class, unit "System", no properties).
extern const TTypeInfo& TObjectTypeInfo;

}  // namespace System
