// Reading and writing published properties through their accessors: a
// field of the instance, a method in a virtual slot of the instance's
// class, or a method at a code address.
#include <cmath>
#include <cstring>

#include "classes/type_information.h"

namespace Classes {

using System::AccessorValue;
using System::ConstShortStringPtr;

namespace {

// Exactly one way is used: when field is null, code is the accessor routine to call.
struct Accessor {
  std::uint8_t* field;              // the field's address, or nil for code
  System::AccessorThunk code;
};

// The method in virtual slot `offset / 8`, looked up from the instance's class.
System::AccessorThunk SlotCode(TObject* instance, std::int16_t offset) {
  const std::int32_t slot = offset / static_cast<std::int32_t>(System::kSlotSize);
  // Walks from the instance's class up through its parents, so a class's own entry for the slot
  // takes precedence over its ancestors' entries; classes with no table are skipped.
  for (System::TClass c = instance->GetClass(); c; c = c->parent) {
    const System::VirtualSlotTable* table = c->virtualSlots;
    if (!table) continue;
    for (std::uint32_t i = 0; i < table->count; ++i) {
      if (table->entries[i].slot == slot) return table->entries[i].code;
    }
  }
  // No class in the chain fills the slot: it is abstract.
  System::AbstractMethodCalled();
}

Accessor Resolve(TObject* instance, std::uint64_t word) {
  // The kind bits choose how the rest of the word is read.
  switch (word & System::kAccessorKindMask) {
    case System::kFieldAccessor:
      // The low 24 bits are a byte offset into the instance, e.g. low bits 0x000010 give the
      // address 16 bytes past the instance.
      return {reinterpret_cast<std::uint8_t*>(instance) + (word & 0xFFFFFFu), nullptr};
    case System::kSlotAccessor:
      // The low 16 bits, read as a signed value, are the slot offset given to SlotCode.
      return {nullptr, SlotCode(instance, static_cast<std::int16_t>(word & 0xFFFFu))};
    default:
      // Any other kind is the whole word taken as a code address.
      return {nullptr, reinterpret_cast<System::AccessorThunk>(static_cast<std::uintptr_t>(word))};
  }
}

std::int32_t IndexArgument(PPropInfo p) {
  const std::int32_t index = System::PropIndex(p);
  // Properties without an index still receive an index argument, namely 0.
  return index == System::kNoIndex ? 0 : index;
}

void Call(TObject* instance, PPropInfo p, const Accessor& a, AccessorValue* value) {
  // The value record goes both ways: getters fill it, setters read it.
  a.code(instance, IndexArgument(p), value);
}

// Width code of an ordinal property: 4 for classes (pointer-wide here),
// else the ordinal type of the property type.
constexpr std::uint8_t kClassWidth = 0xFF;
std::uint8_t WidthCode(PPropInfo p) {
  System::PTypeInfo type = System::PropType(p);
  return type->Kind == System::tkClass ? kClassWidth : TypeDataOf(type)[0];
}

// Sign- or zero-extends per the ordinal type: a raw 0xFF gives -1 for otSByte and 255 for otUByte;
// unlisted codes are read as signed 32-bit values.
std::intptr_t Narrow(std::int64_t v, std::uint8_t code) {
  switch (code) {
    case System::otSByte:
      return static_cast<std::int8_t>(v);
    case System::otUByte:
      return static_cast<std::uint8_t>(v);
    case System::otSWord:
      return static_cast<std::int16_t>(v);
    case System::otUWord:
      return static_cast<std::uint16_t>(v);
    case kClassWidth:
      return static_cast<std::intptr_t>(v);
    default:
      return static_cast<std::int32_t>(v);
  }
}

// The number of bytes a field accessor reads or writes for each width code.
std::size_t FieldBytes(std::uint8_t code) {
  switch (code) {
    case System::otSByte:
    case System::otUByte:
      return 1;
    case System::otSWord:
    case System::otUWord:
      return 2;
    case kClassWidth:
      return sizeof(void*);
    default:
      return 4;
  }
}

// Storage size of a float field; every code other than single and extended is treated as 8 bytes.
std::size_t FloatBytes(std::uint8_t floatType) {
  switch (floatType) {
    case System::ftSingle:
      return 4;
    case System::ftExtended:
      return 10;
    default:
      return 8;
  }
}

}  // namespace

bool IsPropertyStored(TObject* instance, PPropInfo p) {
  const std::uint64_t word = System::PropStoredAccessor(p);
  // Words up to 0xFF are constants rather than accessors: a nonzero low byte means the property is
  // stored.
  if (word <= 0xFF) return (word & 0xFF) != 0;
  Accessor a = Resolve(instance, word);
  if (a.field) return *a.field != 0;
  AccessorValue v;
  Call(instance, p, a, &v);
  return (v.ordinal & 0xFF) != 0;
}

std::intptr_t GetOrdinalProperty(TObject* instance, PPropInfo p) {
  const std::uint8_t code = WidthCode(p);
  Accessor a = Resolve(instance, System::PropReadAccessor(p));
  // Starts at zero, so a field narrower than 8 bytes leaves the high bytes clear before Narrow
  // extends the value; e.g. an otSByte byte 0x80 reads as -128.
  std::int64_t raw = 0;
  if (a.field) {
    std::memcpy(&raw, a.field, FieldBytes(code));  // little-endian: the low bytes
  } else {
    AccessorValue v;
    Call(instance, p, a, &v);
    raw = v.ordinal;
  }
  return Narrow(raw, code);
}

void SetOrdinalProperty(TObject* instance, PPropInfo p, std::intptr_t value) {
  Accessor a = Resolve(instance, System::PropWriteAccessor(p));
  if (a.field) {
    std::int64_t v = value;
    // Only the low FieldBytes bytes are written, so 300 (0x12C) written to a one-byte field stores
    // 44.
    std::memcpy(a.field, &v, FieldBytes(WidthCode(p)));
    return;
  }
  AccessorValue v;
  v.ordinal = value;
  Call(instance, p, a, &v);
}

System::ShortString<255> GetStringProperty(TObject* instance, PPropInfo p) {
  Accessor a = Resolve(instance, System::PropReadAccessor(p));
  System::ShortString<255> result;
  if (a.field) {
    // Copies the length byte plus that many characters.
    std::memcpy(result.bytes, a.field, 1u + a.field[0]);
    return result;
  }
  AccessorValue v;
  Call(instance, p, a, &v);
  return v.text;
}

void SetStringProperty(TObject* instance, PPropInfo p, ConstShortStringPtr value) {
  Accessor a = Resolve(instance, System::PropWriteAccessor(p));
  if (a.field) {
    const std::uint8_t maxLength = TypeDataOf(System::PropType(p))[0];
    // Truncated to the maximum length in the property's type data: a 15-character value with a
    // maximum of 10 stores 10 characters and length 10.
    const std::uint8_t length = value[0] < maxLength ? value[0] : maxLength;
    // memmove still works if the value overlaps the field.
    std::memmove(a.field + 1, value + 1, length);
    a.field[0] = length;
    return;
  }
  AccessorValue v;
  // The accessor receives the full value with no truncation.
  std::memcpy(v.text.bytes, value, 1u + value[0]);
  Call(instance, p, a, &v);
}

long double GetFloatProperty(TObject* instance, PPropInfo p) {
  Accessor a = Resolve(instance, System::PropReadAccessor(p));
  if (!a.field) {
    AccessorValue v;
    Call(instance, p, a, &v);
    // The written tag tells whether the accessor filled the real or the ordinal member.
    return v.written == AccessorValue::kReal ? v.real : static_cast<long double>(v.ordinal);
  }
  switch (TypeDataOf(System::PropType(p))[0]) {
    case System::ftSingle: {
      float f;
      std::memcpy(&f, a.field, sizeof f);
      return f;
    }
    case System::ftDouble: {
      double d;
      std::memcpy(&d, a.field, sizeof d);
      return d;
    }
    case System::ftExtended: {
      long double e = 0;
      // Only 10 bytes are copied into a zeroed long double, so any padding bytes stay zero.
      std::memcpy(&e, a.field, 10);
      return e;
    }
    case System::ftComp: {
      std::int64_t c;
      std::memcpy(&c, a.field, sizeof c);
      return static_cast<long double>(c);
    }
    default: {
      std::int64_t c;
      std::memcpy(&c, a.field, sizeof c);
      // Any other float type code is read as a currency: a 64-bit count of ten-thousandths, so
      // 12345 reads as 1.2345.
      return static_cast<long double>(c) / 10000.0L;
    }
  }
}

void SetFloatProperty(TObject* instance, PPropInfo p, long double value) {
  const std::uint8_t floatType = TypeDataOf(System::PropType(p))[0];
  // The value in the storage format of the property's type.
  AccessorValue v;
  // Zeroed so that any bytes past the value's size are well defined.
  unsigned char bytes[16] = {};
  switch (floatType) {
    case System::ftSingle: {
      const float f = static_cast<float>(value);
      std::memcpy(bytes, &f, sizeof f);
      v.real = f;
      break;
    }
    case System::ftDouble: {
      const double d = static_cast<double>(value);
      std::memcpy(bytes, &d, sizeof d);
      v.real = d;
      break;
    }
    case System::ftExtended:
      std::memcpy(bytes, &value, 10);
      v.real = value;
      break;
    default: {
      // Rounded in the coprocessor's current mode (to nearest by default).
      const long double scaled = floatType == System::ftCurr ? value * 10000.0L : value;
      const std::int64_t c = std::llrint(scaled);
      std::memcpy(bytes, &c, sizeof c);
      v.ordinal = c;
      // The real member carries the rounded value, so a code accessor sees exactly what a field
      // would store.
      v.real = static_cast<long double>(c);
      break;
    }
  }
  // The conversion above runs before the write accessor is resolved, so field and code paths store
  // the same value.
  Accessor a = Resolve(instance, System::PropWriteAccessor(p));
  if (a.field) {
    std::memcpy(a.field, bytes, FloatBytes(floatType));
    return;
  }
  Call(instance, p, a, &v);
}

TMethod GetMethodProperty(TObject* instance, PPropInfo p) {
  Accessor a = Resolve(instance, System::PropReadAccessor(p));
  if (a.field) {
    TMethod m;
    // The method pair is copied byte for byte, the same way it is written by SetMethodProperty.
    std::memcpy(&m, a.field, sizeof m);
    return m;
  }
  AccessorValue v;
  Call(instance, p, a, &v);
  return v.method;
}

void SetMethodProperty(TObject* instance, PPropInfo p, const TMethod& value) {
  Accessor a = Resolve(instance, System::PropWriteAccessor(p));
  if (a.field) {
    std::memcpy(a.field, &value, sizeof value);
    return;
  }
  AccessorValue v;
  v.method = value;
  Call(instance, p, a, &v);
}

}  // namespace Classes
