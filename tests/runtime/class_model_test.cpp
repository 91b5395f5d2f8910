/*
 * Tests the runtime's class model: the class records built by TAVRIL_CLASS and
 * TAVRIL_DESCRIBE_CLASS, creating and freeing instances on the runtime heap, type tests, lookups
 * by name, and dispatch of dynamic methods and messages. The test classes append what runs to the
 * shared journal string, which the fixture clears before each test. Expectations can therefore
 * check the order of constructor bodies, destructors and handlers. TShape and TSquare carry
 * published fields, published methods and dynamic tables. Each other class models one case: a
 * raising constructor, an instance that survives Free, a virtual constructor, an allocation too
 * large for capped memory, and over-alignment.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "runtime/class_model.h"
#include "runtime/dynamic_methods.h"
#include "runtime/exception_blocks.h"
#include "runtime/exports.h"
#include "runtime/heap.h"
#include "runtime/platform/memory.h"
#include "runtime/type_info_builders.h"
#include "runtime/type_info_records.h"

namespace ClassModelTest {

using System::ShortString;
using System::TClass;
using System::TObject;

// The test classes write their log here, and ClassModel::SetUp empties it before each test.
std::string journal;

// Message record passed to RouteMessage and the dynamic calls: number selects the handler, and
// value is what the handlers log.
struct SizeMessage {
  std::int32_t number;
  std::int32_t value;
};

class TShape : public TObject {
  TAVRIL_CLASS(TShape, TObject)
 public:
  std::int32_t width = 0;
  std::int32_t height = 0;
  TShape* n = nullptr;
  TShape* partner = nullptr;
  TShape* thirdField = nullptr;
  bool zeroBeforeBody = false;
  TClass classDuringBody = nullptr;

  void Create(std::int32_t w) {
    // This is checked before any assignment, so the test can see that the instance arrived zeroed.
    zeroBeforeBody = width == 0 && height == 0 && n == nullptr && partner == nullptr;
    // GetClass during the body shows the class record the instance already has while it is being
    // constructed.
    classDuringBody = GetClass();
    width = w;
    // Kind is virtual, so a TSquare logs "square" here even though this body is TShape's.
    journal += "create:" + Kind() + ";";
  }
  virtual std::string Kind() { return "shape"; }
  void Destroy() override {
    journal += "destroy-shape;";
    Inherited::Destroy();
  }
  // Runs when RouteMessage finds no handler for the number anywhere in the class chain, and logs
  // that number.
  void UnhandledMessage(void* message) override {
    journal += "unhandled:" + std::to_string(static_cast<SizeMessage*>(message)->number) + ";";
  }
  void Resize(SizeMessage& m) { journal += "shape-resize:" + std::to_string(m.value) + ";"; }
  void Move(SizeMessage& m) { journal += "shape-move:" + std::to_string(m.value) + ";"; }
  // Registered as dynamic index -1, and TSquare registers its own version under the same index.
  std::int32_t Changed(std::int32_t x) { return x + 1; }
  void Click() {}
  void DoubleClick() {}
};

class TSquare : public TShape {
  TAVRIL_CLASS(TSquare, TShape)
 public:
  std::string Kind() override { return "square"; }
  void Destroy() override {
    journal += "destroy-square;";
    Inherited::Destroy();
  }
  void Resize(SizeMessage& m) { journal += "square-resize:" + std::to_string(m.value) + ";"; }
  std::int32_t Changed(std::int32_t x) { return x * 10; }
};

class EBoom : public TObject {
  TAVRIL_CLASS(EBoom, TObject)
};

// A constructor body that raises after the instance exists.
class TFailing : public TSquare {
  TAVRIL_CLASS(TFailing, TSquare)
 public:
  // Both paths leave the body by an exception: a runtime raise of EBoom, or a plain
  // std::runtime_error.
  void Create(bool raise) {
    journal += "create-failing;";
    if (raise) System::RaiseObject(System::Create<EBoom>());
    throw std::runtime_error("plain C++");
  }
};

// Keeps its instance through every Free, as the out-of-memory exception does.
class TKept : public TObject {
  TAVRIL_CLASS(TKept, TObject)
 public:
  int destroyed = 0;
  // Destroy only counts and ReleaseInstance does nothing, so Free runs the destructor chain but
  // the memory is not returned.
  void Destroy() override { ++destroyed; }
  void ReleaseInstance() override {}
};

// A class family with a virtual constructor, created through class references.
class TItem : public TObject {
  TAVRIL_CLASS(TItem, TObject)
 public:
  std::string* log = nullptr;
  // Virtual, so that CreateAs through a class reference runs the version belonging to the class it
  // names.
  virtual void Create(std::string* to) {
    log = to;
    *log += "item;";
  }
};
class TSpecialItem : public TItem {
  TAVRIL_CLASS(TSpecialItem, TItem)
 public:
  // The parent body runs first, so a TSpecialItem logs "item;special;".
  void Create(std::string* to) override {
    Inherited::Create(to);
    *log += "special;";
  }
};

// A class too large for the capped memory.
class TLarge : public TObject {
  TAVRIL_CLASS(TLarge, TObject)
 public:
  // The 1 MiB array makes the instance larger than the capped memory can supply in the heap-hook
  // test.
  unsigned char bytes[1 << 20] = {};
  void Create() { journal += "body;"; }
};

// Needs more alignment than the heap's 8 bytes.
class TWide : public TObject {
  TAVRIL_CLASS(TWide, TObject)
 public:
  long double value = 0;
  void Create(long double v) { value = v; }
};

}  // namespace ClassModelTest

using namespace ClassModelTest;

// Describes three published fields and two published methods. The dynamic table holds dynamic
// method -1 and message handlers 10 and 11, and the unit name "Shapes" ends up in the type data.
TAVRIL_DESCRIBE_CLASS(ClassModelTest::TShape, "Shapes",
                      System::Fields(System::Field<&TShape::n>("N"), System::Field<&TShape::partner>("Partner"),
                                     System::Field<&TShape::thirdField>("ThirdField")),
                      System::Methods(System::Method<&TShape::Click>("Click"),
                                      System::Method<&TShape::DoubleClick>("DoubleClick")),
                      System::Dynamics(System::Dynamic<&TShape::Changed>(-1), System::Message<&TShape::Resize>(10),
                                       System::Message<&TShape::Move>(11)));
// TSquare lists only its own dynamics, in a different order from TShape. Its fields and methods
// come from TShape, so its own tables stay nil.
TAVRIL_DESCRIBE_CLASS(ClassModelTest::TSquare, "Shapes",
                      System::Dynamics(System::Message<&TSquare::Resize>(10), System::Dynamic<&TSquare::Changed>(-1)));
// The remaining classes are described with the unit name only.
TAVRIL_DESCRIBE_CLASS(ClassModelTest::EBoom, "Shapes");
TAVRIL_DESCRIBE_CLASS(ClassModelTest::TFailing, "Shapes");
TAVRIL_DESCRIBE_CLASS(ClassModelTest::TKept, "Shapes");
TAVRIL_DESCRIBE_CLASS(ClassModelTest::TWide, "Shapes");
TAVRIL_DESCRIBE_CLASS(ClassModelTest::TItem, "Shapes");
TAVRIL_DESCRIBE_CLASS(ClassModelTest::TLarge, "Shapes");
TAVRIL_DESCRIBE_CLASS(ClassModelTest::TSpecialItem, "Shapes");

namespace {

using System::ClassOf;

// These two overloads turn a ShortString object or a raw length-prefixed string into std::string
// for comparison.
std::string Str(const ShortString<255>& s) { return std::string(s.View()); }
std::string Str(System::ConstShortStringPtr s) { return std::string(System::ShortView(s)); }

struct ClassModel : testing::Test {
  void SetUp() override { journal.clear(); }
};

TEST_F(ClassModel, TObjectRecordHasTheRootValues) {
  const System::TClassRecord& r = System::TObjectClass;
  EXPECT_EQ(&r, &TObject::ClassRecord);
  EXPECT_EQ(Str(r.className), "TObject");
  EXPECT_EQ(r.instanceSize, sizeof(TObject));
  EXPECT_EQ(r.parent, nullptr);
  EXPECT_EQ(r.fieldTable, nullptr);
  EXPECT_EQ(r.methodTable, nullptr);
  EXPECT_EQ(r.dynamicTable, nullptr);
  ASSERT_NE(r.typeInfo, nullptr);
  EXPECT_EQ(r.typeInfo, &System::TObjectTypeInfo);
  EXPECT_EQ(r.typeInfo->Kind, System::tkClass);
  EXPECT_EQ(Str(r.typeInfo->Name()), "TObject");
  // ReadClassTypeData decodes the class part of the type info: the class record, the parent's
  // info, the property count, the unit name and the own count.
  System::ClassTypeData d = System::ReadClassTypeData(r.typeInfo);
  EXPECT_EQ(d.classRef, &r);
  EXPECT_EQ(d.parentInfo, nullptr);
  EXPECT_EQ(d.propertyCount, 0);
  EXPECT_EQ(Str(d.unitName), "System");
  EXPECT_EQ(d.ownCount, 0);
}

TEST_F(ClassModel, RecordsAreExportedByOrdinal) {
  // Each record is reachable through a fixed export ordinal.
  EXPECT_EQ(System::QueryExportAddress(2160), &TObject::ClassRecord);
  EXPECT_EQ(System::QueryExportAddress(2180), &System::TObjectTypeInfo);
  EXPECT_EQ(System::QueryExportAddress(2236), System::LongintTypeInfo());
  EXPECT_EQ(System::QueryExportAddress(2225), System::StringTypeInfo());
}

TEST_F(ClassModel, DescribedClassRecordsChainToTheirParents) {
  const System::TClassRecord& r = TSquare::ClassRecord;
  EXPECT_EQ(Str(r.className), "TSquare");
  EXPECT_EQ(r.instanceSize, sizeof(TSquare));
  EXPECT_EQ(r.parent, &TShape::ClassRecord);
  EXPECT_EQ(TShape::ClassRecord.parent, &TObject::ClassRecord);
  EXPECT_EQ(System::GetParentClass(&r), &TShape::ClassRecord);
  EXPECT_EQ(System::GetInstanceSize(&r), sizeof(TSquare));
  EXPECT_EQ(r.fieldTable, nullptr);  // an empty table is nil
  EXPECT_EQ(r.methodTable, nullptr);
  ASSERT_NE(r.dynamicTable, nullptr);
  // The first 32-bit word of a dynamic table is its entry count, which is 2 for TSquare.
  EXPECT_EQ(System::ReadU32(r.dynamicTable), 2u);
  System::ClassTypeData d = System::ReadClassTypeData(System::GetTypeInfo(&r));
  EXPECT_EQ(d.classRef, &r);
  EXPECT_EQ(d.parentInfo, TShape::ClassRecord.typeInfo);
  EXPECT_EQ(Str(d.unitName), "Shapes");
  // The method table: count, then code address + name per entry.
  const std::uint8_t* m = TShape::ClassRecord.methodTable;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(System::ReadU16(m), 2);
  // Entries start at offset 2 with an 8-byte code address followed by the name, so "Click" sits at
  // 2 + 8 = 10.
  EXPECT_EQ(System::ReadAddress(m + 2), System::MethodCode<&TShape::Click>());
  EXPECT_EQ(Str(m + 10), "Click");
  // The first entry is 8 address bytes plus a length byte and five characters, 14 bytes in all, so
  // the second address is at 2 + 14 = 16.
  EXPECT_EQ(System::ReadAddress(m + 2 + 8 + 6), System::MethodCode<&TShape::DoubleClick>());
  // The field-class table lists TShape once for its three fields.
  const std::uint8_t* f = TShape::ClassRecord.fieldTable;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(System::ReadU16(f), 3);
  // After the 16-bit field count comes the address of a class table, which holds a 16-bit count
  // followed by class addresses.
  auto* classes = static_cast<const std::uint8_t*>(System::ReadAddress(f + 2));
  EXPECT_EQ(System::ReadU16(classes), 1);
  EXPECT_EQ(System::ReadAddress(classes + 2), &TShape::ClassRecord);
  // Field entries: offset (4), reserved (2), name; 7 + name length bytes.
  const std::uint8_t* entry = f + 10;
  // The first field entry starts at 10: 2 bytes of count plus the 8-byte class-table address.
  EXPECT_EQ(System::ReadU32(entry), System::detail::MemberOffset<&TShape::n>());
  EXPECT_EQ(System::ReadU16(entry + 4), 0);
  EXPECT_EQ(Str(entry + 6), "N");
  // The name "N" has one character, so this entry takes 7 + 1 = 8 bytes.
  entry += 7 + 1;
  EXPECT_EQ(System::ReadU32(entry), System::detail::MemberOffset<&TShape::partner>());
  EXPECT_EQ(Str(entry + 6), "Partner");
  // The dynamic table: count, the indices, then the code addresses.
  const std::uint8_t* dyn = TShape::ClassRecord.dynamicTable;
  ASSERT_NE(dyn, nullptr);
  // With 3 entries the count is at 0 and the indices at 4, 8 and 12, followed by 8-byte addresses
  // at 16, 24 and 32.
  ASSERT_EQ(System::ReadU32(dyn), 3u);
  EXPECT_EQ(System::ReadI32(dyn + 4), -1);
  EXPECT_EQ(System::ReadI32(dyn + 8), 10);
  EXPECT_EQ(System::ReadI32(dyn + 12), 11);
  EXPECT_EQ(System::ReadAddress(dyn + 16), System::MethodCode<&TShape::Changed>());
  // The two message handlers are checked only to have code and to differ from each other.
  EXPECT_NE(System::ReadAddress(dyn + 24), nullptr);
  EXPECT_NE(System::ReadAddress(dyn + 32), System::ReadAddress(dyn + 24));
}

TEST_F(ClassModel, ConstructorBodyRunsOnAZeroedInstanceOfTheFinalClass) {
  // Create<TSquare> allocates the instance and gives it its class before TShape's Create body runs
  // with 7.
  TShape* s = System::Create<TSquare>(7);
  EXPECT_TRUE(s->zeroBeforeBody);
  EXPECT_EQ(s->classDuringBody, &TSquare::ClassRecord);
  EXPECT_EQ(s->width, 7);
  EXPECT_EQ(journal, "create:square;") << "the virtual call in the body reaches the most-derived override";
  EXPECT_EQ(s->GetClass(), &TSquare::ClassRecord);
  EXPECT_EQ(Str(s->GetClassName()), "TSquare");
  journal.clear();
  // Free runs the Destroy overrides from the most derived class up to TShape.
  s->Free();
  EXPECT_EQ(journal, "destroy-square;destroy-shape;");
}

TEST_F(ClassModel, FreeOfNilDoesNothingAndFreeReturnsTheMemory) {
  System::Free(nullptr);
  // CheckHeapInvariants returns nullptr when the heap's invariants hold.
  const char* before = System::CheckHeapInvariants();
  EXPECT_EQ(before, nullptr);
  // The same block comes back for the next instance of the same size (a
  // block kept meanwhile keeps the chunk from going back to the system).
  void* keeper = System::AllocateMemory(8);
  TShape* first = System::Create<TShape>(1);
  void* address = first;
  System::Free(first);
  TShape* second = System::Create<TShape>(2);
  EXPECT_EQ(static_cast<void*>(second), address);
  second->Free();
  System::ReleaseMemory(keeper, 8);
  EXPECT_EQ(System::CheckHeapInvariants(), nullptr);
}

TEST_F(ClassModel, VirtualConstructorThroughAClassReference) {
  std::string log;
  const TClass classes[] = {&TItem::ClassRecord, &TSpecialItem::ClassRecord};
  for (TClass cls : classes) {
    // CreateAs makes an instance of cls and calls its virtual Create, so TSpecialItem adds
    // "special;" after "item;".
    TItem* item = System::CreateAs<TItem>(cls, &log);
    EXPECT_EQ(item->GetClass(), cls);
    log += "|";
    item->Free();
  }
  EXPECT_EQ(log, "item;|item;special;|");
}

TEST_F(ClassModel, OverAlignedClassesGetAlignedInstances) {
  // The record stores the C++ alignment, and every instance below is checked against it.
  EXPECT_EQ(TWide::ClassRecord.instanceAlignment, alignof(TWide));
  void* keeper = System::AllocateMemory(8);
  TWide* objects[3];
  for (int i = 0; i < 3; ++i) {
    objects[i] = System::Create<TWide>(i + 0.5L);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(objects[i]) % alignof(TWide), 0u);
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(objects[i]->value, i + 0.5L);
  for (TWide* w : objects) w->Free();
  EXPECT_EQ(System::CheckHeapInvariants(), nullptr);
  // Released blocks are whole again: the same addresses come back.
  TWide* again = System::Create<TWide>(1.0L);
  // Any of the three freed blocks may come back; the check only needs one of their addresses to be
  // reused.
  EXPECT_TRUE(again == objects[0] || again == objects[1] || again == objects[2]);
  again->Free();
  System::ReleaseMemory(keeper, 8);
}

TEST_F(ClassModel, AClassMayKeepItsInstanceThroughFree) {
  TKept* kept = System::Create<TKept>();
  // Both Free calls run Destroy, and the instance stays usable because its ReleaseInstance does
  // nothing.
  kept->Free();
  kept->Free();
  EXPECT_EQ(kept->destroyed, 2);
  EXPECT_EQ(kept->GetClass(), &TKept::ClassRecord);
  kept->TObject::ReleaseInstance();  // the heap ends as it began
}

TEST_F(ClassModel, RaisingConstructorReleasesTheInstanceOnceAndTheExceptionGoesOn) {
  TObject* caught = nullptr;
  // The handler sees the journal only after the Destroy chain has run on the partly built
  // instance. TFailing has no Destroy of its own, so the log goes from square to shape.
  System::TryExcept([&] { System::Create<TFailing>(true); },
                    [&](TObject* e) {
                      caught = e;
                      EXPECT_EQ(journal, "create-failing;destroy-square;destroy-shape;");
                    });
  ASSERT_NE(caught, nullptr);
  journal.clear();
  // A C++ exception passing through releases the instance the same way.
  EXPECT_THROW(System::Create<TFailing>(false), std::runtime_error);
  EXPECT_EQ(journal, "create-failing;destroy-square;destroy-shape;");
  // The heap's invariants still hold after both failed constructions.
  EXPECT_EQ(System::CheckHeapInvariants(), nullptr);
}

std::uint32_t AnswerNil(std::uint32_t) { return 1; }

TEST_F(ClassModel, NoInstanceAndNoBodyWhenTheHeapHookAnswersNil) {
  // The limit allows one byte beyond OutstandingRegionBytes, so the 1 MiB TLarge cannot be
  // allocated.
  System::Platform::SetMemoryLimitForTesting(System::Platform::OutstandingRegionBytes() + 1);
  // With this hook answering 1, Create returns nullptr and the body never runs, as the empty
  // journal shows.
  System::HeapErrorHook = AnswerNil;
  TLarge* large = System::Create<TLarge>();
  // The hook and the limit are reset before any expectation, so no later test runs with them set.
  System::HeapErrorHook = nullptr;
  System::Platform::SetMemoryLimitForTesting(0);
  EXPECT_EQ(large, nullptr);
  EXPECT_EQ(journal, "");
}

TEST_F(ClassModel, ConstructorOnAnExistingInstanceOnlyRunsTheBody) {
  TShape* s = System::Create<TShape>(1);
  auto body = [](TObject* o, void*) { static_cast<TShape*>(o)->height = 9; };
  // Given an existing instance, ConstructorEnter only runs the body and returns the same pointer:
  // height becomes 9 and width keeps its 1.
  EXPECT_EQ(System::ConstructorEnter(s, 0, body, nullptr), s);
  EXPECT_EQ(s->height, 9);
  EXPECT_EQ(s->width, 1);
  s->Free();
}

TEST_F(ClassModel, PrepareInstanceMakesCallerMemoryAnInstance) {
  alignas(16) unsigned char memory[sizeof(TShape)];
  std::memset(memory, 0xA5, sizeof memory);
  // PrepareInstance zeroes the caller's 0xA5-filled memory and sets the class so that virtual
  // calls work. The memory stays the caller's, so the test ends the object with its destructor
  // instead of Free.
  TObject* o = System::PrepareInstance(&TShape::ClassRecord, memory);
  EXPECT_EQ(static_cast<void*>(o), memory);
  auto* s = static_cast<TShape*>(o);
  EXPECT_EQ(s->GetClass(), &TShape::ClassRecord);
  EXPECT_EQ(s->width, 0);
  EXPECT_EQ(s->partner, nullptr);
  EXPECT_EQ(s->Kind(), "shape");
  s->~TShape();
}

TEST_F(ClassModel, TypeTests) {
  TShape* square = System::Create<TSquare>(1);
  TShape* shape = System::Create<TShape>(1);
  struct Case {
    TClass cls;
    TClass ancestor;
    bool derives;
  } cases[] = {
      {&TSquare::ClassRecord, &TSquare::ClassRecord, true},  {&TSquare::ClassRecord, &TShape::ClassRecord, true},
      {&TSquare::ClassRecord, &TObject::ClassRecord, true},  {&TShape::ClassRecord, &TSquare::ClassRecord, false},
      {&TObject::ClassRecord, &TShape::ClassRecord, false},  {&TObject::ClassRecord, &TObject::ClassRecord, true},
      {&TShape::ClassRecord, &EBoom::ClassRecord, false},
  };
  for (const Case& c : cases) {
    // A class derives from itself and from its ancestors, never from a descendant or from an
    // unrelated class.
    EXPECT_EQ(System::DerivesFrom(c.cls, c.ancestor), c.derives) << Str(c.cls->className) << Str(c.ancestor->className);
  }
  EXPECT_TRUE(System::IsInstanceOf(&TShape::ClassRecord, square));
  EXPECT_FALSE(System::IsInstanceOf(&TSquare::ClassRecord, shape));
  // nil is an instance of no class, but CheckedCast passes nil through unchanged.
  EXPECT_FALSE(System::IsInstanceOf(&TObject::ClassRecord, nullptr));
  EXPECT_TRUE(System::Is<TSquare>(square));
  EXPECT_EQ(System::CheckedCast(&TShape::ClassRecord, square), square);
  EXPECT_EQ(System::CheckedCast(&TSquare::ClassRecord, nullptr), nullptr);
  EXPECT_EQ(System::As<TSquare>(square), square);
  square->Free();
  shape->Free();
}

// Without a hook, a failed cast ends the process with exit code 219 and writes the runtime-error
// line to the error stream.
TEST(ClassModelDeathTest, FailedCheckedCastWithoutHookIsRuntimeError219) {
  EXPECT_EXIT(
      {
        TShape* shape = System::Create<TShape>(1);
        System::CheckedCast(&TSquare::ClassRecord, shape);
      },
      testing::ExitedWithCode(219), "^Runtime error 219 at [0-9A-F]+ TID=1\\.\r\n$");
}

TEST(ClassModelDeathTest, AbstractMethodAndUnknownDynamicIndexAreRuntimeError210) {
  // Calling an abstract method and asking for a dynamic index that no class in the chain defines
  // both end with code 210.
  EXPECT_EXIT(System::AbstractMethodCalled(), testing::ExitedWithCode(210), "^Runtime error 210 at [0-9A-F]+ TID=1\\.\r\n$");
  EXPECT_EXIT(
      {
        TShape* shape = System::Create<TShape>(1);
        System::GetDynamicOfInstance(-7, shape);
      },
      testing::ExitedWithCode(210), "^Runtime error 210 at ");
}

TEST_F(ClassModel, ClassNamesCompareWithoutCaseFromTheLastCharacter) {
  struct Case {
    const char* name;
    bool same;
  } cases[] = {{"TObject", true}, {"tobject", true}, {"TOBJECT", true}, {"TObjec", false},
               {"TObjectX", false}, {"", false},     {"TObjecu", false}};
  for (const Case& c : cases) {
    // Names of different length never match, and "TObjecu" shows that a difference in the final
    // character is caught.
    EXPECT_EQ(System::HasClassName(&TObject::ClassRecord, ShortString<255>(c.name).Raw()), c.same) << c.name;
  }
  EXPECT_EQ(Str(System::GetClassName(&TFailing::ClassRecord)), "TFailing");
  // Bit 5 only: '@' (0x40) and '`' (0x60) count as equal, as do '[' and '{'.
  EXPECT_TRUE(System::SameNameIgnoringCase(ShortString<255>("a@[").Raw(), ShortString<255>("A`{").Raw()));
}

TEST_F(ClassModel, RouteMessageFindsTheNearestHandlerAndNeverADynamicMethod) {
  TShape* square = System::Create<TSquare>(1);
  struct Case {
    std::int32_t number;
    const char* expected;
  } cases[] = {
      {10, "square-resize:5;"},  // the class's own handler hides the ancestor's
      {11, "shape-move:5;"},     // only the ancestor handles it
      {-1, "unhandled:-1;"},     // a dynamic method with index -1 exists
      {99, "unhandled:99;"},
  };
  for (const Case& c : cases) {
    journal.clear();
    SizeMessage m{c.number, 5};
    // RouteMessage searches message handlers from TSquare upwards and calls UnhandledMessage when
    // none matches. Dynamic method -1 is not a message handler, so number -1 also ends up there.
    square->RouteMessage(&m);
    EXPECT_EQ(journal, c.expected) << c.number;
  }
  square->Free();
}

TEST_F(ClassModel, DynamicMethodsResolveInTheClassChain) {
  TShape* square = System::Create<TSquare>(1);
  TShape* shape = System::Create<TShape>(1);
  // Index -1 resolves by the instance's class: TSquare gives 4 × 10 = 40, and TShape gives 4 + 1 =
  // 5.
  EXPECT_EQ((System::CallDynamic<std::int32_t(std::int32_t)>(-1, square, 4)), 40);
  EXPECT_EQ((System::CallDynamic<std::int32_t(std::int32_t)>(-1, shape, 4)), 5);
  // TSquare has no handler 11, so the lookup falls through to TShape's entry.
  EXPECT_EQ(System::GetDynamicOfClass(11, &TSquare::ClassRecord), System::GetDynamicOfClass(11, &TShape::ClassRecord));
  EXPECT_EQ(System::GetDynamicOfInstance(-1, square), System::MethodCode<&TSquare::Changed>());
  const void* code = nullptr;
  // Index 12 is in neither table, and LookupDynamic reports this with false instead of the runtime
  // error that GetDynamicOfInstance raises.
  EXPECT_FALSE(System::LookupDynamic(&TSquare::ClassRecord, 12, &code));
  SizeMessage m{10, 3};
  // Message 10 on a plain TShape runs TShape::Resize with the message as its argument.
  System::CallDynamicOfInstance(10, shape, &m);
  // The journal still holds both create entries, since nothing has cleared it since the instances
  // were made.
  EXPECT_EQ(journal, "create:square;create:shape;shape-resize:3;");
  square->Free();
  shape->Free();
}

TEST_F(ClassModel, PublishedMethodsAndFieldsByName) {
  TShape* square = System::Create<TSquare>(1);
  // Through the derived class: the walk goes on in the ancestors.
  EXPECT_EQ(System::FindMethod(&TSquare::ClassRecord, ShortString<255>("doubleclick").Raw()),
            System::MethodCode<&TShape::DoubleClick>());
  // Method names match without regard to case, and "Clic" shows that a prefix does not match.
  EXPECT_EQ(System::FindMethod(&TSquare::ClassRecord, ShortString<255>("Clic").Raw()), nullptr);
  EXPECT_EQ(Str(System::FindMethodName(&TSquare::ClassRecord, System::MethodCode<&TShape::Click>())), "Click");
  // An address that is not a published method gives an empty name.
  EXPECT_EQ(Str(System::FindMethodName(&TSquare::ClassRecord, &journal)), "");
  // The third entry of a table whose names have different lengths.
  EXPECT_EQ(square->FindField(ShortString<255>("THIRDFIELD").Raw()), static_cast<void*>(&square->thirdField));
  // Field names match without regard to case and give the field's address inside this instance.
  EXPECT_EQ(square->FindField(ShortString<255>("n").Raw()), static_cast<void*>(&square->n));
  EXPECT_EQ(square->FindField(ShortString<255>("Partne").Raw()), nullptr);
  // A method pointer found by name calls the method of its object.
  System::TMethod m{System::FindMethod(&TSquare::ClassRecord, ShortString<255>("Changed2").Raw()), square};
  // An unknown method name gives nil code.
  EXPECT_EQ(m.Code, nullptr);
  // MakeMethod pairs the code of the non-virtual TShape::Changed with the object, so even on a
  // TSquare the call gives 4 + 1 = 5.
  m = System::MakeMethod<&TShape::Changed>(square);
  EXPECT_EQ((System::CallMethod<std::int32_t(std::int32_t)>(m, 4)), 5);
  square->Free();
}

}  // namespace
