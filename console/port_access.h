// The six port-access entries of the console unit. Programs on this
// platform get no hardware access: reads give all ones (what an absent
// device answers) and writes are ignored, so no client can reach a real
// port, even when the process runs with the rights to do so.
#pragma once
#include <cstdint>

namespace Console {

std::uint8_t PortReadByte(std::uint16_t port);
std::uint16_t PortReadWord(std::uint16_t port);
std::uint32_t PortReadDword(std::uint16_t port);
void PortWriteByte(std::uint16_t port, std::uint8_t value);
void PortWriteWord(std::uint16_t port, std::uint16_t value);
void PortWriteDword(std::uint16_t port, std::uint32_t value);

}  // namespace Console
