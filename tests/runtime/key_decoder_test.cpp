#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/platform/key_decoder.h"

namespace {

namespace P = System::Platform;

struct Key {
  int character, scan, shift;
};

std::vector<Key> KeysOf(P::KeyDecoder& d) {
  std::vector<Key> keys;
  P::InputEvent e;
  while (d.Next(&e)) {
    if (e.kind == P::InputEvent::Kind::Key) keys.push_back({e.key.character, e.key.scanCode, e.key.shiftState});
  }
  return keys;
}

// Feeds all bytes at time 0, then lets the Esc timeout pass.
std::vector<Key> Decode(const std::string& bytes) {
  P::KeyDecoder d;
  d.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0);
  d.Expire(P::KeyDecoder::kEscapeTimeoutMs);
  return KeysOf(d);
}

std::string Show(const std::vector<Key>& keys) {
  std::string s;
  char buf[32];
  for (const Key& k : keys) {
    std::snprintf(buf, sizeof buf, "(%02X,%02X,%X)", k.character, k.scan, k.shift);
    s += buf;
  }
  return s;
}

constexpr int S = P::KBD_LEFT_SHIFT, C = P::KBD_CTRL, A = P::KBD_ALT;

TEST(KeyDecoder, SequencesToPcKeys) {
  struct Case {
    const char* bytes;
    std::vector<Key> keys;
  } cases[] = {
      // printable characters carry the US-layout scan code; shifted ones the Shift bit
      {"a", {{'a', 0x1E, 0}}},
      {"A", {{'A', 0x1E, S}}},
      {" ", {{' ', 0x39, 0}}},
      {"!", {{'!', 0x02, S}}},
      {"/", {{'/', 0x35, 0}}},
      // control bytes
      {"\r", {{0x0D, 0x1C, 0}}},
      {"\n", {{0x0A, 0x1C, C}}},
      {"\t", {{0x09, 0x0F, 0}}},
      {"\x7f", {{0x08, 0x0E, 0}}},
      {"\x08", {{0x08, 0x0E, 0}}},
      {"\x19", {{0x19, 0x15, C}}},  // Ctrl+Y
      {"\x03", {{0x03, 0x2E, C}}},  // Ctrl+C arrives as a key in raw mode
      {"\x1a", {{0x1A, 0x2C, C}}},  // Ctrl+Z
      {"\x1c", {{0x1C, 0x2B, C}}},
      {"\x1f", {{0x1F, 0x0C, C}}},
      // cursor keys, both introducers
      {"\x1b[A", {{0, 0x48, 0}}},
      {"\x1bOB", {{0, 0x50, 0}}},
      {"\x1b[C", {{0, 0x4D, 0}}},
      {"\x1b[D", {{0, 0x4B, 0}}},
      {"\x1b[H", {{0, 0x47, 0}}},
      {"\x1bOF", {{0, 0x4F, 0}}},
      {"\x1b[1~", {{0, 0x47, 0}}},
      {"\x1b[4~", {{0, 0x4F, 0}}},
      {"\x1b[2~", {{0, 0x52, 0}}},
      {"\x1b[3~", {{0, 0x53, 0}}},
      {"\x1b[5~", {{0, 0x49, 0}}},
      {"\x1b[6~", {{0, 0x51, 0}}},
      // modifiers: shift keeps the scan, ctrl and alt have their own codes
      {"\x1b[1;2D", {{0, 0x4B, S}}},
      {"\x1b[1;5D", {{0, 0x73, C}}},
      {"\x1b[1;5C", {{0, 0x74, C}}},
      {"\x1b[1;5A", {{0, 0x8D, C}}},
      {"\x1b[1;5B", {{0, 0x91, C}}},
      {"\x1b[1;5H", {{0, 0x77, C}}},
      {"\x1b[1;5F", {{0, 0x75, C}}},
      {"\x1b[5;5~", {{0, 0x84, C}}},
      {"\x1b[6;5~", {{0, 0x76, C}}},
      {"\x1b[3;2~", {{0, 0x53, S}}},
      {"\x1b[1;3D", {{0, 0x9B, A}}},
      {"\x1b[3;3~", {{0, 0xA3, A}}},
      // function keys
      {"\x1bOP", {{0, 0x3B, 0}}},
      {"\x1bOS", {{0, 0x3E, 0}}},
      {"\x1b[11~", {{0, 0x3B, 0}}},
      {"\x1b[15~", {{0, 0x3F, 0}}},
      {"\x1b[17~", {{0, 0x40, 0}}},
      {"\x1b[21~", {{0, 0x44, 0}}},
      {"\x1b[23~", {{0, 0x85, 0}}},
      {"\x1b[24~", {{0, 0x86, 0}}},
      {"\x1b[[A", {{0, 0x3B, 0}}},  // Linux console
      {"\x1b[[E", {{0, 0x3F, 0}}},
      {"\x1b[1;2P", {{0, 0x54, S}}},
      {"\x1b[17;2~", {{0, 0x59, S}}},
      {"\x1b[15;5~", {{0, 0x62, C}}},
      {"\x1b[13;3~", {{0, 0x6A, A}}},
      {"\x1b[24;5~", {{0, 0x8A, C}}},
      {"\x1b[23;2~", {{0, 0x87, S}}},
      {"\x1bO5P", {{0, 0x5E, C}}},
      {"\x1b[Z", {{0, 0x0F, S}}},
      {"\x1bOM", {{0x0D, 0xE0, 0}}},  // keypad Enter
      // Alt + key: Esc prefix
      {"\x1bx", {{0, 0x2D, A}}},
      {"\x1bX", {{0, 0x2D, A}}},
      {"\x1b" "3", {{0, 0x7A, A}}},
      {"\x1b" "0", {{0, 0x81, A}}},
      {"\x1b-", {{0, 0x82, A}}},
      {"\x1b=", {{0, 0x83, A}}},
      {"\x1b ", {{' ', 0x39, A}}},
      {"\x1b\x7f", {{0x08, 0x0E, A}}},
      // a lone Esc after the timeout; Esc Esc is two Esc keys
      {"\x1b", {{0x1B, 0x01, 0}}},
      {"\x1b\x1b", {{0x1B, 0x01, 0}, {0x1B, 0x01, 0}}},
      // an introducer alone is Alt+[ / Alt+O once the time is up
      {"\x1b[", {{0, 0x1A, A}}},
      {"\x1bO", {{0, 0x18, A}}},
      // UTF-8 to CP437; characters the code page lacks and bad bytes are dropped
      {"\xc3\xa9", {{0x82, 0, 0}}},
      {"\xe2\x96\x91", {{0xB0, 0, 0}}},
      {"\xe2\x82\xac", {}},  // euro sign
      {"\xff" "a", {{'a', 0x1E, 0}}},
      {"\xc3", {}},  // cut off
      {"\xe2\x98\xba", {}},  // the glyph of byte 1 is not a typed character
      // unknown and private sequences vanish without a trace
      {"\x1b[99~", {}},
      {"\x1b[200~x\x1b[201~", {{'x', 0x2D, 0}}},
      {"\x1b[?1;2c", {}},
      {"\x1b[1;2$z", {}},
      // kitty's CSI u form
      {"\x1b[27u", {{0x1B, 0x01, 0}}},
      {"\x1b[97;5u", {{0x01, 0x1E, C}}},
      // a malformed sequence: the bytes after the odd one are read again
      {"\x1b[1\x01" "b", {{0x01, 0x1E, C}, {'b', 0x30, 0}}},
      // several keys in one read
      {"ab\x1b[Ac", {{'a', 0x1E, 0}, {'b', 0x30, 0}, {0, 0x48, 0}, {'c', 0x2E, 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(Decode(c.bytes)), Show(c.keys)) << "bytes: " << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, NulByteIsCtrlAt) {
  EXPECT_EQ(Show(Decode(std::string("\0", 1))), Show({{0, 0x03, C}}));
}

TEST(KeyDecoder, SplitReadsJoinWithinTheTimeout) {
  // The bytes of one sequence arrive in separate reads.
  P::KeyDecoder d;
  const unsigned char part1[] = {0x1b}, part2[] = {'[', '1', ';'}, part3[] = {'5', 'D'};
  d.Feed(part1, 1, 100);
  d.Expire(110);
  EXPECT_FALSE(d.HasEvent());
  EXPECT_EQ(d.MsUntilExpiry(110), static_cast<int>(P::KeyDecoder::kEscapeTimeoutMs) - 10);
  d.Feed(part2, 3, 120);
  d.Expire(130);
  EXPECT_FALSE(d.HasEvent());
  d.Feed(part3, 2, 140);
  EXPECT_EQ(Show(KeysOf(d)), Show({{0, 0x73, C}}));
  EXPECT_EQ(d.MsUntilExpiry(140), -1);

  // A split UTF-8 character.
  const unsigned char u1[] = {0xc3}, u2[] = {0xa9};
  d.Feed(u1, 1, 200);
  EXPECT_FALSE(d.HasEvent());
  d.Feed(u2, 1, 201);
  EXPECT_EQ(Show(KeysOf(d)), Show({{0x82, 0, 0}}));
}

TEST(KeyDecoder, EscTimeoutDecidesALoneEsc) {
  P::KeyDecoder d;
  const unsigned char esc[] = {0x1b}, x[] = {'x'};
  d.Feed(esc, 1, 1000);
  d.Expire(1000 + P::KeyDecoder::kEscapeTimeoutMs - 1);
  EXPECT_FALSE(d.HasEvent());  // still waiting for a sequence
  d.Expire(1000 + P::KeyDecoder::kEscapeTimeoutMs);
  EXPECT_EQ(Show(KeysOf(d)), Show({{0x1B, 0x01, 0}}));
  // After the timeout a letter is a letter, not Alt+letter.
  d.Feed(x, 1, 2000);
  EXPECT_EQ(Show(KeysOf(d)), Show({{'x', 0x2D, 0}}));
  // The millisecond counter may wrap between the bytes.
  d.Feed(esc, 1, 0xFFFFFFF0u);
  d.Expire(0x30);
  EXPECT_EQ(Show(KeysOf(d)), Show({{0x1B, 0x01, 0}}));
}

TEST(KeyDecoder, SequenceLengthAndQueueAreBounded) {
  P::KeyDecoder d;
  // An overlong parameter string is dropped at the bound; the bytes after
  // the bound decode as keys again.
  std::string junk = "\x1b[";
  junk += std::string(60, '1');
  junk += "a";
  d.Feed(reinterpret_cast<const unsigned char*>(junk.data()), junk.size(), 0);
  EXPECT_LT(d.Waiting(), P::KeyDecoder::kMaxSequence);
  d.Expire(1000);
  std::vector<Key> keys = KeysOf(d);
  ASSERT_EQ(keys.size(), 60 + 2 - P::KeyDecoder::kMaxSequence + 1);
  EXPECT_EQ(keys.front().character, '1');
  EXPECT_EQ(keys.back().character, 'a');
  // More keys than the queue holds: the first kQueueSize stay.
  std::string many(1000, 'q');
  d.Feed(reinterpret_cast<const unsigned char*>(many.data()), many.size(), 2000);
  EXPECT_EQ(KeysOf(d).size(), P::KeyDecoder::kQueueSize);
}

TEST(KeyDecoder, MouseReports) {
  P::KeyDecoder d;
  auto feed = [&](const std::string& s, std::uint32_t t) {
    d.Feed(reinterpret_cast<const unsigned char*>(s.data()), s.size(), t);
  };
  std::vector<P::MouseReport> got;
  auto take = [&] {
    got.clear();
    P::InputEvent e;
    while (d.Next(&e)) {
      if (e.kind == P::InputEvent::Kind::Mouse) got.push_back(e.mouse);
    }
  };
  // SGR: left press at (5,3) 1-based, drag, release; right press; wheel ignored.
  feed("\x1b[<0;5;3M", 10);
  feed("\x1b[<32;6;3M", 20);
  feed("\x1b[<0;6;3m", 30);
  feed("\x1b[<2;300;200M", 40);
  feed("\x1b[<64;1;1M", 50);
  feed("\x1b[<2;1;0M", 60);  // row 0 does not exist
  take();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], (P::MouseReport{P::MOUSE_LEFT, 4, 2, 10}));
  EXPECT_EQ(got[1], (P::MouseReport{P::MOUSE_LEFT, 5, 2, 20}));
  EXPECT_EQ(got[2], (P::MouseReport{0, 5, 2, 30}));
  EXPECT_EQ(got[3], (P::MouseReport{P::MOUSE_RIGHT, 299, 199, 40}));
  // Legacy reports: button 3 releases everything.
  feed("\x1b[M\x20\x21\x21", 70);
  feed("\x1b[M\x23\x22\x21", 80);
  take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (P::MouseReport{P::MOUSE_LEFT | P::MOUSE_RIGHT, 0, 0, 70}));
  EXPECT_EQ(got[1], (P::MouseReport{0, 1, 0, 80}));
}

TEST(KeyDecoder, ScanCodeOfChar) {
  bool shifted = true;
  EXPECT_EQ(P::ScanCodeOfChar('q', &shifted), 0x10);
  EXPECT_FALSE(shifted);
  EXPECT_EQ(P::ScanCodeOfChar('Q', &shifted), 0x10);
  EXPECT_TRUE(shifted);
  EXPECT_EQ(P::ScanCodeOfChar('~', &shifted), 0x29);
  EXPECT_EQ(P::ScanCodeOfChar(0x82, &shifted), 0);
}

}  // namespace
