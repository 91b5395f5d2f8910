#include <gtest/gtest.h>

#include "console/port_access.h"

namespace {

// No hardware is reached: every port reads as an absent device, and a
// write changes nothing that a later read could see.
TEST(PortAccess, ReadsAllOnesWritesChangeNothing) {
  for (std::uint16_t port : {0x0000, 0x0060, 0x03D4, 0xFFFF}) {
    Console::PortWriteByte(port, 0x12);
    Console::PortWriteWord(port, 0x1234);
    Console::PortWriteDword(port, 0x12345678u);
    EXPECT_EQ(Console::PortReadByte(port), 0xFF);
    EXPECT_EQ(Console::PortReadWord(port), 0xFFFF);
    EXPECT_EQ(Console::PortReadDword(port), 0xFFFFFFFFu);
  }
}

}  // namespace
