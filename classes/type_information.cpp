/*
 * Looks up published properties and enumeration names in type information that the compiler lays
 * out as packed bytes, and exports these routines, plus the property accessors, under fixed
 * numbers. Type data begins after two header bytes and the type name, and enumeration names follow
 * each other as length-prefixed strings that are walked one by one. Property searches go from a
 * class up through its parents, so a derived class's properties shadow its ancestors' ones. Names
 * are compared without regard to letter case by clearing bit 5. ListProperties collects through
 * CollectProperties, keeps the requested kinds and sorts the result through SortPropertiesByName.
 */
#include "classes/type_information.h"

#include <algorithm>
#include <cstring>

#include "runtime/exports.h"
#include "runtime/heap.h"

namespace Classes {

using System::ConstShortStringPtr;

namespace {

// Equal lengths, and every character pair equal once bit 5 is cleared; the
// length and the first character are compared together first.
bool SamePropertyName(ConstShortStringPtr a, ConstShortStringPtr b) {
  if (a[0] != b[0]) return false;
  if (a[0] == 0) return true;
  if ((a[1] ^ b[1]) & ~0x20u) return false;
  for (std::uint32_t i = 2; i <= a[0]; ++i) {
    if ((a[i] ^ b[i]) & ~0x20u) return false;
  }
  return true;
}

// Reads the address stored at byte 9 of the type data.
PTypeInfo BaseTypeOf(PTypeInfo info) { return static_cast<PTypeInfo>(System::ReadAddress(TypeDataOf(info) + 9)); }

// The first value name of a base enumeration.
ConstShortStringPtr FirstEnumName(PTypeInfo base) { return TypeDataOf(base) + 17; }

// Ordering of SortPropertiesByName: < 0 when a comes first.
int CompareNames(ConstShortStringPtr a, ConstShortStringPtr b) {
  // Only the common prefix is compared character by character; if it matches, the lengths decide.
  const std::uint32_t n = std::min(a[0], b[0]);
  for (std::uint32_t i = 1; i <= n; ++i) {
    // Identical bytes are skipped before masking; the first pair that still differs after masking
    // decides the order.
    if (a[i] == b[i]) continue;
    const std::uint32_t ca = a[i] & ~0x20u;
    const std::uint32_t cb = b[i] & ~0x20u;
    if (ca == cb) continue;
    return ca < cb ? -1 : 1;
  }
  // Equal prefixes order the shorter name first: "Tag" against "TagName" gives -4, and "Top"
  // against "top" gives 0.
  return static_cast<int>(a[0]) - static_cast<int>(b[0]);
}

}  // namespace

// Skips the two header bytes and the NameLength characters of the name.
const std::uint8_t* TypeDataOf(PTypeInfo info) { return info->Bytes() + 2 + info->NameLength; }

ConstShortStringPtr EnumNameOf(PTypeInfo info, std::int32_t value) {
  ConstShortStringPtr name = FirstEnumName(BaseTypeOf(info));
  // Each step skips one name (its length byte plus its characters), so value 2 skips two names.
  for (std::uint32_t i = static_cast<std::uint32_t>(value); i > 0; --i) name += 1 + name[0];
  return name;
}

std::int32_t EnumValueOf(PTypeInfo info, ConstShortStringPtr name) {
  PTypeInfo base = BaseTypeOf(info);
  const std::int32_t maximum = System::ReadI32(TypeDataOf(base) + 5);
  ConstShortStringPtr entry = FirstEnumName(base);
  // Tries maximum + 1 names and returns -1 when none matches, ignoring letter case.
  for (std::int32_t i = 0; i <= maximum; ++i) {
    if (SamePropertyName(entry, name)) return i;
    entry += 1 + entry[0];
  }
  return -1;
}

PPropInfo FindProperty(PTypeInfo classInfo, ConstShortStringPtr name) {
  for (PTypeInfo info = classInfo; info;) {
    System::ClassTypeData d = System::ReadClassTypeData(info);
    PPropInfo p = d.firstOwn;
    for (std::uint16_t i = 0; i < d.ownCount; ++i, p = System::NextPropInfo(p)) {
      // The first match found, in the nearest class, wins.
      if (SamePropertyName(System::PropName(p), name)) return p;
    }
    info = d.parentInfo;
  }
  return nullptr;
}

void CollectProperties(PTypeInfo classInfo, PPropInfo* list) {
  const std::int16_t count = System::ReadClassTypeData(classInfo).propertyCount;
  // `list` must hold propertyCount entries; clearing them first lets a null entry mean "not yet
  // filled".
  for (std::int32_t i = 0; i < count; ++i) list[i] = nullptr;
  for (PTypeInfo info = classInfo; info;) {
    System::ClassTypeData d = System::ReadClassTypeData(info);
    PPropInfo p = d.firstOwn;
    for (std::uint16_t i = 0; i < d.ownCount; ++i, p = System::NextPropInfo(p)) {
      PPropInfo& slot = list[System::PropNameIndex(p)];
      // Derived classes are visited first, so when several properties share a name index, the most
      // derived one keeps the slot.
      if (!slot) slot = p;
    }
    info = d.parentInfo;
  }
}

void SortPropertiesByName(PPropInfo* list, std::int32_t count) {
  if (count <= 1) return;
  std::sort(list, list + count,
            [](PPropInfo a, PPropInfo b) { return CompareNames(System::PropName(a), System::PropName(b)) < 0; });
}

std::int32_t ListProperties(PTypeInfo classInfo, TTypeKinds kinds, PPropInfo* list) {
  const std::int32_t n = System::ReadClassTypeData(classInfo).propertyCount;
  // No properties means no allocation at all.
  if (n <= 0) return 0;
  const std::uint32_t bytes = static_cast<std::uint32_t>(n) * sizeof(PPropInfo);
  // The temporary list goes back to the heap however this routine is left.
  struct Temporary {
    PPropInfo* items;
    std::uint32_t bytes;
    ~Temporary() { System::ReleaseMemory(items, bytes); }
  } all{static_cast<PPropInfo*>(System::AllocateMemory(bytes)), bytes};
  CollectProperties(classInfo, all.items);
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    PPropInfo p = all.items[i];
    const std::uint32_t kind = System::PropType(p)->Kind;
    // Bit `kind` of the mask selects that kind, e.g. bit 7 set keeps kind 7; kinds of 16 and above
    // never match.
    if (kind < 16 && (kinds >> kind) & 1u) {
      // With a null list the routine only counts matches, so a caller can size its buffer before a
      // second call.
      if (list) list[count] = p;
      ++count;
    }
  }
  if (list) SortPropertiesByName(list, count);
  return count;
}

namespace {

// The exported forms that return short strings through a buffer.
void GetStringPropertyExport(TObject* instance, PPropInfo p, unsigned char* out) {
  System::ShortString<255> s = GetStringProperty(instance, p);
  // `out` must have room for the length byte plus up to 255 characters.
  std::memcpy(out, s.bytes, 1u + s.Length());
}

}  // namespace

TAVRIL_EXPORT(1656, "TypeDataOf", Routine, &TypeDataOf);
TAVRIL_EXPORT(1654, "EnumNameOf", Routine, &EnumNameOf);
TAVRIL_EXPORT(1642, "EnumValueOf", Routine, &EnumValueOf);
TAVRIL_EXPORT(1639, "FindProperty", Routine, &FindProperty);
TAVRIL_EXPORT(1647, "CollectProperties", Routine, &CollectProperties);
TAVRIL_EXPORT(1646, "ListProperties", Routine, &ListProperties);
TAVRIL_EXPORT(1652, "IsPropertyStored", Routine, &IsPropertyStored);
TAVRIL_EXPORT(1659, "GetOrdinalProperty", Routine, &GetOrdinalProperty);
TAVRIL_EXPORT(1643, "SetOrdinalProperty", Routine, &SetOrdinalProperty);
// GetStringProperty is exported through the buffer form, since the exported routine returns its
// string through `out`.
TAVRIL_EXPORT(1645, "GetStringProperty", Routine, &GetStringPropertyExport);
TAVRIL_EXPORT(1650, "SetStringProperty", Routine, &SetStringProperty);
TAVRIL_EXPORT(1644, "GetFloatProperty", Routine, &GetFloatProperty);
TAVRIL_EXPORT(1649, "SetFloatProperty", Routine, &SetFloatProperty);
TAVRIL_EXPORT(1648, "GetMethodProperty", Routine, &GetMethodProperty);
TAVRIL_EXPORT(1651, "SetMethodProperty", Routine, &SetMethodProperty);

}  // namespace Classes
