// Port access without hardware: see port_access.h.
#include "console/port_access.h"

#include "runtime/exports.h"

namespace Console {

// Every read answers all ones of its width whatever the port, and every write discards its value,
// so a value written to a port never reads back.
std::uint8_t PortReadByte(std::uint16_t) { return 0xFF; }
std::uint16_t PortReadWord(std::uint16_t) { return 0xFFFF; }
std::uint32_t PortReadDword(std::uint16_t) { return 0xFFFFFFFFu; }
void PortWriteByte(std::uint16_t, std::uint8_t) {}
void PortWriteWord(std::uint16_t, std::uint16_t) {}
void PortWriteDword(std::uint16_t, std::uint32_t) {}

// The six entries are exported under consecutive numbers, reads first, then writes.
TAVRIL_EXPORT(2377, "PortReadByte", Routine, &PortReadByte);
TAVRIL_EXPORT(2378, "PortReadWord", Routine, &PortReadWord);
TAVRIL_EXPORT(2379, "PortReadDword", Routine, &PortReadDword);
TAVRIL_EXPORT(2380, "PortWriteByte", Routine, &PortWriteByte);
TAVRIL_EXPORT(2381, "PortWriteWord", Routine, &PortWriteWord);
TAVRIL_EXPORT(2382, "PortWriteDword", Routine, &PortWriteDword);

}  // namespace Console
