/*
 * Serves message texts from a sorted constant table and routes every resource-string load through
 * the bound WinLoadString entry. ProvideStringTables offers LoadStringFromTables to the platform
 * registry as the PMWIN WinLoadString ordinal, and LoadStringFromModule calls whatever
 * BoundWinLoadString holds. LoadResourceString and LoadResourceStringFormatted wrap that result
 * into length-prefixed strings; the formatted one passes the text to Format as its pattern. With
 * no loader bound, every text comes back empty.
 */
#include "sysutils/string_resources.h"

#include <algorithm>
#include <cstring>

#include "runtime/exports.h"
#include "sysutils/format.h"
#include "sysutils/presentation_services.h"

namespace SysUtils {

namespace {

// One table row: a 16-bit resource id and its zero-terminated constant text.
struct StringResource {
  std::uint16_t id;
  const char* text;
};

// Sorted by id. Positions without an entry are empty.
constexpr StringResource kStringTable[] = {
    {61440, "Cannot assign a %s to a %s"},
    {61441, "Cannot create file %s"},
    {61442, "Cannot open file %s"},
    {61443, "Stream read error"},
    {61444, "Stream write error"},
    {61445, "Out of memory while expanding memory stream"},
    {61446, "Can't write to a read-only resource stream"},
    {61447, "WriteObject called twice for the same instance"},
    {61448, "Class %s not found"},
    {61449, "Invalid stream format"},
    {61450, "Resource %s not found"},
    {61451, "Resource %s is of incorrect class"},
    {61452, "List index out of bounds"},
    {61453, "Operation not allowed on sorted string list"},
    {61454, "String list does not allow duplicates"},
    {61455, "Tab index out of bounds"},
    {61456, "A component named %s already exists"},
    {61457, "''%s'' is not a valid component name"},
    {61458, "A class named %s already exists"},
    {61459, "''%s'' is not a valid integer value"},
    {61460, "Line too long"},
    {61461, "Invalid property value"},
    {61462, "Invalid property path"},
    {61463, "Property does not exist"},
    {61464, "Property is read-only"},
    {61465, "Error reading %s.%s: %s"},
    {61466, "Ancestor for '%s' not found"},
    {61467, "Bitmap image is not valid"},
    {61468, "Icon image is not valid"},
    {61469, "Metafile is not valid"},
    {61470, "Bitmap is empty"},
    {61471, "Cannot change the size of an icon"},
    {61472, "Unknown picture file extension (.%s)"},
    {61473, "Unsupported clipboard format"},
    {61474, "Out of system resources"},
    {61475, "Canvas does not allow drawing"},
    {61476, "Invalid image size"},
    {61477, "Too many images"},
    {61478, "Image dimensions do not match image list dimensions"},
    {61479, "Invalid ImageList"},
    {61480, "Unable to Replace Image"},
    {61481, "Invalid ImageList Index"},
    {61482, "Error creating window device context"},
    {61483, "Client of TDrag not initialized"},
    {61484, "Error creating window class"},
    {61485, "Error creating window"},
    {61486, "Cannot focus a disabled or invisible window"},
    {61487, "Control '%s' has no parent window"},
    {61488, "Cannot hide an MDI Child Form"},
    {61489, "Cannot change Visible in OnShow or OnHide"},
    {61490, "Cannot make a visible window modal"},
    {61491, "Scrollbar property out of range"},
    {61492, "%s property out of range"},
    {61493, "Menu index out of range"},
    {61494, "Menu inserted twice"},
    {61495, "Sub-menu is not in menu"},
    {61496, "Not enough timers available"},
    {61497, "Printer is not currently printing"},
    {61498, "Printing in progress"},
    {61499, "Printer index out of range"},
    {61500, "Printer selected is not valid"},
    {61501, "%s on %s"},
    {61502, "GroupIndex cannot be less than a previous menu item's GroupIndex"},
    {61503, "Cannot have more than one MDI form per application"},
    {61504, "Cannot create form. No MDI forms are currently active"},
    {61505, "Invalid component registration"},
    {61506, "Can only modify an image if it contains a bitmap"},
    {61507, "A control cannot have itself as its parent"},
    {61508, "OK"},
    {61509, "Cancel"},
    {61510, "&Yes"},
    {61511, "&No"},
    {61512, "&Help"},
    {61513, "&Close"},
    {61514, "&Ignore"},
    {61515, "&Retry"},
    {61516, "Abort"},
    {61517, "&All"},
    {61518, "Cannot drag a form"},
    {61519, "PutObject to undefined item"},
    {61520, "Could not load CARDS.DLL"},
    {61521, "Duplicate CardId found"},
    {61522, "An error returned from DDE  ($0%x)"},
    {61523, "DDE Error - conversation not established ($0%x)"},
    {61524, "Error occurred when DDE ran out of memory ($0%x)"},
    {61525, "Unable to connect DDE conversation"},
    {61526, "FB"},
    {61527, "FG"},
    {61528, "BG"},
    {61529, "Cannot load older version of TShape"},
    {61530, "Metafiles"},
    {61531, "Enhanced Metafiles"},
    {61532, "Icons"},
    {61533, "Bitmaps"},
    {61534, "Grid too large for operation"},
    {61535, "Too many rows or columns deleted"},
    {61536, "Grid index out of range"},
    {61537, "Fixed column count must be less than column count"},
    {61538, "Fixed row count must be less than row count"},
    {61539, "%s on line %d"},
    {61540, "Identifier expected"},
    {61541, "String expected"},
    {61542, "Number expected"},
    {61543, "''%s'' expected"},
    {61544, "%s expected"},
    {61545, "Invalid numeric value"},
    {61546, "Invalid string constant"},
    {61547, "Invalid property value"},
    {61548, "Invalid binary value"},
    {61549, "Outline index not found"},
    {61550, "Parent must be expanded"},
    {61551, "Invalid value for current item"},
    {61552, "Invalid input value"},
    {61553, "Invalid input value.  Use escape key to abandon changes"},
    {61554, "Invalid outline index"},
    {61555, "Incorrect level assignment"},
    {61556, "Invalid selection"},
    {61557, "File load error"},
    {61558, "Line too long"},
    {61559, "Maximum outline depth exceeded"},
    {61560, "Warning"},
    {61561, "Error"},
    {61562, "Information"},
    {61563, "Confirm"},
    {61564, "&Yes"},
    {61565, "&No"},
    {61566, "OK"},
    {61567, "Cancel"},
    {61568, "&Help"},
    {61569, "No help available"},
    {61570, "Help"},
    {61571, "&Abort"},
    {61572, "&Retry"},
    {61573, "&Ignore"},
    {61574, "&All"},
    {61575, "BkSp"},
    {61576, "Tab"},
    {61577, "Esc"},
    {61578, "Enter"},
    {61579, "Space"},
    {61580, "PgUp"},
    {61581, "PgDn"},
    {61582, "End"},
    {61583, "Home"},
    {61584, "Left"},
    {61585, "Up"},
    {61586, "Right"},
    {61587, "Down"},
    {61588, "Ins"},
    {61589, "Del"},
    {61590, "Shift+"},
    {61591, "Ctrl+"},
    {61592, "Alt+"},
    {61593, "(Unknown)"},
    {61594, "(None)"},
    {61595, "Value must be between %d and %d"},
    {61596, "Cannot create a default method name for an unnamed component"},
    {61597, "Invalid argument to date encode"},
    {61598, "Invalid argument to time encode"},
    {61599, "''%s'' is not a valid date"},
    {61600, "''%s'' is not a valid time"},
    {61601, "''%s'' is not a valid date and time"},
    {61602, "Invalid file name - %s"},
    {61603, "All files (*.*)|*.*"},
    {61604, "All"},
    {61605, ": [ - no volume label - ]"},
    {61606, "Unable to insert a line"},
    {61607, "The specified directory does not exist. Create it?"},
    {61608, "Select Directory"},
    {61609, "Directory &Name:"},
    {61610, "D&rives:"},
    {61611, "&Directories:"},
    {61612, "&Files: (*.*)"},
    {61613, "Ne&twork..."},
    {61614, "Color"},
    {61615, "ABCDEFGHIJKLMNOP"},
    {61616, "Invalid clipboard format"},
    {61617, "Clipboard does not support Icons"},
    {61618, "Default"},
    {61619, "Text exceeds memo capacity"},
    {61620, "Custom Colors"},
    {61621, "Operation not supported on selected printer"},
    {61622, "There is no default printer currently selected"},
    {61623, "Unable to write to %s"},
    {61624, "Bits index out of range"},
    {61625, "(Untitled)"},
    {61626, "Invalid data type for '%s'"},
    {61627, "Failed to create key %s"},
    {61628, "Failed to set data for '%s'"},
    {61629, "Failed to get data for '%s'"},
    {61630, "Synchronize called when main KOB thread in a WaitFor call"},
    {61631, "Unknown RichEdit conversion file extension (.%s)"},
    {65408, "'%s' is not a valid integer value"},
    {65409, "'%s' is not a valid floating point value"},
    {65410, "'%s' is not a valid date"},
    {65411, "'%s' is not a valid time"},
    {65412, "'%s' is not a valid date and time"},
    {65413, "Invalid argument to time encode"},
    {65414, "Invalid argument to date encode"},
    {65415, "Out of memory"},
    {65416, "I/O error %d"},
    {65417, "File not found"},
    {65418, "Invalid filename"},
    {65419, "Too many open files"},
    {65420, "File access denied"},
    {65421, "Read beyond end of file"},
    {65422, "Disk full"},
    {65423, "Invalid numeric input"},
    {65424, "Division by zero"},
    {65425, "Range check error"},
    {65426, "Integer overflow"},
    {65427, "Invalid floating point operation"},
    {65428, "Floating point division by zero"},
    {65429, "Floating point overflow"},
    {65430, "Floating point underflow"},
    {65431, "Invalid pointer operation"},
    {65432, "Invalid class typecast"},
    {65433, "Access violation at address %p. %s of address %p"},
    {65434, "Stack overflow"},
    {65435, "Control-C hit"},
    {65436, "Privileged instruction"},
    {65437, "Operation aborted"},
    {65438, "Exception %s in module %s at %p.\n%s%s"},
    {65439, "Application Error"},
    {65440, "Format '%s' invalid or incompatible with argument"},
    {65441, "No argument for format '%s'"},
    {65442, "Invalid variant type conversion"},
    {65443, "Invalid variant operation"},
    {65444, "Variant method calls not supported"},
    {65445, "Read"},
    {65446, "Write"},
    {65447, "Format result longer than 4096 characters"},
    {65448, "Format string too long"},
    {65449, "Error creating variant array"},
    {65450, "Variant is not an array"},
    {65451, "Variant array index out of bounds"},
    {65452, "External exception %x"},
    {65472, "Jan"},
    {65473, "Feb"},
    {65474, "Mar"},
    {65475, "Apr"},
    {65476, "May"},
    {65477, "Jun"},
    {65478, "Jul"},
    {65479, "Aug"},
    {65480, "Sep"},
    {65481, "Oct"},
    {65482, "Nov"},
    {65483, "Dec"},
    {65488, "January"},
    {65489, "February"},
    {65490, "March"},
    {65491, "April"},
    {65492, "May"},
    {65493, "June"},
    {65494, "July"},
    {65495, "August"},
    {65496, "September"},
    {65497, "October"},
    {65498, "November"},
    {65499, "December"},
    {65504, "Sun"},
    {65505, "Mon"},
    {65506, "Tue"},
    {65507, "Wed"},
    {65508, "Thu"},
    {65509, "Fri"},
    {65510, "Sat"},
    {65511, "Sunday"},
    {65512, "Monday"},
    {65513, "Tuesday"},
    {65514, "Wednesday"},
    {65515, "Thursday"},
    {65516, "Friday"},
    {65517, "Saturday"},
};

// Checks at compile time that ids strictly increase, which rules out duplicates as well as
// disorder; the lower_bound search in FindStringResource depends on this.
constexpr bool TableSorted() {
  for (std::size_t i = 1; i < std::size(kStringTable); ++i) {
    if (kStringTable[i - 1].id >= kStringTable[i].id) return false;
  }
  return true;
}
// Editing the table out of order stops the build here instead of making lookups miss silently.
static_assert(TableSorted(), "lookups search the table by id");

}  // namespace

// On success, text views the constant literal, which stays valid for the whole program. On
// failure, text is left untouched.
bool FindStringResource(std::uint32_t id, std::string_view* text) {
  const auto* end = std::end(kStringTable);
  // Finds the first row whose id is not below the key. Row ids are 16-bit, so any key above 65535
  // runs to the end and is reported missing.
  const auto* it = std::lower_bound(std::begin(kStringTable), end, id,
                                    [](const StringResource& r, std::uint32_t key) { return r.id < key; });
  // Example: 65445 finds "Read", while 65453 lands on the 65472 row and returns false.
  if (it == end || it->id != id) return false;
  *text = it->text;
  return true;
}

// Takes the WinLoadString shape so that it can be registered in its place. The first argument is
// ignored, and only module 0 is served.
std::int32_t LoadStringFromTables(std::uintptr_t, System::Platform::ModuleHandle module, std::uint32_t id,
                                  std::int32_t capacity, char* buffer) {
  // A zero or negative capacity, or a nil buffer, returns 0 without writing anything, since not
  // even the terminator would fit.
  if (capacity < 1 || !buffer) return 0;
  std::string_view text;
  if (module != 0 || !FindStringResource(id, &text)) {
    // Other modules and unknown ids give an empty terminated text and a count of 0.
    buffer[0] = '\0';
    return 0;
  }
  // Copies at most capacity - 1 characters to leave room for the terminator: capacity 5 with
  // "Stream read error" gives "Stre" and a count of 4.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity) - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<std::int32_t>(n);
}

void ProvideStringTables() {
  // Registers LoadStringFromTables, cast to an untyped address, as the WinLoadString entry of the
  // PMWIN module in the platform's bound-entry registry.
  System::Platform::ProvideBoundEntry(System::Platform::kPmWinModule, System::Platform::kOrdWinLoadString,
                                      reinterpret_cast<void*>(&LoadStringFromTables));
}

std::int32_t LoadStringFromModule(std::uintptr_t anchor, System::Platform::ModuleHandle module, std::uint32_t id,
                                  std::int32_t capacity, char* buffer) {
  // Reads the bound loader once. With no loader bound, the result is 0 and the buffer is left as
  // it was.
  System::Platform::WinLoadStringFunc load = BoundWinLoadString;
  if (!load) return 0;
  return load(anchor, module, id, capacity, buffer);
}

System::ShortString<255> LoadResourceString(std::uint32_t id) {
  System::ShortString<255> result;
  // Module 0 is the only module LoadStringFromTables serves. Capacity 254 counts the terminator,
  // so at most 253 characters come back.
  std::int32_t count = LoadStringFromModule(0, 0, id, 254, result.Chars());
  // A loader that answers more than it may have copied, or a negative
  // count, must not make the length cover bytes that were never written.
  if (count < 0) count = 0;
  if (count > 253) count = 253;
  // The count becomes the length byte; the terminator the loader wrote just past the text is not
  // part of the string.
  result.bytes[0] = static_cast<unsigned char>(count);
  return result;
}

System::ShortString<255> LoadResourceStringFormatted(std::uint32_t id, const FormatArgument* arguments,
                                                     std::int32_t lastIndex) {
  const System::ShortString<255> format = LoadResourceString(id);
  // lastIndex counts from 0, so a single argument is passed as 0, as MakeInOutError does.
  return Format(format.Raw(), arguments, lastIndex);
}

// Each routine is exported by address under its name and a fixed number, as the variables of the
// national settings are.
TAVRIL_EXPORT(1854, "LoadResourceStringFormatted", Routine, &LoadResourceStringFormatted);
TAVRIL_EXPORT(1878, "LoadStringFromModule", Routine, &LoadStringFromModule);
TAVRIL_EXPORT(1714, "LoadResourceString", Routine, &LoadResourceString);

}  // namespace SysUtils
