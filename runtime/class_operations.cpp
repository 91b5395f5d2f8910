// Operations on class references and instances: names, the parent chain,
// type tests, and the published-method and published-field look-ups.
#include <cstring>

#include "runtime/class_model.h"
#include "runtime/exports.h"
#include "runtime/runtime_errors.h"
#include "runtime/type_info_records.h"

namespace System {

bool SameNameIgnoringCase(ConstShortStringPtr a, ConstShortStringPtr b) {
  if (a[0] != b[0]) return false;
  for (std::uint32_t i = a[0]; i >= 1; --i) {
    // XOR leaves only the differing bits, and masking out bit 5 ignores a case difference, e.g.
    // 'a' (0x61) ^ 'A' (0x41) = 0x20, which masks to 0. Two names of length 0 skip the loop and
    // compare equal.
    if ((a[i] ^ b[i]) & ~0x20u) return false;
  }
  return true;
}

ShortString<255> GetClassName(TClass cls) {
  ShortString<255> name;
  // Copies the length byte plus that many characters, e.g. 8 bytes for a 7-character name.
  std::memcpy(name.bytes, cls->className, 1u + cls->className[0]);
  return name;
}

ShortString<255> TObject::GetClassName() const { return System::GetClassName(classRef_); }

bool HasClassName(TClass cls, ConstShortStringPtr name) { return SameNameIgnoringCase(cls->className, name); }

TClass GetParentClass(TClass cls) { return cls->parent; }
PTypeInfo GetTypeInfo(TClass cls) { return cls->typeInfo; }
std::uint32_t GetInstanceSize(TClass cls) { return cls->instanceSize; }

bool DerivesFrom(TClass cls, TClass ancestor) {
  // The chain includes cls itself and ends at the nil parent, so a class derives from itself.
  for (TClass c = cls; c; c = c->parent) {
    if (c == ancestor) return true;
  }
  return false;
}

// A nil object is never an instance of anything.
bool IsInstanceOf(TClass cls, const TObject* object) { return object && DerivesFrom(object->GetClass(), cls); }

bool TObject::IsInstanceOf(TClass cls) const { return DerivesFrom(classRef_, cls); }

__attribute__((noinline)) TObject* CheckedCast(TClass cls, TObject* object) {
  // A nil object passes any cast unchanged.
  if (!object || DerivesFrom(object->GetClass(), cls)) return object;
  // noinline keeps the return address at the call site, so the invalid-cast error points at the
  // caller.
  ReportErrorIndex(ErrInvalidCast, __builtin_return_address(0));
}

const void* FindMethod(TClass cls, ConstShortStringPtr name) {
  // The nearest class is searched first, so a name a descendant publishes hides the same name in
  // its ancestors.
  for (TClass c = cls; c; c = c->parent) {
    const std::uint8_t* table = c->methodTable;
    if (!table) continue;
    std::uint16_t count = ReadU16(table);
    // Entries begin after the 2-byte count.
    const std::uint8_t* entry = table + 2;
    for (std::uint16_t i = 0; i < count; ++i) {
      ConstShortStringPtr entryName = entry + kMethodEntryFixed;
      if (SameNameIgnoringCase(entryName, name)) return ReadAddress(entry);
      // Entries vary in length: 8 bytes of code address, a length byte, then the characters. For a
      // 5-character name the next entry starts 14 bytes on.
      entry += kMethodEntryFixed + 1 + entryName[0];
    }
  }
  return nullptr;
}

// Reverse lookup: matches on the code address rather than the name, and returns result unchanged
// when no class in the chain has that address.
ShortString<255> FindMethodName(TClass cls, const void* code) {
  ShortString<255> result;
  for (TClass c = cls; c; c = c->parent) {
    const std::uint8_t* table = c->methodTable;
    if (!table) continue;
    std::uint16_t count = ReadU16(table);
    const std::uint8_t* entry = table + 2;
    for (std::uint16_t i = 0; i < count; ++i) {
      ConstShortStringPtr entryName = entry + kMethodEntryFixed;
      if (ReadAddress(entry) == code) {
        std::memcpy(result.bytes, entryName, 1u + entryName[0]);
        return result;
      }
      entry += kMethodEntryFixed + 1 + entryName[0];
    }
  }
  return result;
}

// Returns the field's address in this instance, i.e. this plus the offset stored in the entry.
void* TObject::FindField(ConstShortStringPtr name) {
  for (TClass c = classRef_; c; c = c->parent) {
    const std::uint8_t* table = c->fieldTable;
    if (!table) continue;
    std::uint16_t count = ReadU16(table);
    // Skips the 2-byte count and the 8-byte field-class table address.
    const std::uint8_t* entry = table + kFieldTableHeader;
    for (std::uint16_t i = 0; i < count; ++i) {
      ConstShortStringPtr entryName = entry + kFieldEntryFixed;
      if (SameNameIgnoringCase(entryName, name)) return reinterpret_cast<std::uint8_t*>(this) + ReadU32(entry);
      // A field entry is a 4-byte offset, a 2-byte reserved word, then the name; with a
      // 3-character name that is 6 + 1 + 3 = 10 bytes.
      entry += kFieldEntryFixed + 1 + entryName[0];
    }
  }
  return nullptr;
}

namespace {

bool SameShortString(ConstShortStringPtr a, ConstShortStringPtr b) {
  // Identical pointers, including two nils, are equal without reading them.
  if (a == b) return true;
  if (!a || !b) return false;
  // Exact byte comparison, case-sensitive, unlike SameNameIgnoringCase.
  return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// The same class described twice, e.g. by two modules that each carry a
// copy of the class record.
bool SameClassByValue(TClass a, TClass b) {
  if (a->instanceSize != b->instanceSize) return false;
  if (!SameShortString(a->className, b->className)) return false;
  // Without type info on both sides the unit names cannot be compared, so the records are not
  // treated as the same class.
  if (!a->typeInfo || !b->typeInfo) return false;
  if (a->typeInfo->Kind != tkClass || b->typeInfo->Kind != tkClass) return false;
  if (a->typeInfo->NameLength != b->typeInfo->NameLength) return false;
  // The unit name comes from each record's class type data; matching size, class name and unit
  // name counts as the same class.
  return SameShortString(ReadClassTypeData(a->typeInfo).unitName, ReadClassTypeData(b->typeInfo).unitName);
}

// The exported forms of the instance operations.
void* FindFieldOf(TObject* self, ConstShortStringPtr name) { return self->FindField(name); }
TClass GetClassOf(const TObject* self) { return self->GetClass(); }
// out must hold 1 + the name's length bytes, so 256 covers any name.
void GetClassNameOf(TClass cls, unsigned char* out) {
  std::memcpy(out, cls->className, 1u + cls->className[0]);
}
void FindMethodNameOf(TClass cls, const void* code, unsigned char* out) {
  ShortString<255> name = FindMethodName(cls, code);
  std::memcpy(out, name.bytes, 1u + name.Length());
}
// Ordinal 2176: an instance operation that does nothing.
void InstanceNoOperation(TObject*) {}

}  // namespace

// Unlike DerivesFrom, this also accepts an ancestor that is a second record describing the same
// class.
bool ClassMatches(TClass cls, TClass ancestor) {
  for (TClass c = cls; c; c = c->parent) {
    if (c == ancestor || SameClassByValue(c, ancestor)) return true;
  }
  return false;
}

// The entries for GetClass, GetClassName, FindMethodName, FindField and NoOperation point at
// wrappers that take plain pointers and out buffers rather than members or returned strings.
TAVRIL_EXPORT(2179, "GetClass", Routine, &GetClassOf);
TAVRIL_EXPORT(2177, "GetClassName", Routine, &GetClassNameOf);
TAVRIL_EXPORT(2163, "HasClassName", Routine, &HasClassName);
TAVRIL_EXPORT(2172, "GetParentClass", Routine, &GetParentClass);
TAVRIL_EXPORT(2164, "GetTypeInfo", Routine, &GetTypeInfo);
TAVRIL_EXPORT(2169, "GetInstanceSize", Routine, &GetInstanceSize);
TAVRIL_EXPORT(2173, "DerivesFrom", Routine, &DerivesFrom);
TAVRIL_EXPORT(2165, "FindMethod", Routine, &FindMethod);
TAVRIL_EXPORT(2161, "FindMethodName", Routine, &FindMethodNameOf);
TAVRIL_EXPORT(2175, "FindField", Routine, &FindFieldOf);
TAVRIL_EXPORT(2176, "NoOperation", Routine, &InstanceNoOperation);
TAVRIL_EXPORT(2248, "IsInstanceOf", Routine, &IsInstanceOf);
TAVRIL_EXPORT(2220, "CheckedCast", Routine, &CheckedCast);

}  // namespace System
