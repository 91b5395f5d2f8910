// Type-info records of the run-time type information unit and of the
// component library's basic types.
#include "classes/type_information.h"
#include "runtime/exports.h"
#include "runtime/type_info_builders.h"

namespace Classes {

using namespace System;

// The records below point to the records they build on through the address of their accessor
// function: TTypeKinds takes TTypeKind as its element type and TLeftRight takes TAlignment as its
// base. TTypeKind lists its nine names in ordinal order, so tkUnknown is 0 and tkMethod is 8,
// stored as a signed byte.
TAVRIL_TYPE_INFO(TTypeKindTypeInfo,
                 EnumerationType<9>("TTypeKind", otSByte,
                                    {"tkUnknown", "tkInteger", "tkChar", "tkEnumeration", "tkFloat", "tkString",
                                     "tkSet", "tkClass", "tkMethod"}))
TAVRIL_TYPE_INFO(TTypeKindsTypeInfo, SetType{"TTypeKinds", otUWord, &TTypeKindTypeInfo})
TAVRIL_TYPE_INFO(TOrdTypeTypeInfo,
                 EnumerationType<5>("TOrdType", otSByte, {"otSByte", "otUByte", "otSWord", "otUWord", "otSLong"}))
TAVRIL_TYPE_INFO(TFloatTypeTypeInfo,
                 EnumerationType<5>("TFloatType", otSByte, {"ftSingle", "ftDouble", "ftExtended", "ftComp", "ftCurr"}))
TAVRIL_TYPE_INFO(TMethodKindTypeInfo, EnumerationType<2>("TMethodKind", otSByte, {"mkProcedure", "mkFunction"}))
TAVRIL_TYPE_INFO(TPropInfoProcTypeInfo, MethodType<1>("TPropInfoProc", mkProcedure, {MethodParam{0, "P", "PPropInfo"}}))

TAVRIL_TYPE_INFO(TAlignmentTypeInfo,
                 EnumerationType<3>("TAlignment", otSByte, {"taLeftJustify", "taRightJustify", "taCenter"}))
TAVRIL_TYPE_INFO(TLeftRightTypeInfo, SubrangeType{"TLeftRight", otSByte, 0, 1, &TAlignmentTypeInfo})
TAVRIL_TYPE_INFO(THelpContextTypeInfo, IntegerType("THelpContext", otSLong, -2147483647, 2147483647))
TAVRIL_TYPE_INFO(TNotifyEventTypeInfo,
                 MethodType<1>("TNotifyEvent", mkProcedure, {MethodParam{0, "Sender", "TObject"}}))
TAVRIL_TYPE_INFO(THelpEventTypeInfo,
                 MethodType<3>("THelpEvent", mkFunction,
                               {MethodParam{0, "Command", "SmallWord"}, MethodParam{0, "Data", "Longint"},
                                MethodParam{kParamVar, "CallHelp", "Boolean"}},
                               "Boolean"))
TAVRIL_TYPE_INFO(TGetStrProcTypeInfo,
                 MethodType<1>("TGetStrProc", mkProcedure, {MethodParam{kParamConst, "S", "String"}}))

TAVRIL_EXPORT(1658, "TTypeKind", TypeInfo, TTypeKindTypeInfo());
// Each record is exported under its type name and an entry number; the numbers follow no order of
// the declarations above.
TAVRIL_EXPORT(1641, "TTypeKinds", TypeInfo, TTypeKindsTypeInfo());
TAVRIL_EXPORT(1657, "TOrdType", TypeInfo, TOrdTypeTypeInfo());
TAVRIL_EXPORT(1640, "TFloatType", TypeInfo, TFloatTypeTypeInfo());
TAVRIL_EXPORT(1655, "TMethodKind", TypeInfo, TMethodKindTypeInfo());
TAVRIL_EXPORT(1653, "TPropInfoProc", TypeInfo, TPropInfoProcTypeInfo());
TAVRIL_EXPORT(1462, "TAlignment", TypeInfo, TAlignmentTypeInfo());
// TLeftRight covers only ordinals 0 and 1 of TAlignment (taLeftJustify and taRightJustify), but
// name look-up through it still finds taCenter, because EnumValueOf accepts every value of the
// base enumeration.
TAVRIL_EXPORT(1516, "TLeftRight", TypeInfo, TLeftRightTypeInfo());
// THelpContext is recorded as a signed 32-bit integer with the bounds -2147483647 and 2147483647.
TAVRIL_EXPORT(1365, "THelpContext", TypeInfo, THelpContextTypeInfo());
TAVRIL_EXPORT(1453, "TNotifyEvent", TypeInfo, TNotifyEventTypeInfo());
// THelpEvent is the only function among these method types, answering Boolean; CallHelp is its var
// parameter, while Command and Data are passed by value.
TAVRIL_EXPORT(1538, "THelpEvent", TypeInfo, THelpEventTypeInfo());
// TGetStrProc takes its one String parameter as const.
TAVRIL_EXPORT(1364, "TGetStrProc", TypeInfo, TGetStrProcTypeInfo());

}  // namespace Classes
