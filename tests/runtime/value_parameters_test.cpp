/*
 * Tests the runtime routines that copy value parameters into a callee's frame. CopyValueParameters
 * walks a packed list of ValueParameterEntry records, some followed by a ValueParameterFixUp, and
 * copies each argument reached through an address slot of the frame into a local area of the same
 * frame. CopyOpenArray and CopyOpenArrayChecked copy an open array into storage the caller
 * supplies and repoint the parameter at it. Every buffer is prefilled with 0xCC, so a byte just
 * past an expected copy shows whether anything was written beyond it. Death tests expect storage
 * too small for an array to end the process with runtime error 202.
 */
#include "runtime/value_parameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/short_string.h"

namespace {

using System::ValueParameterEntry;

// A frame as compiled code would lay it out: the argument addresses in
// slots, the local copies in the same area.
struct Frame {
  // The 8-byte alignment lets the slots at offsets 0, 8, 16 and 24 hold pointers at their natural
  // alignment.
  alignas(8) unsigned char bytes[512];
  // The 0xCC fill marks every byte that no copy has written, and the expectations compare the
  // bytes just past each destination with it.
  Frame() { std::memset(bytes, 0xCC, sizeof bytes); }
  // Stores the pointer value itself, sizeof(void*) bytes, at the offset; an entry's source offset
  // names this slot.
  void SetArgument(std::int16_t offset, const void* address) { std::memcpy(bytes + offset, &address, sizeof address); }
};

// Appends an object's raw bytes, so entries and fix-ups lie back to back as one packed list.
void Append(std::vector<unsigned char>& list, const void* p, std::size_t n) {
  auto* b = static_cast<const unsigned char*>(p);
  list.insert(list.end(), b, b + n);
}

TEST(CopyValueParameters, EveryKindOfEntry) {
  Frame frame;
  System::ShortString<255> text("Hello, world");
  unsigned char set[32];
  for (int i = 0; i < 32; ++i) set[i] = static_cast<unsigned char>(i);
  unsigned char record[24];
  for (int i = 0; i < 24; ++i) record[i] = static_cast<unsigned char>(100 + i);
  const char plain[5] = {'a', 'b', 'c', 'd', 'e'};
  frame.SetArgument(0, text.Raw());
  frame.SetArgument(8, set);
  frame.SetArgument(16, record);
  frame.SetArgument(24, plain);

  std::vector<unsigned char> list;
  ValueParameterEntry e{};
  // The fields are kind, a zero, the source slot offset, the destination offset and a
  // kind-specific size. Here 6 is one length byte plus 5 characters, so "Hello, world" is cut to
  // "Hello" in bytes 64..69 and byte 70 stays 0xCC.
  e = {System::ParamShortString, 0, 0, 64, 6};  // string[5]: at most 5 characters
  Append(list, &e, sizeof e);
  // The size packs a start of 3 in the high byte and a count of 4 in the low byte, so set bytes
  // 3..6 land at 80..83 and byte 84 stays untouched.
  e = {System::ParamSetSlice, 0, 8, 80, (3u << 8) | 4u};  // bytes 3..6
  Append(list, &e, sizeof e);
  // The 24-byte record is copied to 96, then the fix-up that follows writes its 8-byte value at
  // offset 8 of the copy, which is what wantRecord rebuilds.
  e = {System::ParamRecordWithFixUp, 0, 16, 96, 24};
  Append(list, &e, sizeof e);
  System::ValueParameterFixUp fix{8, 0x1122334455667788ull};
  Append(list, &fix, sizeof fix);
  e = {System::ParamBytes, 0, 24, 128, 5};
  Append(list, &e, sizeof e);
  // This copy is only 8 bytes, and an 8-byte value at offset 4 would run to byte 12. The test
  // expects the plain 8 record bytes at 160 and byte 168 unchanged.
  e = {System::ParamRecordWithFixUp, 0, 16, 160, 8};  // fix-up outside the copy: not stored
  Append(list, &e, sizeof e);
  fix = {4, 0xFFFFFFFFFFFFFFFFull};
  Append(list, &fix, sizeof fix);
  // ParamEnd stops the walk, so the entry after it, which would write at 200, must leave that byte
  // at 0xCC.
  e = {System::ParamEnd, 0, 0, 0, 0};
  Append(list, &e, sizeof e);
  e = {System::ParamBytes, 0, 24, 200, 5};  // after the end: never reached
  Append(list, &e, sizeof e);

  System::CopyValueParameters(list.data(), frame.bytes);

  EXPECT_EQ(System::ShortView(frame.bytes + 64), "Hello");
  EXPECT_EQ(frame.bytes[70], 0xCC);
  const unsigned char wantSlice[4] = {3, 4, 5, 6};
  EXPECT_EQ(std::memcmp(frame.bytes + 80, wantSlice, 4), 0);
  EXPECT_EQ(frame.bytes[84], 0xCC);
  unsigned char wantRecord[24];
  std::memcpy(wantRecord, record, 24);
  std::uint64_t v = 0x1122334455667788ull;
  std::memcpy(wantRecord + 8, &v, 8);
  EXPECT_EQ(std::memcmp(frame.bytes + 96, wantRecord, 24), 0);
  EXPECT_EQ(std::memcmp(frame.bytes + 128, plain, 5), 0);
  EXPECT_EQ(std::memcmp(frame.bytes + 160, record, 8), 0);
  EXPECT_EQ(frame.bytes[168], 0xCC);
  EXPECT_EQ(frame.bytes[200], 0xCC);
  // The arguments are untouched.
  EXPECT_EQ(text.View(), "Hello, world");
  EXPECT_EQ(record[8], 108);
}

TEST(CopyOpenArray, CopiesIntoTheStorageAndRepointsTheParameter) {
  const std::int32_t values[4] = {1, 2, 3, 4};
  // A highestIndex of 3 means four elements, or 16 bytes of int32.
  System::OpenArrayParameter p{values, 3};
  alignas(8) unsigned char storage[20];
  std::memset(storage, 0xCC, sizeof storage);
  // The storage has 20 bytes for the 16 copied, and byte 16 must stay 0xCC, so exactly (3 + 1) * 4
  // bytes are copied.
  System::CopyOpenArray(&p, sizeof(std::int32_t), storage, sizeof storage);
  EXPECT_EQ(p.address, storage);
  EXPECT_EQ(p.highestIndex, 3);
  EXPECT_EQ(std::memcmp(storage, values, sizeof values), 0);
  EXPECT_EQ(storage[16], 0xCC);

  // A highestIndex of -1 is an empty array: nothing is copied and zero bytes of storage suffice,
  // yet the parameter is still repointed.
  System::OpenArrayParameter empty{values, -1};
  System::CopyOpenArrayChecked(&empty, 4, storage, 0);
  EXPECT_EQ(empty.address, storage);
}

void CopyFourIntoTwelveBytes() {
  static const std::int32_t values[4] = {1, 2, 3, 4};
  unsigned char storage[12];
  System::OpenArrayParameter p{values, 3};
  // Four 4-byte elements need 16 bytes but only 12 are given, which the death test expects to end
  // the process with runtime error 202.
  System::CopyOpenArray(&p, 4, storage, sizeof storage);
}

void CopyHugeCount() {
  // (2^31 - 1 + 1) * (2^32 - 1) bytes: the size arithmetic must not wrap.
  static const std::int32_t values[1] = {1};
  unsigned char storage[12];
  // 2^31 elements of 0xFFFFFFFF bytes make 2^63 - 2^31 bytes. That fits in 64 bits but far exceeds
  // the 12 bytes of storage, so the checked copy must report error 202 rather than copy.
  System::OpenArrayParameter p{values, 2147483647};
  System::CopyOpenArrayChecked(&p, 0xFFFFFFFFu, storage, sizeof storage);
}

TEST(CopyOpenArrayDeathTest, AnArrayWithoutRoomIsAStackOverflow) {
  // Expects exit code 202 and exactly one output line, "Runtime error 202 at <hex address>
  // TID=<decimal>.", ended by CR LF.
  EXPECT_EXIT(CopyFourIntoTwelveBytes(), testing::ExitedWithCode(202),
              "^Runtime error 202 at [0-9A-F]+ TID=[0-9]+\\.\r\n$");
  EXPECT_EXIT(CopyHugeCount(), testing::ExitedWithCode(202),
              "^Runtime error 202 at [0-9A-F]+ TID=[0-9]+\\.\r\n$");
}

}  // namespace
