// The type-info records of the basic types.
#include <cstdint>

#include "runtime/exports.h"
#include "runtime/type_info_builders.h"

namespace System {

// Each integer record gives its name, an ordinal-type tag and its lowest and highest value;
// Cardinal shares the otSLong tag with Longint, but its range starts at 0.
TAVRIL_TYPE_INFO(ShortintTypeInfo, IntegerType("Shortint", otSByte, -128, 127))
TAVRIL_TYPE_INFO(ByteTypeInfo, IntegerType("Byte", otUByte, 0, 255))
TAVRIL_TYPE_INFO(SmallIntTypeInfo, IntegerType("SmallInt", otSWord, -32768, 32767))
TAVRIL_TYPE_INFO(SmallWordTypeInfo, IntegerType("SmallWord", otUWord, 0, 65535))
TAVRIL_TYPE_INFO(CardinalTypeInfo, IntegerType("Cardinal", otSLong, 0, 2147483647))
TAVRIL_TYPE_INFO(LongintTypeInfo, IntegerType("Longint", otSLong, INT32_MIN, 2147483647))
TAVRIL_TYPE_INFO(BooleanTypeInfo, EnumerationType<2>("Boolean", otSByte, {"False", "True"}))
TAVRIL_TYPE_INFO(ByteboolTypeInfo, EnumerationType<2>("Bytebool", otSByte, {"False", "True"}))
TAVRIL_TYPE_INFO(WordboolTypeInfo, EnumerationType<2>("Wordbool", otSWord, {"False", "True"}))
TAVRIL_TYPE_INFO(LongboolTypeInfo, EnumerationType<2>("Longbool", otSLong, {"False", "True"}))
TAVRIL_TYPE_INFO(CharTypeInfo, CharType("Char", otUByte, 0, 255))
TAVRIL_TYPE_INFO(SingleTypeInfo, FloatType{"Single", ftSingle})
TAVRIL_TYPE_INFO(DoubleTypeInfo, FloatType{"Double", ftDouble})
TAVRIL_TYPE_INFO(ExtendedTypeInfo, FloatType{"Extended", ftExtended})
TAVRIL_TYPE_INFO(CompTypeInfo, FloatType{"Comp", ftComp})
TAVRIL_TYPE_INFO(StringTypeInfo, StringType{"String", 255})

TAVRIL_EXPORT(2334, "Shortint", TypeInfo, ShortintTypeInfo());
// Each export hands out the record made by its TAVRIL_TYPE_INFO function, under the type's own
// name; the leading numbers follow no order of the names or of the declarations.
TAVRIL_EXPORT(2326, "Byte", TypeInfo, ByteTypeInfo());
TAVRIL_EXPORT(2268, "SmallInt", TypeInfo, SmallIntTypeInfo());
TAVRIL_EXPORT(2318, "SmallWord", TypeInfo, SmallWordTypeInfo());
TAVRIL_EXPORT(2347, "Cardinal", TypeInfo, CardinalTypeInfo());
TAVRIL_EXPORT(2236, "Longint", TypeInfo, LongintTypeInfo());
// The four Boolean kinds differ only in name and ordinal-type tag; each lists the same two names,
// False first.
TAVRIL_EXPORT(2356, "Boolean", TypeInfo, BooleanTypeInfo());
TAVRIL_EXPORT(2253, "Bytebool", TypeInfo, ByteboolTypeInfo());
TAVRIL_EXPORT(2276, "Wordbool", TypeInfo, WordboolTypeInfo());
TAVRIL_EXPORT(2237, "Longbool", TypeInfo, LongboolTypeInfo());
// Char is a character record, not an integer one, though it has the same tag and 0..255 range as
// Byte.
TAVRIL_EXPORT(2262, "Char", TypeInfo, CharTypeInfo());
// The four float records carry only a name and a float-kind tag, with no range.
TAVRIL_EXPORT(2365, "Single", TypeInfo, SingleTypeInfo());
TAVRIL_EXPORT(2341, "Double", TypeInfo, DoubleTypeInfo());
TAVRIL_EXPORT(2197, "Extended", TypeInfo, ExtendedTypeInfo());
TAVRIL_EXPORT(2313, "Comp", TypeInfo, CompTypeInfo());
TAVRIL_EXPORT(2225, "String", TypeInfo, StringTypeInfo());

}  // namespace System
