/*
 * Holds the process-wide national settings with their built-in English defaults and publishes each
 * one by address. Plain values start from their initialisers here, while the four calendar-name
 * arrays are filled by a file-local object whose constructor runs during static initialisation.
 * RestoreNationalDefaults writes the same defaults back and reuses that constructor for the names,
 * so the initialisers here and the assignments there must be kept in step.
 */
#include "sysutils/national_settings.h"

#include "runtime/exports.h"

namespace SysUtils {

namespace {

// Source texts for the calendar-name arrays, index 0 being January or Sunday. Each long name fits
// the 15 characters of LongMonthTexts and LongDayTexts, and each short one fits the 3 characters
// of the short arrays.
constexpr const char* kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kLongMonths[12] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
constexpr const char* kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kLongDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};

}  // namespace

System::ShortString<7> CurrencySymbol;
std::uint8_t CurrencyPlacement = 0;
std::uint8_t NegativeCurrencyPlacement = 0;
char ThousandsChar = ',';
char DecimalChar = '.';
std::uint8_t CurrencyDigits = 2;
char DateChar = '/';
System::ShortString<15> ShortDatePattern("mm/dd/yy");
System::ShortString<31> LongDatePattern("mmmm d, yyyy");
char TimeChar = ':';
System::ShortString<7> MorningText("am");
System::ShortString<7> EveningText("pm");
System::ShortString<15> ShortTimePattern("h:mm AMPM");
System::ShortString<31> LongTimePattern("h:mm:ss AMPM");
System::ShortString<3> ShortMonthTexts[12];
System::ShortString<15> LongMonthTexts[12];
System::ShortString<3> ShortDayTexts[7];
System::ShortString<15> LongDayTexts[7];

namespace {
// The calendar names hold the English texts from the start.
struct CalendarNamesAtStart {
  // Runs once when this file's statics are initialised. The object is defined after the arrays,
  // and initialisation within one file follows definition order, so the arrays are already
  // constructed when it assigns into them.
  CalendarNamesAtStart() {
    for (int i = 0; i < 12; ++i) {
      // Assign copies from the constant tables, so a client that later overwrites an entry never
      // touches the source texts that a restore copies from.
      ShortMonthTexts[i].Assign(kShortMonths[i]);
      LongMonthTexts[i].Assign(kLongMonths[i]);
    }
    for (int i = 0; i < 7; ++i) {
      ShortDayTexts[i].Assign(kShortDays[i]);
      LongDayTexts[i].Assign(kLongDays[i]);
    }
  }
} calendarNamesAtStart;
}  // namespace

void RestoreNationalDefaults() {
  // CurrencySymbol has no initialiser in this file, so clearing it is what sets its default of no
  // symbol.
  CurrencySymbol.Clear();
  CurrencyPlacement = 0;
  NegativeCurrencyPlacement = 0;
  ThousandsChar = ',';
  DecimalChar = '.';
  CurrencyDigits = 2;
  DateChar = '/';
  ShortDatePattern.Assign("mm/dd/yy");
  LongDatePattern.Assign("mmmm d, yyyy");
  TimeChar = ':';
  MorningText.Assign("am");
  EveningText.Assign("pm");
  ShortTimePattern.Assign("h:mm AMPM");
  LongTimePattern.Assign("h:mm:ss AMPM");
  // Constructs and discards a temporary purely so that its constructor copies the English names
  // back over any entries a client changed.
  CalendarNamesAtStart();
}

// Each variable is registered by its address, so a client that reads or writes the exported name
// uses the same storage that every conversion reads. The numbers are kept exactly as they stand.
TAVRIL_EXPORT(1851, "CurrencySymbol", Variable, &CurrencySymbol);
TAVRIL_EXPORT(1795, "CurrencyPlacement", Variable, &CurrencyPlacement);
TAVRIL_EXPORT(1715, "NegativeCurrencyPlacement", Variable, &NegativeCurrencyPlacement);
TAVRIL_EXPORT(1683, "ThousandsChar", Variable, &ThousandsChar);
TAVRIL_EXPORT(1710, "DecimalChar", Variable, &DecimalChar);
TAVRIL_EXPORT(1760, "CurrencyDigits", Variable, &CurrencyDigits);
TAVRIL_EXPORT(1672, "DateChar", Variable, &DateChar);
TAVRIL_EXPORT(1813, "ShortDatePattern", Variable, &ShortDatePattern);
TAVRIL_EXPORT(1694, "LongDatePattern", Variable, &LongDatePattern);
TAVRIL_EXPORT(1720, "TimeChar", Variable, &TimeChar);
TAVRIL_EXPORT(1690, "MorningText", Variable, &MorningText);
TAVRIL_EXPORT(1732, "EveningText", Variable, &EveningText);
TAVRIL_EXPORT(1864, "ShortTimePattern", Variable, &ShortTimePattern);
TAVRIL_EXPORT(1744, "LongTimePattern", Variable, &LongTimePattern);
TAVRIL_EXPORT(1870, "ShortMonthTexts", Variable, &ShortMonthTexts);
TAVRIL_EXPORT(1752, "LongMonthTexts", Variable, &LongMonthTexts);
TAVRIL_EXPORT(1725, "ShortDayTexts", Variable, &ShortDayTexts);
TAVRIL_EXPORT(1856, "LongDayTexts", Variable, &LongDayTexts);

}  // namespace SysUtils
