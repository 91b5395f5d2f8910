// Line tables: the byte stream that maps a module's code offsets to source
// lines. Records (running line and offset both start at -1):
//   0x3C                  end of the table
//   0x3F n name[n]        a new source file; name bytes XOR kLineTableNameMask
//   0x3E d16              line += d (no code position)
//   0x3D d16 a32          line += d, offset += a (a code position)
//   other byte b          line += b >> 6, offset += b & 0x3F (a code position)
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace System {

// Produces line tables (for code generators, tools and tests).
class LineTableBuilder {
 public:
  // Starts a new source file (names longer than 255 bytes are cut).
  void BeginFile(std::string_view name);
  // Records that the code at `offset` from the code base belongs to `line`.
  // Lines and offsets never decrease; false (and nothing recorded) if they do.
  bool AddPosition(std::uint32_t line, std::uint32_t offset);
  // Appends the end record and returns the table.
  std::vector<unsigned char> Finish();

 private:
  void Emit16(std::uint32_t v);
  void Emit32(std::uint32_t v);
  std::vector<unsigned char> bytes_;
  std::int64_t line_ = -1;
  std::int64_t offset_ = -1;
};

}  // namespace System
