// Walking type-info and property records: type data, enumeration names,
// property look-up and lists, and reading and writing published properties
// of an instance through their accessors.
//
// The routines check nothing: the caller passes records of the right kind
// (ordinal routines: integer, char, enumeration, set and class properties;
// string: string; float: float; method: method) and properties that have the
// accessor used.
#pragma once
#include <cstdint>

#include "runtime/class_model.h"
#include "runtime/short_string.h"
#include "runtime/type_info_records.h"

namespace Classes {

using System::PPropInfo;
using System::PTypeInfo;
using System::TMethod;
using System::TObject;
using System::TTypeKinds;

// The address of a record's type data (after its kind and name).
const std::uint8_t* TypeDataOf(PTypeInfo info);

// The name of `value` in the base type of an enumeration (a short string
// inside the record). The value is not checked against the range.
System::ConstShortStringPtr EnumNameOf(PTypeInfo info, std::int32_t value);

// The value whose name is `name` (case-insensitive), -1 if none. A
// subrange accepts every value of its base enumeration.
std::int32_t EnumValueOf(PTypeInfo info, System::ConstShortStringPtr name);

// The property `name` of a class (its own table first, then the
// ancestors'), or nil.
PPropInfo FindProperty(PTypeInfo classInfo, System::ConstShortStringPtr name);

// Fills list[0 .. property count - 1] by name index with the most derived
// record of each property.
void CollectProperties(PTypeInfo classInfo, PPropInfo* list);

// Counts the properties whose type kind is in `kinds`; with a list, stores
// them there sorted by name.
std::int32_t ListProperties(PTypeInfo classInfo, TTypeKinds kinds, PPropInfo* list);

// Sorts property records by name, case-insensitively (bit 5 cleared).
void SortPropertiesByName(PPropInfo* list, std::int32_t count);

bool IsPropertyStored(TObject* instance, PPropInfo p);

// Ordinal values are 32-bit, narrowed by the property type's ordinal type;
// class-typed values are pointer-wide.
std::intptr_t GetOrdinalProperty(TObject* instance, PPropInfo p);
void SetOrdinalProperty(TObject* instance, PPropInfo p, std::intptr_t value);

System::ShortString<255> GetStringProperty(TObject* instance, PPropInfo p);
void SetStringProperty(TObject* instance, PPropInfo p, System::ConstShortStringPtr value);

long double GetFloatProperty(TObject* instance, PPropInfo p);
void SetFloatProperty(TObject* instance, PPropInfo p, long double value);

TMethod GetMethodProperty(TObject* instance, PPropInfo p);
void SetMethodProperty(TObject* instance, PPropInfo p, const TMethod& value);

// Type-info records of this unit and of the component library's basic types.
PTypeInfo TTypeKindTypeInfo();
PTypeInfo TTypeKindsTypeInfo();
PTypeInfo TOrdTypeTypeInfo();
PTypeInfo TFloatTypeTypeInfo();
PTypeInfo TMethodKindTypeInfo();
PTypeInfo TPropInfoProcTypeInfo();
PTypeInfo TAlignmentTypeInfo();
PTypeInfo TLeftRightTypeInfo();
PTypeInfo THelpContextTypeInfo();
PTypeInfo TNotifyEventTypeInfo();
PTypeInfo THelpEventTypeInfo();
PTypeInfo TGetStrProcTypeInfo();

}  // namespace Classes
