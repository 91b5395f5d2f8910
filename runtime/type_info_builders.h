// Type-info records of ordinal, enumeration, float, string, set and method
// types, generated from short descriptions into static storage:
//
//   TAVRIL_TYPE_INFO(AlignmentTypeInfo,
//                    System::EnumerationType<3>("TAlignment", System::otSByte,
//                                               {"taLeftJustify", "taRightJustify", "taCenter"}));
//   TAVRIL_TYPE_INFO(LeftRightTypeInfo, System::SubrangeType{"TLeftRight", System::otSByte, 0, 1, &AlignmentTypeInfo});
//
// defines `System::PTypeInfo AlignmentTypeInfo()` returning the record (the
// records are filled while the program loads, before ordinary static
// initialisation). TypeInfoOf<T>() gives the records of the basic C++
// types and of described classes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "runtime/class_description.h"
#include "runtime/short_string.h"
#include "runtime/type_info_records.h"

namespace System {

namespace detail {
constexpr std::size_t NameBytes(std::string_view s) { return 1 + (s.size() > 255 ? 255 : s.size()); }
}  // namespace detail

// tkInteger or tkChar.
struct OrdinalType {
  TTypeKind kind;
  std::string_view name;
  TOrdType ordType;
  std::int32_t minimum;
  std::int32_t maximum;
  constexpr std::size_t Size() const { return 1 + detail::NameBytes(name) + 1 + 4 + 4; }
  void Write(PackedWriter& w, PTypeInfo) const {
    w.U8(kind);
    w.Name(name.data(), name.size());
    w.U8(ordType);
    w.I32(minimum);
    w.I32(maximum);
  }
};
constexpr OrdinalType IntegerType(std::string_view name, TOrdType ot, std::int32_t min, std::int32_t max) {
  return OrdinalType{tkInteger, name, ot, min, max};
}
constexpr OrdinalType CharType(std::string_view name, TOrdType ot, std::int32_t min, std::int32_t max) {
  return OrdinalType{tkChar, name, ot, min, max};
}

// A base enumeration: values 0 to N - 1 with their names.
template <std::size_t N>
struct EnumerationType {
  std::string_view name;
  TOrdType ordType;
  std::array<std::string_view, N> names;
  constexpr EnumerationType(std::string_view n, TOrdType ot, std::array<std::string_view, N> values)
      : name(n), ordType(ot), names(values) {}
  constexpr std::size_t Size() const {
    std::size_t n = 1 + detail::NameBytes(name) + 1 + 4 + 4 + kAddressSize;
    for (std::string_view v : names) n += detail::NameBytes(v);
    return n;
  }
  void Write(PackedWriter& w, PTypeInfo self) const {
    w.U8(tkEnumeration);
    w.Name(name.data(), name.size());
    w.U8(ordType);
    w.I32(0);
    w.I32(static_cast<std::int32_t>(N) - 1);
    w.Address(self);  // a base enumeration refers to its own record
    for (std::string_view v : names) w.Name(v.data(), v.size());
  }
};

// A subrange of an enumeration: its own bounds, the full enumeration as
// base type, no names.
struct SubrangeType {
  std::string_view name;
  TOrdType ordType;
  std::int32_t minimum;
  std::int32_t maximum;
  TypeInfoGetter base;
  constexpr std::size_t Size() const { return 1 + detail::NameBytes(name) + 1 + 4 + 4 + kAddressSize; }
  void Write(PackedWriter& w, PTypeInfo) const {
    w.U8(tkEnumeration);
    w.Name(name.data(), name.size());
    w.U8(ordType);
    w.I32(minimum);
    w.I32(maximum);
    w.Address(base());
  }
};

struct FloatType {
  std::string_view name;
  TFloatType floatType;
  constexpr std::size_t Size() const { return 1 + detail::NameBytes(name) + 1; }
  void Write(PackedWriter& w, PTypeInfo) const {
    w.U8(tkFloat);
    w.Name(name.data(), name.size());
    w.U8(floatType);
  }
};

// A short string type with its maximum length.
struct StringType {
  std::string_view name;
  std::uint8_t maxLength;
  constexpr std::size_t Size() const { return 1 + detail::NameBytes(name) + 1; }
  void Write(PackedWriter& w, PTypeInfo) const {
    w.U8(tkString);
    w.Name(name.data(), name.size());
    w.U8(maxLength);
  }
};

// A set: the ordinal type gives its storage size (otUByte 1 byte, otUWord
// 2, otSLong 4).
struct SetType {
  std::string_view name;
  TOrdType ordType;
  TypeInfoGetter element;
  constexpr std::size_t Size() const { return 1 + detail::NameBytes(name) + 1 + kAddressSize; }
  void Write(PackedWriter& w, PTypeInfo) const {
    w.U8(tkSet);
    w.Name(name.data(), name.size());
    w.U8(ordType);
    w.Address(element());
  }
};

struct MethodParam {
  std::uint8_t flags;  // kParamVar, kParamConst
  std::string_view name;
  std::string_view typeName;
};

// A method type (event): procedure or function with its parameters.
template <std::size_t N>
struct MethodType {
  std::string_view name;
  TMethodKind kind;
  std::array<MethodParam, N> params;
  std::string_view resultType;
  constexpr MethodType(std::string_view n, TMethodKind k, std::array<MethodParam, N> p, std::string_view result = {})
      : name(n), kind(k), params(p), resultType(result) {}
  constexpr std::size_t Size() const {
    std::size_t n = 1 + detail::NameBytes(name) + 1 + 1;
    for (const MethodParam& p : params) n += 1 + detail::NameBytes(p.name) + detail::NameBytes(p.typeName);
    if (kind == mkFunction) n += detail::NameBytes(resultType);
    return n;
  }
  void Write(PackedWriter& w, PTypeInfo) const {
    w.U8(tkMethod);
    w.Name(name.data(), name.size());
    w.U8(kind);
    w.U8(static_cast<std::uint8_t>(N));
    for (const MethodParam& p : params) {
      w.U8(p.flags);
      w.Name(p.name.data(), p.name.size());
      w.Name(p.typeName.data(), p.typeName.size());
    }
    if (kind == mkFunction) w.Name(resultType.data(), resultType.size());
  }
};

namespace detail {

template <const auto& Record>
struct TypeInfoHolder {
  static inline TypeInfoStorage<Record.Size()> storage{};
  static PTypeInfo Get() { return &storage.head; }
  static void Build() {
    PackedWriter w(reinterpret_cast<std::uint8_t*>(&storage));
    Record.Write(w, &storage.head);
  }
};

}  // namespace detail

// ---- the basic types' records (exported by the runtime)
PTypeInfo ShortintTypeInfo();
PTypeInfo ByteTypeInfo();
PTypeInfo SmallIntTypeInfo();
PTypeInfo SmallWordTypeInfo();
PTypeInfo CardinalTypeInfo();
PTypeInfo LongintTypeInfo();
PTypeInfo BooleanTypeInfo();
PTypeInfo ByteboolTypeInfo();
PTypeInfo WordboolTypeInfo();
PTypeInfo LongboolTypeInfo();
PTypeInfo CharTypeInfo();
PTypeInfo SingleTypeInfo();
PTypeInfo DoubleTypeInfo();
PTypeInfo ExtendedTypeInfo();
PTypeInfo CompTypeInfo();
PTypeInfo StringTypeInfo();

// The record of a C++ type: the basic types, pointers to described classes.
template <class T>
PTypeInfo TypeInfoOf() {
  if constexpr (std::is_same_v<T, std::int8_t>) return ShortintTypeInfo();
  else if constexpr (std::is_same_v<T, std::uint8_t>) return ByteTypeInfo();
  else if constexpr (std::is_same_v<T, std::int16_t>) return SmallIntTypeInfo();
  else if constexpr (std::is_same_v<T, std::uint16_t>) return SmallWordTypeInfo();
  else if constexpr (std::is_same_v<T, std::int32_t>) return LongintTypeInfo();
  else if constexpr (std::is_same_v<T, bool>) return BooleanTypeInfo();
  else if constexpr (std::is_same_v<T, char>) return CharTypeInfo();
  else if constexpr (std::is_same_v<T, float>) return SingleTypeInfo();
  else if constexpr (std::is_same_v<T, double>) return DoubleTypeInfo();
  else if constexpr (std::is_same_v<T, long double>) return ExtendedTypeInfo();
  else if constexpr (std::is_same_v<T, ShortString<255>>) return StringTypeInfo();
  else {
    static_assert(std::is_pointer_v<T>, "no type-info record for this type");
    return std::remove_pointer_t<T>::ClassRecord.typeInfo;
  }
}

}  // namespace System

// Defines `System::PTypeInfo Name()` for the record described by the arguments.
#define TAVRIL_TYPE_INFO(Name, ...)                                                                       \
  namespace {                                                                                             \
  constexpr auto TAVRIL_DESCRIBE_CAT(tavrilTypeRecord_, __LINE__) = __VA_ARGS__;                            \
  using TAVRIL_DESCRIBE_CAT(TavrilTypeHolder_, __LINE__) =                                                \
      ::System::detail::TypeInfoHolder<TAVRIL_DESCRIBE_CAT(tavrilTypeRecord_, __LINE__)>;                   \
  const ::System::detail::BuildAtLoad TAVRIL_DESCRIBE_CAT(tavrilTypeBuild_, __LINE__)                     \
      __attribute__((init_priority(105))){&TAVRIL_DESCRIBE_CAT(TavrilTypeHolder_, __LINE__)::Build};       \
  }                                                                                                       \
  ::System::PTypeInfo Name() { return TAVRIL_DESCRIBE_CAT(TavrilTypeHolder_, __LINE__)::Get(); }
