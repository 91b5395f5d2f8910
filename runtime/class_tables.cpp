// Fills a class's packed type-info record and its published-method,
// published-field and dynamic tables from its description.
#include <cstring>

#include "runtime/class_model.h"
#include "runtime/type_info_records.h"

namespace System {
namespace detail {
namespace {

// The inherited property of that name nearest to the class, or nil.
PPropInfo FindInheritedProperty(PTypeInfo info, std::string_view name) {
  // Converted to a short string so the length-prefixed, case-insensitive comparison can run.
  ShortString<255> wanted(name);
  // Nearest type info first, so a redeclaration closer to the class wins.
  for (; info; info = ReadClassTypeData(info).parentInfo) {
    ClassTypeData d = ReadClassTypeData(info);
    PPropInfo p = d.firstOwn;
    // Property records vary in length and are reached one by one with NextPropInfo.
    for (std::uint16_t i = 0; i < d.ownCount; ++i, p = NextPropInfo(p)) {
      if (SameNameIgnoringCase(PropName(p), wanted.Raw())) return p;
    }
  }
  return nullptr;
}

// Packs an accessor into one 64-bit word by kind. A constant keeps only its low byte, e.g. 0x101
// becomes 0x01; kNone gives 0.
std::uint64_t AccessorWord(const AccessorEntry& a) {
  switch (a.kind) {
    case AccessorEntry::kField:
      return FieldAccessorWord(a.offset());
    case AccessorEntry::kSlot:
      return SlotAccessorWord(a.value);
    case AccessorEntry::kCode:
      return reinterpret_cast<std::uintptr_t>(a.thunk);
    case AccessorEntry::kConstant:
      return static_cast<std::uint64_t>(a.value) & 0xFF;
    case AccessorEntry::kNone:
      break;
  }
  return 0;
}

void WriteTypeInfo(const ClassBuildInput& in) {
  PTypeInfo parentInfo = in.cls->parent ? in.cls->parent->typeInfo : nullptr;
  // New properties are numbered after all the parent's, so indices are unique across the chain.
  std::int16_t inherited = parentInfo ? ReadClassTypeData(parentInfo).propertyCount : 0;
  PackedWriter w(in.typeInfo);
  w.U8(tkClass);
  w.Name(in.className.data(), in.className.size());
  w.Address(in.cls);
  w.Address(parentInfo);
  // Remembers where the total count goes; it is only known once every property has been numbered.
  const std::uint32_t countAt = w.Size();
  w.U16(0);  // the property count, known after the table
  w.Name(in.unitName.data(), in.unitName.size());
  w.U16(static_cast<std::uint16_t>(in.propertyCount));
  std::int16_t count = inherited;
  for (std::size_t i = 0; i < in.propertyCount; ++i) {
    const PropertyEntry& p = in.properties[i];
    // A redeclared property keeps its parent's slot in the list.
    PPropInfo previous = FindInheritedProperty(parentInfo, p.name);
    // Example: with 3 inherited properties and own properties X (new), Y (redeclared), Z (new), X
    // gets 3, Y keeps the parent's index and Z gets 4, so the total is 5.
    std::uint16_t nameIndex = previous ? PropNameIndex(previous) : static_cast<std::uint16_t>(count++);
    w.Address(p.type ? p.type() : nullptr);
    w.U64(AccessorWord(p.read));
    w.U64(AccessorWord(p.write));
    w.U64(AccessorWord(p.stored));
    w.I32(p.index);
    w.I32(p.defaultValue);
    w.U16(nameIndex);
    w.Name(p.name.data(), p.name.size());
  }
  std::uint16_t c = static_cast<std::uint16_t>(count);
  // Patched with memcpy because the packed position need not be aligned.
  std::memcpy(w.At(countAt), &c, sizeof c);
}

void WriteMethodTable(const ClassBuildInput& in) {
  // Nothing is written for a class without published methods, so no table with a count of 0 is
  // ever produced.
  if (in.methodCount == 0) return;
  PackedWriter w(in.methodTable);
  w.U16(static_cast<std::uint16_t>(in.methodCount));
  for (std::size_t i = 0; i < in.methodCount; ++i) {
    w.Address(in.methods[i].code());
    w.Name(in.methods[i].name.data(), in.methods[i].name.size());
  }
}

void WriteFieldTables(const ClassBuildInput& in) {
  if (in.fieldCount == 0) return;
  // The field-class table lists each class once.
  PackedWriter classes(in.fieldClassTable);
  std::uint16_t distinct = 0;
  classes.U16(0);
  for (std::size_t i = 0; i < in.fieldCount; ++i) {
    bool seen = false;
    // Quadratic duplicate check: field classes A, B, A yield a field-class table of count 2
    // holding A and B.
    for (std::size_t j = 0; j < i; ++j) seen = seen || in.fields[j].fieldClass == in.fields[i].fieldClass;
    if (seen) continue;
    classes.Address(in.fields[i].fieldClass);
    ++distinct;
  }
  // The count placeholder at the start of the field-class table is overwritten with the number of
  // distinct classes.
  std::memcpy(in.fieldClassTable, &distinct, sizeof distinct);

  PackedWriter w(in.fieldTable);
  w.U16(static_cast<std::uint16_t>(in.fieldCount));
  w.Address(in.fieldClassTable);
  for (std::size_t i = 0; i < in.fieldCount; ++i) {
    w.U32(in.fields[i].offset());
    w.U16(0);
    w.Name(in.fields[i].name.data(), in.fields[i].name.size());
  }
}

void WriteDynamicTable(const ClassBuildInput& in) {
  if (in.dynamicCount == 0) return;
  // All indices are written first, then all code addresses in the same order, which is the layout
  // LookupDynamic reads.
  PackedWriter w(in.dynamicTable);
  w.U32(static_cast<std::uint32_t>(in.dynamicCount));
  for (std::size_t i = 0; i < in.dynamicCount; ++i) w.I32(in.dynamics[i].index);
  for (std::size_t i = 0; i < in.dynamicCount; ++i) w.Address(in.dynamics[i].code());
}

}  // namespace

void BuildClassTables(const ClassBuildInput& in) {
  // The parent is built first because WriteTypeInfo reads the parent's type info and property
  // count.
  if (in.cls->parent && in.cls->parent->buildTables) in.cls->parent->buildTables();
  WriteTypeInfo(in);
  WriteMethodTable(in);
  WriteFieldTables(in);
  WriteDynamicTable(in);
}

}  // namespace detail
}  // namespace System
