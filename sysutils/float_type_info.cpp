// The type-info records of the float value kinds and float formats.
#include "runtime/exports.h"
#include "runtime/type_info_builders.h"
#include "sysutils/float_digits.h"

namespace SysUtils {

// A byte-sized enumeration whose names are listed in ordinal order, fvExtended first.
TAVRIL_TYPE_INFO(FloatValueTypeInfo,
                 System::EnumerationType<2>("TFloatValue", System::otUByte, {"fvExtended", "fvCurrency"}))
TAVRIL_TYPE_INFO(FloatFormatTypeInfo,
                 System::EnumerationType<5>("TFloatFormat", System::otUByte,
                                            {"ffGeneral", "ffExponent", "ffFixed", "ffNumber", "ffCurrency"}))

TAVRIL_EXPORT(1873, "TFloatValue", TypeInfo, FloatValueTypeInfo());
TAVRIL_EXPORT(1879, "TFloatValue", TypeInfo, FloatValueTypeInfo());
// ffGeneral is ordinal 0 through ffCurrency 4. FloatToBuffer's `kind > ffCurrency` test relies on
// this order.
TAVRIL_EXPORT(1686, "TFloatFormat", TypeInfo, FloatFormatTypeInfo());

}  // namespace SysUtils
