// The description that sits next to a class and generates its class record,
// its published-method, published-field and dynamic tables, its virtual
// slot table and its packed type-info record with the property records.
//
//   TAVRIL_DESCRIBE_CLASS(TWidget, "Widgets",
//       System::Properties(
//           System::Property("Count", System::TypeInfoOf<std::int32_t>,
//                            System::FieldAccess<&TWidget::count>(), System::Call<&TWidget::SetCount>())
//               .Default(0),
//           System::Property("Caption", &CaptionType, System::FieldAccess<&TWidget::caption>(),
//                            System::SlotAccess(2))
//               .Stored(System::Call<&TWidget::CaptionStored>())),
//       System::Methods(System::Method<&TWidget::Click>("Click")),
//       System::Fields(System::Field<&TWidget::okButton>("OkButton")),
//       System::Dynamics(System::Dynamic<&TWidget::Changed>(-1), System::Message<&TWidget::WmSize>(5)),
//       System::Slots(System::Slot<&TWidget::SetCaption>(2)));
//
// The parts after the unit name are optional and may come in any order.
// Property name indices: inherited properties keep theirs, a redeclared
// property reuses its parent's index, new ones follow in declaration order.
// Field accessors and published fields are single-inheritance data members
// (their offsets come from the member pointers, as the Itanium C++ ABI
// represents them). Accessor methods may take the property's index as a
// first `std::int32_t` parameter; readers return the value, writers take it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "runtime/class_model.h"  // (includes this file at its end)
#include "runtime/class_record.h"
#include "runtime/type_info_records.h"

namespace System {

class TObject;

using TypeInfoGetter = PTypeInfo (*)();

// ---- accessors

struct AccessorEntry {
  enum Kind : std::uint8_t { kNone, kField, kSlot, kCode, kConstant };
  Kind kind = kNone;
  std::int32_t value = 0;                 // slot number or constant
  std::uint32_t (*offset)() = nullptr;    // field offset
  AccessorThunk thunk = nullptr;          // code
};

namespace detail {

template <std::size_t I, class... Ts>
struct NthType {
  using type = void;
};
template <class T, class... Ts>
struct NthType<0, T, Ts...> {
  using type = T;
};
template <std::size_t I, class T, class... Ts>
struct NthType<I, T, Ts...> : NthType<I - 1, Ts...> {};

template <class M>
struct MemberTraits;

template <class R, class C, class... A>
struct MemberTraits<R (C::*)(A...)> {
  using Class = C;
  using Result = R;
  static constexpr std::size_t arity = sizeof...(A);
  template <std::size_t I>
  using Arg = std::remove_cvref_t<typename NthType<I, A...>::type>;
  template <auto M>
  static R Thunk(TObject* self, A... args) {
    return (static_cast<C*>(self)->*M)(static_cast<A&&>(args)...);
  }
};
template <class R, class C, class... A>
struct MemberTraits<R (C::*)(A...) const> : MemberTraits<R (C::*)(A...)> {
  template <auto M>
  static R Thunk(TObject* self, A... args) {
    return (static_cast<const C*>(self)->*M)(static_cast<A&&>(args)...);
  }
};
template <class T, class C>
struct MemberTraits<T C::*> {
  using Class = C;
  using Type = T;
};

template <auto Member>
std::uint32_t MemberOffset() {
  // A data member pointer is the member's byte offset in the Itanium ABI.
  auto pointer = Member;
  std::ptrdiff_t offset;
  static_assert(sizeof pointer == sizeof offset);
  std::memcpy(&offset, &pointer, sizeof offset);
  return static_cast<std::uint32_t>(offset);
}

template <class T>
struct IsShortString : std::false_type {};
template <std::size_t N>
struct IsShortString<ShortString<N>> : std::true_type {};

template <class T>
void PutValue(AccessorValue& v, const T& x) {
  if constexpr (std::is_same_v<T, TMethod>) {
    v.method = x;
    v.written = AccessorValue::kMethod;
  } else if constexpr (IsShortString<T>::value) {
    v.text.Assign(x.View());
    v.written = AccessorValue::kText;
  } else if constexpr (std::is_floating_point_v<T>) {
    v.real = x;
    v.written = AccessorValue::kReal;
  } else if constexpr (std::is_pointer_v<T>) {
    v.ordinal = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(x));
    v.written = AccessorValue::kOrdinal;
  } else {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "no accessor value of this type");
    v.ordinal = static_cast<std::int64_t>(x);
    v.written = AccessorValue::kOrdinal;
  }
}

template <class T>
T TakeValue(const AccessorValue& v) {
  if constexpr (std::is_same_v<T, TMethod>) {
    return v.method;
  } else if constexpr (IsShortString<T>::value) {
    return T(v.text.View());
  } else if constexpr (std::is_same_v<T, std::string_view>) {
    return v.text.View();
  } else if constexpr (std::is_same_v<T, ConstShortStringPtr>) {
    return v.text.Raw();
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(v.real);
  } else if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(static_cast<std::intptr_t>(v.ordinal));
  } else {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "no accessor value of this type");
    return static_cast<T>(v.ordinal);
  }
}

// The accessor thunk of a method: a reader returns the value (and may take
// the index), a writer takes the value (after the index, when it has one).
template <auto M>
void AccessorThunkOf(TObject* self, std::int32_t index, AccessorValue* v) {
  using T = MemberTraits<decltype(M)>;
  using C = typename T::Class;
  auto* object = static_cast<C*>(self);
  if constexpr (std::is_void_v<typename T::Result>) {
    if constexpr (T::arity == 1) {
      (object->*M)(TakeValue<typename T::template Arg<0>>(*v));
    } else {
      static_assert(T::arity == 2, "a writer takes the value, or the index and the value");
      (object->*M)(index, TakeValue<typename T::template Arg<1>>(*v));
    }
  } else {
    if constexpr (T::arity == 0) {
      PutValue(*v, (object->*M)());
    } else {
      static_assert(T::arity == 1, "a reader takes nothing or the index");
      PutValue(*v, (object->*M)(index));
    }
  }
  (void)index;
}

template <auto M>
const void* MethodCodeOf() {
  return reinterpret_cast<const void*>(&MemberTraits<decltype(M)>::template Thunk<M>);
}

// A message handler: the method takes the message record by reference or
// by pointer.
template <auto M>
void MessageThunk(TObject* self, void* message) {
  using T = MemberTraits<decltype(M)>;
  static_assert(T::arity == 1, "a message handler takes the message record");
  using P = typename T::template Arg<0>;
  auto* object = static_cast<typename T::Class*>(self);
  if constexpr (std::is_pointer_v<P>) {
    (object->*M)(static_cast<P>(message));
  } else {
    (object->*M)(*static_cast<P*>(message));
  }
}
template <auto M>
const void* MessageCodeOf() {
  return reinterpret_cast<const void*>(&MessageThunk<M>);
}

}  // namespace detail

// Reads or writes the data member `Member` (a member pointer).
template <auto Member>
constexpr AccessorEntry FieldAccess() {
  return AccessorEntry{AccessorEntry::kField, 0, &detail::MemberOffset<Member>, nullptr};
}
// Calls the method `M` (statically bound accessor).
template <auto M>
constexpr AccessorEntry Call() {
  return AccessorEntry{AccessorEntry::kCode, 0, nullptr, &detail::AccessorThunkOf<M>};
}
// Calls the method in virtual slot `slot`, looked up in the class of the
// instance (see Slots).
constexpr AccessorEntry SlotAccess(std::int32_t slot) { return AccessorEntry{AccessorEntry::kSlot, slot, nullptr, nullptr}; }
// Stored constants.
constexpr AccessorEntry StoredAlways() { return AccessorEntry{AccessorEntry::kConstant, 1, nullptr, nullptr}; }
constexpr AccessorEntry StoredNever() { return AccessorEntry{AccessorEntry::kConstant, 0, nullptr, nullptr}; }

// The code address a published method or dynamic method is entered at; a
// method pointer bound to `M` holds this address.
template <auto M>
const void* MethodCode() {
  return detail::MethodCodeOf<M>();
}

// A method pointer to member `M` of `object`.
template <auto M>
TMethod MakeMethod(TObject* object) {
  return TMethod{detail::MethodCodeOf<M>(), object};
}

// Calls a method pointer whose method has the signature `Signature`, e.g.
// CallMethod<void(TObject*)>(onChange, sender).
template <class Signature>
struct MethodCall;
template <class R, class... A>
struct MethodCall<R(A...)> {
  static R Call(const TMethod& m, A... args) {
    return reinterpret_cast<R (*)(TObject*, A...)>(const_cast<void*>(m.Code))(m.Data, static_cast<A&&>(args)...);
  }
};
template <class Signature, class... A>
decltype(auto) CallMethod(const TMethod& m, A&&... args) {
  return MethodCall<Signature>::Call(m, static_cast<A&&>(args)...);
}

// ---- properties

struct PropertyEntry {
  std::string_view name;
  TypeInfoGetter type = nullptr;
  AccessorEntry read{};
  AccessorEntry write{};
  AccessorEntry stored = StoredAlways();
  std::int32_t index = kNoIndex;
  std::int32_t defaultValue = kNoDefault;

  constexpr PropertyEntry Stored(AccessorEntry s) const {
    PropertyEntry p = *this;
    p.stored = s;
    return p;
  }
  constexpr PropertyEntry Default(std::int32_t value) const {
    PropertyEntry p = *this;
    p.defaultValue = value;
    return p;
  }
  constexpr PropertyEntry Index(std::int32_t value) const {
    PropertyEntry p = *this;
    p.index = value;
    return p;
  }
};

constexpr PropertyEntry Property(std::string_view name, TypeInfoGetter type, AccessorEntry read,
                                AccessorEntry write = AccessorEntry{}) {
  return PropertyEntry{name, type, read, write};
}

// ---- published methods and fields, dynamic methods, virtual slots

struct MethodEntry {
  std::string_view name;
  const void* (*code)();
};
template <auto M>
constexpr MethodEntry Method(std::string_view name) {
  return MethodEntry{name, &detail::MethodCodeOf<M>};
}

struct FieldEntry {
  std::string_view name;
  std::uint32_t (*offset)();
  TClass fieldClass;
};
// A published field: a data member that points to an instance of a class.
template <auto Member>
constexpr FieldEntry Field(std::string_view name) {
  using T = typename detail::MemberTraits<decltype(Member)>::Type;
  static_assert(std::is_pointer_v<T>, "a published field holds an object reference");
  return FieldEntry{name, &detail::MemberOffset<Member>, &std::remove_pointer_t<T>::ClassRecord};
}

struct DynamicEntry {
  std::int32_t index;
  const void* (*code)();
};
// A dynamic method (negative index by convention); called with
// CallDynamic<R(Args...)>(index, instance, args...).
template <auto M>
constexpr DynamicEntry Dynamic(std::int32_t index) {
  return DynamicEntry{index, &detail::MethodCodeOf<M>};
}
// A message handler for message number `number` (0 or more).
template <auto M>
constexpr DynamicEntry Message(std::int32_t number) {
  return DynamicEntry{number, &detail::MessageCodeOf<M>};
}

// A virtual slot the class introduces or overrides, for accessors that
// name it with SlotAccess; `M` is called with C++ virtual dispatch.
template <auto M>
constexpr VirtualSlotEntry Slot(std::int32_t slot) {
  return VirtualSlotEntry{slot, &detail::AccessorThunkOf<M>};
}

template <class T, std::size_t N>
struct DescriptionPart {
  std::array<T, N> items;
};
template <class... P>
constexpr DescriptionPart<PropertyEntry, sizeof...(P)> Properties(P... p) {
  return {{{p...}}};
}
template <class... P>
constexpr DescriptionPart<MethodEntry, sizeof...(P)> Methods(P... p) {
  return {{{p...}}};
}
template <class... P>
constexpr DescriptionPart<FieldEntry, sizeof...(P)> Fields(P... p) {
  return {{{p...}}};
}
template <class... P>
constexpr DescriptionPart<DynamicEntry, sizeof...(P)> Dynamics(P... p) {
  return {{{p...}}};
}
template <class... P>
constexpr DescriptionPart<VirtualSlotEntry, sizeof...(P)> Slots(P... p) {
  return {{{p...}}};
}

// ---- the whole description

template <std::size_t NP, std::size_t NM, std::size_t NF, std::size_t ND, std::size_t NS>
struct ClassDescription {
  std::string_view className;
  std::string_view unitName;
  std::array<PropertyEntry, NP> properties;
  std::array<MethodEntry, NM> methods;
  std::array<FieldEntry, NF> fields;
  std::array<DynamicEntry, ND> dynamics;
  std::array<VirtualSlotEntry, NS> slots;

  static constexpr std::size_t Clip(std::size_t n) { return n > 255 ? 255 : n; }
  constexpr std::size_t TypeInfoSize() const {
    std::size_t n = 1 + 1 + Clip(className.size()) + 8 + 8 + 2 + 1 + Clip(unitName.size()) + 2;
    for (const auto& p : properties) n += kPropFixedSize + 1 + Clip(p.name.size());
    return n;
  }
  constexpr std::size_t MethodTableSize() const {
    if (NM == 0) return 0;
    std::size_t n = 2;
    for (const auto& m : methods) n += kMethodEntryFixed + 1 + Clip(m.name.size());
    return n;
  }
  constexpr std::size_t FieldTableSize() const {
    if (NF == 0) return 0;
    std::size_t n = kFieldTableHeader;
    for (const auto& f : fields) n += kFieldEntryFixed + 1 + Clip(f.name.size());
    return n;
  }
  constexpr std::size_t FieldClassTableSize() const { return NF == 0 ? 0 : 2 + kAddressSize * NF; }
  constexpr std::size_t DynamicTableSize() const { return ND == 0 ? 0 : 4 + (4 + kAddressSize) * ND; }
};

namespace detail {

template <class T, class... Parts>
struct PartCount : std::integral_constant<std::size_t, 0> {};
template <class T, std::size_t N, class... Rest>
struct PartCount<T, DescriptionPart<T, N>, Rest...> : std::integral_constant<std::size_t, N> {};
template <class T, class First, class... Rest>
struct PartCount<T, First, Rest...> : PartCount<T, Rest...> {};

template <class T, std::size_t N, class... Parts>
constexpr std::array<T, N> PickPart(const Parts&... parts) {
  std::array<T, N> out{};
  if constexpr (sizeof...(Parts) > 0) {
    auto take = [&](const auto& part) {
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(part)>, DescriptionPart<T, N>>) out = part.items;
    };
    (take(parts), ...);
  }
  return out;
}

// The unqualified class name from the spelling in the description.
constexpr std::string_view LastNamePart(std::string_view spelled) {
  std::size_t colon = spelled.rfind(':');
  std::string_view name = colon == std::string_view::npos ? spelled : spelled.substr(colon + 1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  return name;
}

}  // namespace detail

template <class... Parts>
constexpr auto DescribeClass(std::string_view spelledName, std::string_view unitName, const Parts&... parts) {
  constexpr std::size_t np = detail::PartCount<PropertyEntry, Parts...>::value;
  constexpr std::size_t nm = detail::PartCount<MethodEntry, Parts...>::value;
  constexpr std::size_t nf = detail::PartCount<FieldEntry, Parts...>::value;
  constexpr std::size_t nd = detail::PartCount<DynamicEntry, Parts...>::value;
  constexpr std::size_t ns = detail::PartCount<VirtualSlotEntry, Parts...>::value;
  return ClassDescription<np, nm, nf, nd, ns>{detail::LastNamePart(spelledName),
                                              unitName,
                                              detail::PickPart<PropertyEntry, np>(parts...),
                                              detail::PickPart<MethodEntry, nm>(parts...),
                                              detail::PickPart<FieldEntry, nf>(parts...),
                                              detail::PickPart<DynamicEntry, nd>(parts...),
                                              detail::PickPart<VirtualSlotEntry, ns>(parts...)};
}

namespace detail {

// What the table builder needs from a description, without its sizes.
struct ClassBuildInput {
  TClass cls;
  std::string_view className;
  std::string_view unitName;
  const PropertyEntry* properties;
  std::size_t propertyCount;
  const MethodEntry* methods;
  std::size_t methodCount;
  const FieldEntry* fields;
  std::size_t fieldCount;
  const DynamicEntry* dynamics;
  std::size_t dynamicCount;
  std::uint8_t* typeInfo;
  std::uint8_t* methodTable;
  std::uint8_t* fieldTable;
  std::uint8_t* fieldClassTable;
  std::uint8_t* dynamicTable;
};
// Fills the type-info record and the tables (the parent's first).
void BuildClassTables(const ClassBuildInput& in);

template <std::size_t N>
struct alignas(8) TypeInfoStorage {
  TTypeInfo head;
  std::uint8_t rest[N - 2];
};

template <std::size_t N>
struct alignas(8) TableStorage {
  std::uint8_t bytes[N == 0 ? 1 : N];
};

// Runs a build function while the program loads, before ordinary static
// initialisation, so that no initialiser sees an unfilled record.
struct BuildAtLoad {
  explicit BuildAtLoad(void (*build)()) { build(); }
};

template <class C, const auto& Desc>
struct ClassImages {
  static inline TypeInfoStorage<Desc.TypeInfoSize()> typeInfo{};
  static inline TableStorage<Desc.MethodTableSize()> methodTable{};
  static inline TableStorage<Desc.FieldTableSize()> fieldTable{};
  static inline TableStorage<Desc.FieldClassTableSize()> fieldClassTable{};
  static inline TableStorage<Desc.DynamicTableSize()> dynamicTable{};
  static constexpr VirtualSlotTable slotTable{static_cast<std::uint32_t>(Desc.slots.size()), Desc.slots.data()};

  static void Build() {
    static bool built = false;
    if (built) return;
    built = true;
    BuildClassTables(ClassBuildInput{
        &C::ClassRecord, Desc.className, Desc.unitName, Desc.properties.data(), Desc.properties.size(),
        Desc.methods.data(), Desc.methods.size(), Desc.fields.data(), Desc.fields.size(), Desc.dynamics.data(),
        Desc.dynamics.size(), reinterpret_cast<std::uint8_t*>(&typeInfo), methodTable.bytes, fieldTable.bytes,
        fieldClassTable.bytes, dynamicTable.bytes});
  }

  static constexpr TClass ParentRecord() {
    if constexpr (std::is_same_v<C, TObject>) {
      return nullptr;
    } else {
      return &C::Inherited::ClassRecord;
    }
  }

  static constexpr TClassRecord Record(ConstShortStringPtr className) {
    static_assert(std::is_same_v<typename C::Self, C>, "the class needs TAVRIL_CLASS(...) in its body");
    static_assert(sizeof(C) <= 0xFFFFFFu, "instance too large");
    return TClassRecord{&typeInfo.head,
                        Desc.fields.size() ? fieldTable.bytes : nullptr,
                        Desc.methods.size() ? methodTable.bytes : nullptr,
                        Desc.dynamics.size() ? dynamicTable.bytes : nullptr,
                        className,
                        static_cast<std::uint32_t>(sizeof(C)),
                        ParentRecord(),
                        &UnhandledMessageOf<C>,
                        &AllocateInstanceOf<C>,
                        &ReleaseInstanceOf<C>,
                        &DestroyOf<C>,
                        std::is_abstract_v<C> ? nullptr : &InitializeInstanceOf<C>,
                        Desc.slots.size() ? &slotTable : nullptr,
                        &Build,
                        static_cast<std::uint32_t>(alignof(C))};
  }
};

// The class name as a short string, built at compile time.
template <std::size_t N>
struct ShortName {
  unsigned char bytes[N + 1];
};
template <const auto& Desc>
constexpr auto MakeShortName() {
  constexpr std::size_t n = Desc.className.size() > 255 ? 255 : Desc.className.size();
  ShortName<n> s{};
  s.bytes[0] = static_cast<unsigned char>(n);
  for (std::size_t i = 0; i < n; ++i) s.bytes[i + 1] = static_cast<unsigned char>(Desc.className[i]);
  return s;
}

}  // namespace detail

}  // namespace System

#define TAVRIL_DESCRIBE_CAT2(a, b) a##b
#define TAVRIL_DESCRIBE_CAT(a, b) TAVRIL_DESCRIBE_CAT2(a, b)

// Generates the class record of `Class` (declared with TAVRIL_CLASS) and
// its tables. Use once per class, at namespace scope of one .cpp file.
#define TAVRIL_DESCRIBE_CLASS(Class, unit, ...)                                                            \
  namespace {                                                                                              \
  constexpr auto TAVRIL_DESCRIBE_CAT(tavrilClassDescription_, __LINE__) =                                  \
      ::System::DescribeClass(#Class, unit __VA_OPT__(, ) __VA_ARGS__);                                    \
  constexpr auto TAVRIL_DESCRIBE_CAT(tavrilClassName_, __LINE__) =                                         \
      ::System::detail::MakeShortName<TAVRIL_DESCRIBE_CAT(tavrilClassDescription_, __LINE__)>();           \
  using TAVRIL_DESCRIBE_CAT(TavrilClassImages_, __LINE__) =                                                \
      ::System::detail::ClassImages<Class, TAVRIL_DESCRIBE_CAT(tavrilClassDescription_, __LINE__)>;        \
  const ::System::detail::BuildAtLoad TAVRIL_DESCRIBE_CAT(tavrilClassBuild_, __LINE__)                     \
      __attribute__((init_priority(110))){&TAVRIL_DESCRIBE_CAT(TavrilClassImages_, __LINE__)::Build};       \
  }                                                                                                        \
  constinit const ::System::TClassRecord Class::ClassRecord =                                              \
      TAVRIL_DESCRIBE_CAT(TavrilClassImages_, __LINE__)::Record(                                          \
          TAVRIL_DESCRIBE_CAT(tavrilClassName_, __LINE__).bytes)
