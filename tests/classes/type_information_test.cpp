/*
 * Checks that the property, method and slot descriptions given to TAVRIL_DESCRIBE_CLASS become
 * type-info records with the expected byte layout, and that the Classes routines find, list, read,
 * write and test them. TProps carries one field or accessor method for each kind of property;
 * TMoreProps derives from it, adds one property and redeclares Count under another spelling;
 * TWideReader and TNames exist only to test narrowing and name ordering. Each fixture test gets a
 * fresh TProps and TMoreProps, and journal shows which writer methods ran.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "classes/type_information.h"
#include "runtime/class_model.h"
#include "runtime/type_info_builders.h"

namespace TypeInfoTest {

using System::ShortString;
using System::TMethod;
using System::TObject;

// SetCount appends "SetCount(v);" here, so a test can tell a method writer from a field write. The
// fixture clears it in SetUp.
std::string journal;

// Fields and methods that the descriptions below reach either by offset (FieldAccess), by direct
// call (Call) or through the numbered virtual slots (SlotAccess).
class TProps : public TObject {
  TAVRIL_CLASS(TProps, TObject)
 public:
  std::int8_t small = 0;
  std::uint8_t octet = 0;
  // Sits right after octet, so a write wider than one byte into Octet would show up here.
  std::int8_t afterOctet = 0;
  std::int32_t count = 0;
  std::uint8_t align = 0;
  std::uint16_t kinds = 0;
  TObject* link = nullptr;
  ShortString<63> caption;
  ShortString<255> title;
  double ratio = 0;
  std::int64_t price = 0;
  float weight = 0;
  std::int64_t total = 0;
  long double exact = 0;
  std::int32_t items[4] = {};
  TMethod onChange{};
  TMethod handler{};
  long double rate = 0;
  // Read by the Stored accessor of Count: clearing it makes IsPropertyStored false for that
  // property.
  bool storeCount = true;
  // Returned by IsCaptionStored, which is Caption's Stored accessor, so Caption starts out as not
  // stored.
  bool storeCaption = false;
  std::int32_t never = 0;

  void SetCount(std::int32_t v) {
    journal += "SetCount(" + std::to_string(v) + ");";
    count = v;
  }
  // Doubles the field so that a read through this method (the redeclared COUNT) can be told apart
  // from a plain field read: count 21 reads as 42.
  std::int32_t GetCount() const { return count * 2; }
  // Reached through slot 0, so a call made via the Title property dispatches on the instance's
  // real class.
  virtual ShortString<255> GetTitle() { return title; }
  // Slot 1, the Title writer; TMoreProps overrides it.
  virtual void SetTitle(const ShortString<255>& t) { title = t; }
  // The Item1 property passes its Index value 1 as the first argument.
  std::int32_t GetItem(std::int32_t index) const { return items[index]; }
  void SetItem(std::int32_t index, std::int32_t v) { items[index] = v; }
  bool IsCaptionStored() const { return storeCaption; }
  long double GetRate() const { return rate; }
  void SetRate(long double r) { rate = r; }
  TMethod GetHandler() const { return handler; }
  void SetHandler(TMethod m) { handler = m; }
  void Changed(TObject*) {}
};

// Derived class whose description adds Extra and redeclares Count as COUNT with method accessors.
class TMoreProps : public TProps {
  TAVRIL_CLASS(TMoreProps, TProps)
 public:
  std::uint16_t extra = 0;
  // Appends "!", so a Title written through slot 1 on a TMoreProps reads back as "plain!".
  void SetTitle(const ShortString<255>& t) override {
    title = t;
    title.Append("!");
  }
};

// A reader whose result is wider than its property's type.
class TWideReader : public TObject {
  // GetRaw returns a full 32-bit value that the readers in its description must cut down to each
  // property's ordinal type.
  TAVRIL_CLASS(TWideReader, TObject)
 public:
  std::int32_t raw = 0;
  std::int32_t GetRaw() const { return raw; }
};

// Every property of this class reads the same field v. Only the names matter, plus one
// double-typed name so that a float filter matches exactly one property.
class TNames : public TObject {
  TAVRIL_CLASS(TNames, TObject)
 public:
  std::int32_t v = 0;
};

}  // namespace TypeInfoTest

using namespace TypeInfoTest;

// A string type with maximum length 63, so writes to Caption are cut to 63 characters. The
// Currency type below is stored as a 64-bit integer scaled by 10000.
TAVRIL_TYPE_INFO(Caption63TypeInfo, System::StringType{"TCaption", 63})
TAVRIL_TYPE_INFO(CurrencyTypeInfo, System::FloatType{"Currency", System::ftCurr})

namespace {
using System::FieldAccess;
using System::Property;
// Default value for Count; PropDefault then reports 0 instead of kNoDefault.
constexpr std::int32_t kInt = 0;
}  // namespace

// Eighteen properties, and their order sets the name indices 0 to 17. Title has slot accessors
// that name slots 0 and 1, declared in Slots at the end. Changed is listed in Methods so that
// FindMethodName can turn its code address back into a name.
TAVRIL_DESCRIBE_CLASS(
    TypeInfoTest::TProps, "PropUnit",
    System::Properties(
        Property("Small", System::TypeInfoOf<std::int8_t>, FieldAccess<&TProps::small>(), FieldAccess<&TProps::small>()),
        Property("Octet", System::TypeInfoOf<std::uint8_t>, FieldAccess<&TProps::octet>(), FieldAccess<&TProps::octet>()),
        Property("Count", System::TypeInfoOf<std::int32_t>, FieldAccess<&TProps::count>(), System::Call<&TProps::SetCount>())
            .Stored(FieldAccess<&TProps::storeCount>())
            .Default(kInt),
        Property("Align", Classes::TAlignmentTypeInfo, FieldAccess<&TProps::align>(), FieldAccess<&TProps::align>()).Default(0),
        Property("Kinds", Classes::TTypeKindsTypeInfo, FieldAccess<&TProps::kinds>(), FieldAccess<&TProps::kinds>()),
        Property("Link", System::TypeInfoOf<TObject*>, FieldAccess<&TProps::link>(), FieldAccess<&TProps::link>()),
        Property("Caption", Caption63TypeInfo, FieldAccess<&TProps::caption>(), FieldAccess<&TProps::caption>())
            .Stored(System::Call<&TProps::IsCaptionStored>()),
        Property("Title", System::TypeInfoOf<ShortString<255>>, System::SlotAccess(0), System::SlotAccess(1)),
        Property("Ratio", System::TypeInfoOf<double>, FieldAccess<&TProps::ratio>(), FieldAccess<&TProps::ratio>()),
        Property("Price", CurrencyTypeInfo, FieldAccess<&TProps::price>(), FieldAccess<&TProps::price>()),
        Property("Weight", System::TypeInfoOf<float>, FieldAccess<&TProps::weight>(), FieldAccess<&TProps::weight>()),
        Property("Total", System::CompTypeInfo, FieldAccess<&TProps::total>(), FieldAccess<&TProps::total>()),
        Property("Exact", System::TypeInfoOf<long double>, FieldAccess<&TProps::exact>(), FieldAccess<&TProps::exact>()),
        Property("Item1", System::TypeInfoOf<std::int32_t>, System::Call<&TProps::GetItem>(), System::Call<&TProps::SetItem>())
            .Index(1),
        Property("OnChange", Classes::TNotifyEventTypeInfo, FieldAccess<&TProps::onChange>(), FieldAccess<&TProps::onChange>()),
        Property("Handler", Classes::TNotifyEventTypeInfo, System::Call<&TProps::GetHandler>(), System::Call<&TProps::SetHandler>()),
        Property("Rate", System::TypeInfoOf<long double>, System::Call<&TProps::GetRate>(), System::Call<&TProps::SetRate>()),
        Property("Never", System::TypeInfoOf<std::int32_t>, FieldAccess<&TProps::never>(), FieldAccess<&TProps::never>())
            .Stored(System::StoredNever())),
    System::Methods(System::Method<&TProps::Changed>("Changed")),
    System::Slots(System::Slot<&TProps::GetTitle>(0), System::Slot<&TProps::SetTitle>(1)));

// Extra receives the next name index, 18. COUNT matches the inherited Count without regard to
// case, keeps index 2 and reads through GetCount.
TAVRIL_DESCRIBE_CLASS(
    TypeInfoTest::TMoreProps, "PropUnit",
    System::Properties(
        Property("Extra", System::TypeInfoOf<std::uint16_t>, FieldAccess<&TMoreProps::extra>(), FieldAccess<&TMoreProps::extra>()),
        Property("COUNT", System::TypeInfoOf<std::int32_t>, System::Call<&TProps::GetCount>(), System::Call<&TProps::SetCount>())));

// Read-only properties of five ordinal widths, all reading through the same int32 getter.
TAVRIL_DESCRIBE_CLASS(
    TypeInfoTest::TWideReader, "PropUnit",
    System::Properties(Property("AsByte", System::TypeInfoOf<std::uint8_t>, System::Call<&TWideReader::GetRaw>()),
                       Property("AsShortint", System::TypeInfoOf<std::int8_t>, System::Call<&TWideReader::GetRaw>()),
                       Property("AsSmallInt", System::TypeInfoOf<std::int16_t>, System::Call<&TWideReader::GetRaw>()),
                       Property("AsSmallWord", System::TypeInfoOf<std::uint16_t>, System::Call<&TWideReader::GetRaw>()),
                       Property("AsLongint", System::TypeInfoOf<std::int32_t>, System::Call<&TWideReader::GetRaw>())));

// The names are chosen to test the sort: two that differ only in case, one that is a prefix of
// another, a single capital, and an underscore.
TAVRIL_DESCRIBE_CLASS(
    TypeInfoTest::TNames, "PropUnit",
    System::Properties(Property("ab", System::TypeInfoOf<std::int32_t>, FieldAccess<&TNames::v>()),
                       Property("_", System::TypeInfoOf<std::int32_t>, FieldAccess<&TNames::v>()),
                       Property("AA", System::TypeInfoOf<std::int32_t>, FieldAccess<&TNames::v>()),
                       Property("B", System::TypeInfoOf<std::int32_t>, FieldAccess<&TNames::v>()),
                       Property("a", System::TypeInfoOf<double>, FieldAccess<&TNames::v>())));

namespace {

using namespace Classes;
using System::PPropInfo;
using System::PTypeInfo;

// Turns a length-prefixed string into a std::string for comparisons.
std::string Str(System::ConstShortStringPtr s) { return std::string(System::ShortView(s)); }
ShortString<255> S(const char* text) { return ShortString<255>(text); }

// The EXPECT records a failure that includes the name, but the null result is still returned to
// the caller.
PPropInfo Prop(System::TClass cls, const char* name) {
  PPropInfo p = FindProperty(cls->typeInfo, S(name).Raw());
  EXPECT_NE(p, nullptr) << name;
  return p;
}

// Each test starts with an empty journal and new instances, which TearDown frees.
struct TypeInformation : testing::Test {
  TProps* props = nullptr;
  TMoreProps* more = nullptr;
  void SetUp() override {
    journal.clear();
    props = System::Create<TProps>();
    more = System::Create<TMoreProps>();
  }
  void TearDown() override {
    props->Free();
    more->Free();
  }
};

// Checks the class record: parent, total and own property counts, unit name, and that own
// properties sit in index order.
TEST_F(TypeInformation, ClassRecordsListTheirOwnPropertiesWithNameIndices) {
  PTypeInfo info = TProps::ClassRecord.typeInfo;
  EXPECT_EQ(info->Kind, System::tkClass);
  EXPECT_EQ(TypeDataOf(info), info->Bytes() + 2 + 6);  // after kind and "TProps"
  System::ClassTypeData d = System::ReadClassTypeData(info);
  EXPECT_EQ(d.classRef, &TProps::ClassRecord);
  EXPECT_EQ(d.parentInfo, &System::TObjectTypeInfo);
  // The total property count includes inherited properties; TObject adds none, so it equals
  // ownCount here.
  EXPECT_EQ(d.propertyCount, 18);
  EXPECT_EQ(Str(d.unitName), "PropUnit");
  ASSERT_EQ(d.ownCount, 18);
  PPropInfo p = d.firstOwn;
  // NextPropInfo steps through the packed records, and the name indices run 0, 1, 2, … in
  // declaration order.
  for (int i = 0; i < 18; ++i, p = System::NextPropInfo(p)) EXPECT_EQ(System::PropNameIndex(p), i);

  // The derived class: one new property after the inherited ones, and a
  // redeclared one that keeps its parent's index.
  System::ClassTypeData m = System::ReadClassTypeData(TMoreProps::ClassRecord.typeInfo);
  EXPECT_EQ(m.parentInfo, info);
  EXPECT_EQ(m.propertyCount, 19);
  ASSERT_EQ(m.ownCount, 2);
  EXPECT_EQ(Str(System::PropName(m.firstOwn)), "Extra");
  EXPECT_EQ(System::PropNameIndex(m.firstOwn), 18);
  EXPECT_EQ(System::PropNameIndex(System::NextPropInfo(m.firstOwn)), 2);
}

// A field accessor has 0xFF in its top byte and the member offset below it. A slot accessor has
// 0xFE, and slot 1 adds 8 to the low part. A method accessor is a plain code address, so its top
// byte is 0 and it is above 0xFF. A stored word of 1 means always stored and 0 means never.
TEST_F(TypeInformation, AccessorWordsKeepTheirEncodings) {
  PPropInfo small = Prop(&TProps::ClassRecord, "Small");
  EXPECT_EQ(System::PropReadAccessor(small), 0xFF00000000000000ull | System::detail::MemberOffset<&TProps::small>());
  EXPECT_EQ(System::PropStoredAccessor(small), 1u);
  EXPECT_EQ(System::PropIndex(small), System::kNoIndex);
  EXPECT_EQ(System::PropDefault(small), System::kNoDefault);
  PPropInfo title = Prop(&TProps::ClassRecord, "Title");
  EXPECT_EQ(System::PropReadAccessor(title), 0xFE00000000000000ull);
  EXPECT_EQ(System::PropWriteAccessor(title), 0xFE00000000000008ull);
  PPropInfo count = Prop(&TProps::ClassRecord, "Count");
  EXPECT_EQ(System::PropWriteAccessor(count) >> 56, 0u) << "a code address";
  EXPECT_GT(System::PropWriteAccessor(count), 0xFFu);
  EXPECT_EQ(System::PropDefault(count), 0);
  EXPECT_EQ(System::PropStoredAccessor(Prop(&TProps::ClassRecord, "Never")), 0u);
  EXPECT_EQ(System::PropIndex(Prop(&TProps::ClassRecord, "Item1")), 1);
  // Class-typed properties point at the class's own type record, here TObject's.
  EXPECT_EQ(System::PropType(count), System::LongintTypeInfo());
  EXPECT_EQ(System::PropType(Prop(&TProps::ClassRecord, "Link")), &System::TObjectTypeInfo);
}

// Looks in the derived class's own table before the parent's, compares names without case and
// needs the whole name to match.
TEST_F(TypeInformation, FindPropertySearchesOwnTableFirstWithoutCase) {
  // Both Count and COUNT match "count", and the own table wins, so the redeclared record is the
  // one returned.
  PPropInfo redeclared = FindProperty(TMoreProps::ClassRecord.typeInfo, S("count").Raw());
  ASSERT_NE(redeclared, nullptr);
  EXPECT_EQ(Str(System::PropName(redeclared)), "COUNT");
  EXPECT_EQ(Str(System::PropName(Prop(&TMoreProps::ClassRecord, "TITLE"))), "Title");
  struct Case {
    const char* name;
    bool found;
  } cases[] = {{"Octet", true}, {"octet", true}, {"OCTET", true}, {"Octets", false}, {"Octe", false}, {"", false},
               {"Extra", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindProperty(TProps::ClassRecord.typeInfo, S(c.name).Raw()) != nullptr, c.found) << c.name;
  }
  EXPECT_EQ(FindProperty(&System::TObjectTypeInfo, S("Octet").Raw()), nullptr);
}

// The array is indexed by name index and needs one entry for each of the 19 properties. Where a
// derived record shares an index, it replaces the parent's, so slot 2 holds COUNT.
TEST_F(TypeInformation, CollectPropertiesTakesTheMostDerivedRecordPerIndex) {
  PPropInfo list[19];
  CollectProperties(TMoreProps::ClassRecord.typeInfo, list);
  EXPECT_EQ(Str(System::PropName(list[2])), "COUNT");
  EXPECT_EQ(Str(System::PropName(list[0])), "Small");
  EXPECT_EQ(Str(System::PropName(list[18])), "Extra");
  for (PPropInfo p : list) EXPECT_NE(p, nullptr);
}

// A filter of 0 matches nothing, and a null list still returns the count. The float kind also
// covers the Currency (Price) and Comp (Total) properties, which gives six.
TEST_F(TypeInformation, ListPropertiesFiltersByKindAndSortsByName) {
  PTypeInfo info = TProps::ClassRecord.typeInfo;
  PPropInfo list[18];
  EXPECT_EQ(ListProperties(info, 0, list), 0);
  EXPECT_EQ(ListProperties(info, 0xFFFF, nullptr), 18);
  const System::TTypeKinds floats = System::KindBit(System::tkFloat);
  ASSERT_EQ(ListProperties(info, floats, list), 6);
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) names.push_back(Str(System::PropName(list[i])));
  EXPECT_EQ(names, (std::vector<std::string>{"Exact", "Price", "Rate", "Ratio", "Total", "Weight"}));
  EXPECT_EQ(ListProperties(&System::TObjectTypeInfo, 0xFFFF, list), 0);

  // Bit 5 cleared for the order; equal prefixes put the shorter name first.
  PPropInfo names5[5];
  ASSERT_EQ(ListProperties(TNames::ClassRecord.typeInfo, 0xFFFF, names5), 5);
  std::string order;
  for (PPropInfo p : names5) order += Str(System::PropName(p)) + " ";
  // Clearing bit 5 folds 'b' to 'B' (0x42), which sorts after 'A' (0x41), so AA precedes ab. '_'
  // is 0x5F with bit 5 already clear, so it sorts after every letter.
  EXPECT_EQ(order, "a AA ab B _ ");
  EXPECT_EQ(ListProperties(TNames::ClassRecord.typeInfo, System::KindBit(System::tkFloat), names5), 1);
}

// Reads sign- or zero-extend by the property's ordinal type: an int8 0xFF reads as -1, a uint8
// 0xFF as 255, and the two-byte set as 65535.
TEST_F(TypeInformation, OrdinalPropertiesNarrowByTheirOrdinalType) {
  props->small = static_cast<std::int8_t>(0xFF);
  props->octet = 0xFF;
  props->kinds = 0xFFFF;
  EXPECT_EQ(GetOrdinalProperty(props, Prop(&TProps::ClassRecord, "Small")), -1);
  EXPECT_EQ(GetOrdinalProperty(props, Prop(&TProps::ClassRecord, "Octet")), 255);
  EXPECT_EQ(GetOrdinalProperty(props, Prop(&TProps::ClassRecord, "Kinds")), 65535);
  // A one-byte field receives only the low byte.
  props->afterOctet = 7;
  // 0x1FE keeps only its low byte, 0xFE.
  SetOrdinalProperty(props, Prop(&TProps::ClassRecord, "Octet"), 0x1FE);
  EXPECT_EQ(props->octet, 0xFE);
  EXPECT_EQ(props->afterOctet, 7);
  SetOrdinalProperty(props, Prop(&TProps::ClassRecord, "Align"), 2);
  EXPECT_EQ(props->align, 2);
  // Field read, method write with the full value.
  SetOrdinalProperty(props, Prop(&TProps::ClassRecord, "Count"), -5);
  EXPECT_EQ(journal, "SetCount(-5);");
  EXPECT_EQ(GetOrdinalProperty(props, Prop(&TProps::ClassRecord, "Count")), -5);
  // The method reader of the redeclared property.
  more->count = 21;
  // The name lookup on TMoreProps returns COUNT, whose GetCount gives 21 * 2.
  EXPECT_EQ(GetOrdinalProperty(more, Prop(&TMoreProps::ClassRecord, "Count")), 42);
  // Indexed accessors receive the index.
  SetOrdinalProperty(props, Prop(&TProps::ClassRecord, "Item1"), 99);
  EXPECT_EQ(props->items[1], 99);
  props->items[1] = 17;
  EXPECT_EQ(GetOrdinalProperty(props, Prop(&TProps::ClassRecord, "Item1")), 17);
  // Class-typed values are pointer-wide.
  SetOrdinalProperty(props, Prop(&TProps::ClassRecord, "Link"), reinterpret_cast<std::intptr_t>(more));
  EXPECT_EQ(props->link, more);
  EXPECT_EQ(GetOrdinalProperty(props, Prop(&TProps::ClassRecord, "Link")), reinterpret_cast<std::intptr_t>(more));
}

// The same narrowing applies to method results: 0x1FF as Byte gives 0xFF = 255, and as Shortint
// gives -1. 0x18000 as SmallInt keeps 0x8000 = -32768. -1 as SmallWord gives 65535.
TEST(TypeInfoRecords, MethodReadersAreNarrowedLikeFields) {
  TWideReader* r = System::Create<TWideReader>();
  struct Case {
    const char* property;
    std::int32_t raw;
    std::intptr_t expected;
  } cases[] = {
      {"AsByte", 0x1FF, 255},         {"AsShortint", 0x1FF, -1},          {"AsSmallInt", 0x18000, -32768},
      {"AsSmallWord", -1, 65535},     {"AsLongint", -5, -5},
  };
  for (const Case& c : cases) {
    r->raw = c.raw;
    EXPECT_EQ(GetOrdinalProperty(r, Prop(&TWideReader::ClassRecord, c.property)), c.expected) << c.property;
  }
  r->Free();
}

TEST_F(TypeInformation, StringPropertiesTruncateToTheTypesMaximum) {
  const std::string longText(70, 'x');
  // 72 characters go in; the string type's maximum keeps the first 63, so the "yz" is lost.
  SetStringProperty(props, Prop(&TProps::ClassRecord, "Caption"), S((longText + "yz").c_str()).Raw());
  EXPECT_EQ(props->caption.Length(), 63);
  EXPECT_EQ(std::string(GetStringProperty(props, Prop(&TProps::ClassRecord, "Caption")).View()), std::string(63, 'x'));
  // Through the virtual slots, looked up from the instance's class.
  SetStringProperty(props, Prop(&TProps::ClassRecord, "Title"), S("plain").Raw());
  // The property record is TProps's in both calls, yet on `more` the slot resolves to the
  // TMoreProps override.
  SetStringProperty(more, Prop(&TProps::ClassRecord, "Title"), S("plain").Raw());
  EXPECT_EQ(std::string(GetStringProperty(props, Prop(&TProps::ClassRecord, "Title")).View()), "plain");
  EXPECT_EQ(std::string(GetStringProperty(more, Prop(&TProps::ClassRecord, "Title")).View()), "plain!");
}

// Each float type converts on write. Currency multiplies by 10000 and rounds, so 1.23456 becomes
// 12345.6 and then 12346. Comp rounds to an integer, so 2.5 becomes 2 and -7.75 becomes -8. Single
// and Double keep what their C++ type can hold.
TEST_F(TypeInformation, FloatPropertiesConvertToTheirStorageFormat) {
  SetFloatProperty(props, Prop(&TProps::ClassRecord, "Price"), 1.23456L);
  EXPECT_EQ(props->price, 12346);
  EXPECT_EQ(GetFloatProperty(props, Prop(&TProps::ClassRecord, "Price")), 12346 / 10000.0L);
  // -0.00005 times 10000 is -0.5; rounding half to even gives 0.
  SetFloatProperty(props, Prop(&TProps::ClassRecord, "Price"), -0.00005L);  // half way: to even
  EXPECT_EQ(props->price, 0);
  SetFloatProperty(props, Prop(&TProps::ClassRecord, "Weight"), 0.1L);
  EXPECT_EQ(props->weight, 0.1f);
  EXPECT_EQ(GetFloatProperty(props, Prop(&TProps::ClassRecord, "Weight")), static_cast<long double>(0.1f));
  SetFloatProperty(props, Prop(&TProps::ClassRecord, "Ratio"), 0.1L);
  EXPECT_EQ(props->ratio, 0.1);
  SetFloatProperty(props, Prop(&TProps::ClassRecord, "Total"), 2.5L);
  EXPECT_EQ(props->total, 2);
  SetFloatProperty(props, Prop(&TProps::ClassRecord, "Total"), -7.75L);
  EXPECT_EQ(GetFloatProperty(props, Prop(&TProps::ClassRecord, "Total")), -8.0L);
  SetFloatProperty(props, Prop(&TProps::ClassRecord, "Exact"), 0.1L);
  EXPECT_EQ(props->exact, 0.1L);
  // Through GetRate and SetRate, long double values pass with no loss.
  SetFloatProperty(props, Prop(&TProps::ClassRecord, "Rate"), 1.0L / 3);
  EXPECT_EQ(props->rate, 1.0L / 3);
  EXPECT_EQ(GetFloatProperty(props, Prop(&TProps::ClassRecord, "Rate")), 1.0L / 3);
}

// A method property holds a code address and a data pointer. It is tested both through field
// access (OnChange) and through accessor methods (Handler).
TEST_F(TypeInformation, MethodPropertiesHoldCodeAndData) {
  const TMethod m{System::MethodCode<&TProps::Changed>(), more};
  SetMethodProperty(props, Prop(&TProps::ClassRecord, "OnChange"), m);
  EXPECT_EQ(props->onChange.Code, m.Code);
  EXPECT_EQ(props->onChange.Data, more);
  TMethod back = GetMethodProperty(props, Prop(&TProps::ClassRecord, "OnChange"));
  EXPECT_EQ(back.Code, m.Code);
  // The code address is found again in TProps's Methods table under the name given there.
  EXPECT_EQ(std::string(System::FindMethodName(&TProps::ClassRecord, back.Code).View()), "Changed");
  SetMethodProperty(props, Prop(&TProps::ClassRecord, "Handler"), m);
  EXPECT_EQ(props->handler.Data, more);
  EXPECT_EQ(GetMethodProperty(props, Prop(&TProps::ClassRecord, "Handler")).Code, m.Code);
}

// Small has the constant stored word 1, Never has 0, Count follows the storeCount field, and
// Caption follows IsCaptionStored.
TEST_F(TypeInformation, StoredAccessors) {
  EXPECT_TRUE(IsPropertyStored(props, Prop(&TProps::ClassRecord, "Small")));
  EXPECT_FALSE(IsPropertyStored(props, Prop(&TProps::ClassRecord, "Never")));
  EXPECT_TRUE(IsPropertyStored(props, Prop(&TProps::ClassRecord, "Count")));
  props->storeCount = false;
  EXPECT_FALSE(IsPropertyStored(props, Prop(&TProps::ClassRecord, "Count")));
  EXPECT_FALSE(IsPropertyStored(props, Prop(&TProps::ClassRecord, "Caption")));
  props->storeCaption = true;
  EXPECT_TRUE(IsPropertyStored(props, Prop(&TProps::ClassRecord, "Caption")));
}

// Name lookup is without case ("TRUE" gives 1). A name that is not in the list, including a prefix
// like "Fals", gives -1.
TEST(TypeInfoRecords, EnumerationNamesAndValues) {
  EXPECT_EQ(Str(EnumNameOf(TLeftRightTypeInfo(), 1)), "taRightJustify");
  // taCenter's value 2 lies outside TLeftRight's bounds of 0 to 1, yet it is still found.
  EXPECT_EQ(EnumValueOf(TLeftRightTypeInfo(), S("taCenter").Raw()), 2);
  EXPECT_EQ(EnumValueOf(System::BooleanTypeInfo(), S("TRUE").Raw()), 1);
  EXPECT_EQ(EnumValueOf(System::BooleanTypeInfo(), S("Maybe").Raw()), -1);
  EXPECT_EQ(EnumValueOf(System::BooleanTypeInfo(), S("Fals").Raw()), -1);
  EXPECT_EQ(Str(EnumNameOf(TTypeKindTypeInfo(), System::tkMethod)), "tkMethod");
  // The subrange's own bounds, the base enumeration's record.
  const std::uint8_t* d = TypeDataOf(TLeftRightTypeInfo());
  // Ordinal type data: the ordinal type byte, then the minimum at +1 and the maximum at +5, and
  // for enumerations the base type at +9. TAlignment names itself as its own base.
  EXPECT_EQ(System::ReadI32(d + 1), 0);
  EXPECT_EQ(System::ReadI32(d + 5), 1);
  EXPECT_EQ(System::ReadAddress(d + 9), TAlignmentTypeInfo());
  EXPECT_EQ(System::ReadAddress(TypeDataOf(TAlignmentTypeInfo()) + 9), TAlignmentTypeInfo());
}

// Each ordinal record is checked for kind, name, ordinal type byte and bounds. The Boolean-like
// enumerations also need the names False and True.
TEST(TypeInfoRecords, BasicTypes) {
  struct Case {
    PTypeInfo info;
    const char* name;
    System::TTypeKind kind;
    std::uint8_t ordType;
    std::int32_t min, max;
  } cases[] = {
      {System::ShortintTypeInfo(), "Shortint", System::tkInteger, System::otSByte, -128, 127},
      {System::ByteTypeInfo(), "Byte", System::tkInteger, System::otUByte, 0, 255},
      {System::SmallIntTypeInfo(), "SmallInt", System::tkInteger, System::otSWord, -32768, 32767},
      {System::SmallWordTypeInfo(), "SmallWord", System::tkInteger, System::otUWord, 0, 65535},
      {System::CardinalTypeInfo(), "Cardinal", System::tkInteger, System::otSLong, 0, 2147483647},
      {System::LongintTypeInfo(), "Longint", System::tkInteger, System::otSLong, INT32_MIN, INT32_MAX},
      {System::BooleanTypeInfo(), "Boolean", System::tkEnumeration, System::otSByte, 0, 1},
      {System::ByteboolTypeInfo(), "Bytebool", System::tkEnumeration, System::otSByte, 0, 1},
      {System::WordboolTypeInfo(), "Wordbool", System::tkEnumeration, System::otSWord, 0, 1},
      {System::LongboolTypeInfo(), "Longbool", System::tkEnumeration, System::otSLong, 0, 1},
      {System::CharTypeInfo(), "Char", System::tkChar, System::otUByte, 0, 255},
      {THelpContextTypeInfo(), "THelpContext", System::tkInteger, System::otSLong, -2147483647, 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.info->Kind, c.kind);
    EXPECT_EQ(Str(c.info->Name()), c.name);
    const std::uint8_t* d = TypeDataOf(c.info);
    EXPECT_EQ(d[0], c.ordType);
    EXPECT_EQ(System::ReadI32(d + 1), c.min);
    EXPECT_EQ(System::ReadI32(d + 5), c.max);
    if (c.kind == System::tkEnumeration) {
      EXPECT_EQ(Str(EnumNameOf(c.info, 0)), "False");
      EXPECT_EQ(Str(EnumNameOf(c.info, 1)), "True");
    }
  }
  struct FloatCase {
    PTypeInfo info;
    const char* name;
    std::uint8_t floatType;
  } floats[] = {{System::SingleTypeInfo(), "Single", System::ftSingle},
                {System::DoubleTypeInfo(), "Double", System::ftDouble},
                {System::ExtendedTypeInfo(), "Extended", System::ftExtended},
                {System::CompTypeInfo(), "Comp", System::ftComp}};
  for (const FloatCase& c : floats) {
    EXPECT_EQ(c.info->Kind, System::tkFloat);
    EXPECT_EQ(Str(c.info->Name()), c.name);
    // For float types the first data byte is the float type.
    EXPECT_EQ(TypeDataOf(c.info)[0], c.floatType);
  }
  EXPECT_EQ(System::StringTypeInfo()->Kind, System::tkString);
  // The plain string type has a maximum length of 255.
  EXPECT_EQ(TypeDataOf(System::StringTypeInfo())[0], 255);
  // The set of kinds: two bytes, element type TTypeKind.
  EXPECT_EQ(TTypeKindsTypeInfo()->Kind, System::tkSet);
  EXPECT_EQ(TypeDataOf(TTypeKindsTypeInfo())[0], System::otUWord);
  EXPECT_EQ(System::ReadAddress(TypeDataOf(TTypeKindsTypeInfo()) + 1), TTypeKindTypeInfo());
}

// Method type data: the method kind, the parameter count, then for each parameter a flags byte,
// its name and its type name, and finally the result type name.
TEST(TypeInfoRecords, MethodTypesListTheirParameters) {
  // THelpEvent: function (Command: SmallWord; Data: Longint; var CallHelp: Boolean): Boolean
  const std::uint8_t* d = TypeDataOf(THelpEventTypeInfo());
  EXPECT_EQ(THelpEventTypeInfo()->Kind, System::tkMethod);
  EXPECT_EQ(d[0], System::mkFunction);
  ASSERT_EQ(d[1], 3);
  const std::uint8_t* p = d + 2;
  std::string text;
  for (int i = 0; i < 3; ++i) {
    text += std::to_string(p[0]) + ":" + Str(p + 1);
    // Skips the flags byte, the name's length byte and the name's characters.
    p += 2 + p[1];
    text += ":" + Str(p) + ";";
    // Skips the type name's length byte and characters, which leaves p on the next parameter's
    // flags or on the result type.
    p += 1 + p[0];
  }
  text += Str(p);
  // CallHelp's flags are 1, the var parameter; the other two are 0.
  EXPECT_EQ(text, "0:Command:SmallWord;0:Data:Longint;1:CallHelp:Boolean;Boolean");
  const std::uint8_t* g = TypeDataOf(TGetStrProcTypeInfo());
  EXPECT_EQ(g[0], System::mkProcedure);
  EXPECT_EQ(g[1], 1);
  EXPECT_EQ(g[2], System::kParamConst);
}

}  // namespace
