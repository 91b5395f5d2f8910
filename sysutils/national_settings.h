// The national settings: separators, currency layout, date and time
// patterns and calendar names. Process-wide variables read by every
// conversion without a lock; a client that changes them while other
// threads format gets mixed results.
#pragma once
#include <cstdint>

#include "runtime/short_string.h"

namespace SysUtils {

extern System::ShortString<7> CurrencySymbol;
extern std::uint8_t CurrencyPlacement;          // row 0..3 of the positive layouts
extern std::uint8_t NegativeCurrencyPlacement;  // row 0..15 of the negative layouts
extern char ThousandsChar;
extern char DecimalChar;
extern std::uint8_t CurrencyDigits;
extern char DateChar;
extern System::ShortString<15> ShortDatePattern;
extern System::ShortString<31> LongDatePattern;
extern char TimeChar;
extern System::ShortString<7> MorningText;
extern System::ShortString<7> EveningText;
extern System::ShortString<15> ShortTimePattern;
extern System::ShortString<31> LongTimePattern;
// Index 0 is January / Sunday.
extern System::ShortString<3> ShortMonthTexts[12];
extern System::ShortString<15> LongMonthTexts[12];
extern System::ShortString<3> ShortDayTexts[7];
extern System::ShortString<15> LongDayTexts[7];

// Puts every variable back to the value it has when no profile entry and
// the built-in English calendar names are used.
void RestoreNationalDefaults();

}  // namespace SysUtils
