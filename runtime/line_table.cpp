#include "runtime/line_table.h"

#include <cstring>

#include "runtime/module_table.h"

namespace System {

void LineTableBuilder::Emit16(std::uint32_t v) {
  bytes_.push_back(static_cast<unsigned char>(v));
  bytes_.push_back(static_cast<unsigned char>(v >> 8));
}

void LineTableBuilder::Emit32(std::uint32_t v) {
  Emit16(v & 0xFFFF);
  Emit16(v >> 16);
}

void LineTableBuilder::BeginFile(std::string_view name) {
  std::size_t n = name.size() > 255 ? 255 : name.size();
  bytes_.push_back(0x3F);
  bytes_.push_back(static_cast<unsigned char>(n));
  for (std::size_t i = 0; i < n; ++i) bytes_.push_back(static_cast<unsigned char>(name[i]) ^ kLineTableNameMask);
}

bool LineTableBuilder::AddPosition(std::uint32_t line, std::uint32_t offset) {
  std::int64_t dl = static_cast<std::int64_t>(line) - line_;
  std::int64_t doff = static_cast<std::int64_t>(offset) - offset_;
  if (dl < 0 || doff < 0) return false;
  while (dl > 0xFFFF) {
    bytes_.push_back(0x3E);
    Emit16(0xFFFF);
    dl -= 0xFFFF;
  }
  std::uint32_t b = static_cast<std::uint32_t>((dl << 6) | doff);
  if (dl <= 3 && doff <= 63 && (b < 0x3C || b > 0x3F)) {
    bytes_.push_back(static_cast<unsigned char>(b));
  } else {
    bytes_.push_back(0x3D);
    Emit16(static_cast<std::uint32_t>(dl));
    Emit32(static_cast<std::uint32_t>(doff));
  }
  line_ = line;
  offset_ = offset;
  return true;
}

std::vector<unsigned char> LineTableBuilder::Finish() {
  bytes_.push_back(0x3C);
  return bytes_;
}

namespace {
std::uint32_t Read16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t Read32(const unsigned char* p) { return Read16(p) | (Read16(p + 2) << 16); }
}  // namespace

const void* FindSourceLine(std::uint32_t* lineOut, ShortString<255>* nameOut, const void* address) {
  const ModuleRecord* records = ModuleRecords();
  if (!records) return nullptr;
  const ModuleRecord* found = nullptr;
  const char* addr = static_cast<const char*>(address);
  for (std::uint32_t i = 0; i < kModuleTableCapacity; ++i) {
    if (reinterpret_cast<std::uintptr_t>(records[i].templateStart) == ~std::uintptr_t{0}) break;
    // The module whose code base is the nearest one at or below the
    // address: load addresses on this platform come in any order, so the
    // first record below the address may belong to another module.
    const char* base = static_cast<const char*>(records[i].codeBase);
    if (records[i].templateStart && base <= addr &&
        (!found || base > static_cast<const char*>(found->codeBase))) {
      found = &records[i];
    }
  }
  if (!found || !found->lineTable) return nullptr;
  std::int64_t target = addr - static_cast<const char*>(found->codeBase);

  const unsigned char* p = found->lineTable;
  const unsigned char* fileName = nullptr;  // the 0x3F record of the current file
  bool fileChanged = false;
  std::uint32_t line = 0xFFFFFFFFu;  // running values wrap like 32-bit words
  std::uint32_t offset = 0xFFFFFFFFu;
  std::uint32_t keptLine = 0, keptOffset = 0;
  for (;;) {
    unsigned char b = *p;
    bool position = true;
    if (b == 0x3C) return nullptr;
    if (b == 0x3F) {
      fileName = p + 1;
      fileChanged = true;
      p += 2 + p[1];
      continue;
    }
    if (b == 0x3E) {
      line += Read16(p + 1);
      p += 3;
      position = false;
    } else if (b == 0x3D) {
      line += Read16(p + 1);
      offset += Read32(p + 3);
      p += 7;
    } else {
      line += b >> 6;
      offset += b & 0x3F;
      p += 1;
    }
    if (!position) continue;
    std::int64_t off = static_cast<std::int32_t>(offset);
    if (off <= target) {
      // An address at or after a position of the current file belongs to
      // this file (at the position itself too: that is its line's start).
      keptLine = line;
      keptOffset = offset;
      fileChanged = false;
      continue;
    }
    if (off - target <= 10 || !fileChanged) break;
    return nullptr;
  }
  nameOut->Clear();
  if (fileName) {
    std::uint8_t n = fileName[0];
    for (std::uint8_t i = 0; i < n; ++i) nameOut->Append(static_cast<char>(fileName[1 + i] ^ kLineTableNameMask));
  }
  *lineOut = keptLine & 0xFFFF;
  return static_cast<const char*>(found->codeBase) + keptOffset;
}

}  // namespace System
