// TObject's class record and type-info record.
#include "runtime/class_model.h"
#include "runtime/exports.h"
#include "runtime/type_info_records.h"

namespace System {
namespace {

// The short name is built from the description at compile time and becomes the name bytes of the
// class record.
constexpr auto kTObjectDescription = DescribeClass("TObject", "System");
constexpr auto kTObjectName = detail::MakeShortName<kTObjectDescription>();
using TObjectImages = detail::ClassImages<TObject, kTObjectDescription>;
// Priority 110 builds the images while the program loads, after the type-info records built at
// priority 105.
const detail::BuildAtLoad buildTObject __attribute__((init_priority(110))){&TObjectImages::Build};

}  // namespace

// constinit makes the record constant-initialised, so it is usable before any dynamic
// initialisation runs.
constinit const TClassRecord TObject::ClassRecord = TObjectImages::Record(kTObjectName.bytes);
const TClassRecord& TObjectClass = TObject::ClassRecord;
const TTypeInfo& TObjectTypeInfo = TObjectImages::typeInfo.head;

TAVRIL_EXPORT(2160, "TObject", ClassRecord, &TObject::ClassRecord);
TAVRIL_EXPORT(2180, "TObject", TypeInfo, &TObjectImages::typeInfo);

}  // namespace System
