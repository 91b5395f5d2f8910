// Class records of the dispatch tests' exception classes.
#include "exception_test_classes.h"

#include "runtime/type_info_records.h"

// Registers each test class's record under the unit name "TestUnit", which the copied EBase image
// below also carries.
TAVRIL_DESCRIBE_CLASS(TestExceptions::TestError, "TestUnit");
TAVRIL_DESCRIBE_CLASS(TestExceptions::EBase, "TestUnit");
TAVRIL_DESCRIBE_CLASS(TestExceptions::EDerived, "TestUnit");
TAVRIL_DESCRIBE_CLASS(TestExceptions::EOther, "TestUnit");
TAVRIL_DESCRIBE_CLASS(TestExceptions::EOs, "TestUnit");

namespace TestExceptions {

// The lambda runs twice with the same arguments. The first run uses a writer with no buffer, which
// only counts bytes. The second fills a vector sized to exactly that count, so the image is never
// written past its end.
std::vector<std::uint8_t> ClassTypeInfoImage(std::string_view name, std::string_view unit, System::TClass cls) {
  auto write = [&](System::PackedWriter& w) {
    w.U8(System::tkClass);
    w.Name(name.data(), name.size());
    w.Address(cls);
    w.Address(nullptr);
    w.U16(0);
    w.Name(unit.data(), unit.size());
    w.U16(0);
  };
  System::PackedWriter counter(nullptr);
  write(counter);
  std::vector<std::uint8_t> image(counter.Size());
  System::PackedWriter w(image.data());
  write(w);
  return image;
}

System::TClassRecord RecordCopy(const System::TClassRecord& of, const std::vector<std::uint8_t>& typeInfo,
                                std::uint32_t instanceSize, System::TClass parent) {
  System::TClassRecord copy = of;
  // An empty image gives a record without type info. Otherwise the record points into the vector's
  // storage, so that vector must outlive the copy and must not be resized.
  copy.typeInfo = typeInfo.empty() ? nullptr : reinterpret_cast<System::PTypeInfo>(typeInfo.data());
  copy.instanceSize = instanceSize;
  copy.parent = parent;
  return copy;
}

namespace {
const std::vector<std::uint8_t> baseCopyInfo = ClassTypeInfoImage("EBase", "TestUnit", nullptr);
// baseCopyInfo is defined first in this file, so it is initialised before this copy takes its
// address. The copy keeps EBase's other fields but takes TestError's size and the root class as
// parent.
const System::TClassRecord baseCopy = RecordCopy(EBase::ClassRecord, baseCopyInfo, sizeof(TestError),
                                                 &System::TObject::ClassRecord);
}  // namespace

const System::TClassRecord& EBaseCopyClass = baseCopy;

TestError* Make(const System::TClassRecord* cls, int id) {
  // The callback stores id through a TestError cast, so cls must describe TestError or a
  // descendant.
  return static_cast<TestError*>(System::CreateFromClass(cls, [&](System::TObject* o) {
    static_cast<TestError*>(o)->id = id;
  }));
}

}  // namespace TestExceptions
