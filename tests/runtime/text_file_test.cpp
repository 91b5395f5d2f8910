/*
 * Tests the text-file runtime against real files, FIFOs and pseudo-terminals. A TextFileRecord is
 * assigned a name, opened for reading, writing or appending, and then moved through its buffer by
 * item-by-item reads and writes. Errors wait in the thread's pending I/O error until TakeIoError
 * returns and clears it. While one is pending, later items of the statement do nothing. Disk
 * output gathers in a staging block until a flush or close, while devices receive every statement
 * at once. Terminals convert between UTF-8 and the runtime's single-byte characters, and client
 * drivers plug in through the record's routine fields.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "runtime/program.h"
#include "runtime/short_string.h"
#include "runtime/termination.h"
#include "runtime/text_file.h"

namespace {

using namespace System;

struct TextFiles : TestSupport::ScratchDrive {
  TextFileRecord f;
  // Builds a drive D path for a relative name; the tests pair it with Put and Get on the same
  // relative name.
  std::string Name(const std::string& rel) const { return "D:\\" + rel; }
  // Creates the file with the given bytes, assigns it and opens it for reading. A bufferSize of 0
  // keeps the record's own 128-byte buffer.
  void OpenRead(const std::string& rel, const std::string& bytes, std::uint32_t bufferSize = 0) {
    Put(rel, bytes);
    TextAssignZ(&f, Name(rel).c_str());
    if (bufferSize) TextSetBuffer(&f, buffer, bufferSize);
    ASSERT_EQ(TextOpenRead(&f), 0);
  }
  // A 4096-byte buffer owned by the fixture, so it outlives any record that TextSetBuffer points
  // at it.
  char buffer[4096];
};

TEST_F(TextFiles, WrittenItemsAreExactBytes) {
  TextAssignZ(&f, Name("out.txt").c_str());
  ASSERT_EQ(TextOpenWrite(&f), 0);
  TextWriteShort(&f, ShortString<>("ab").Raw(), 0);
  TextWriteLineEnd(&f);
  TextWriteInteger(&f, 42, 5);
  TextWriteInteger(&f, -7, 0);
  TextWriteChar(&f, 'x', 3);
  TextWriteShort(&f, ShortString<>("abcdef").Raw(), 3);  // never cut
  TextWriteZ(&f, "z", -4);
  TextWriteZ(&f, nullptr, 2);
  TextWriteBoolean(&f, 2, 0);
  TextWriteBoolean(&f, 0, 7);
  TextWriteLineEnd(&f);
  TextWriteReal(&f, 1.5L, 0, 1);
  TextWriteChar(&f, '|', 0);
  TextWriteReal(&f, 0.0L, 10, -1);
  TextWriteChar(&f, '|', 0);
  TextWriteReal(&f, -1234.5L, 0, -1);
  TextWriteChar(&f, '|', 0);
  TextWriteReal(&f, 2.25L, 12, -1);
  TextWriteEnd(&f);
  EXPECT_EQ(TextClose(&f), 0);
  EXPECT_EQ(TakeIoError(), 0);
  // Traced: 42 width 5 gives "   42", 'x' width 3 gives "  x", "abcdef" width 3 stays whole, a
  // null string width 2 gives two blanks, 2 prints TRUE, and 0 width 7 gives "  FALSE". A negative
  // decimals count selects the exponent form: 0.0 width 10 gives " 0.0E+0000" and 2.25 width 12
  // gives " 2.250E+0000".
  EXPECT_EQ(Get("out.txt"), "ab\r\n   42-7  xabcdefz  TRUE  FALSE\r\n1.5| 0.0E+0000|-1.2E+0003| 2.250E+0000");
}

TEST_F(TextFiles, LongItemsAndWidthsCrossTheBuffer) {
  TextAssignZ(&f, Name("long.txt").c_str());
  TextSetBuffer(&f, buffer, 7);
  ASSERT_EQ(TextOpenWrite(&f), 0);
  std::string text(1000, 'q');
  TextWriteZ(&f, text.c_str(), 1003);
  TextWriteInteger(&f, 5, 300);
  TextClose(&f);
  EXPECT_EQ(TakeIoError(), 0);
  // With a 7-byte buffer, 1000 characters at width 1003 get 3 leading blanks, and 5 at width 300
  // gets 299. Items far longer than the buffer still arrive whole and in order.
  EXPECT_EQ(Get("long.txt"), "   " + text + std::string(299, ' ') + "5");
}

// Files with CR LF, LF or CR line ends read as the same lines, whatever the
// buffer size cuts where.
TEST_F(TextFiles, LineEndsOfEitherConventionReadAlike) {
  const std::vector<std::string> expected = {"one", "two", "", "last"};
  for (const char* end : {"\r\n", "\n", "\r"}) {
    std::string bytes = std::string("one") + end + "two" + end + end + "last";
    // Sizes 1 to 5 put the refill boundary inside and between the bytes of a CR LF pair.
    for (std::uint32_t size : {1u, 2u, 3u, 4u, 5u, 128u}) {
      OpenRead("lines.txt", bytes, size);
      std::vector<std::string> lines;
      // The 10-line cap ends the loop if a read stops making progress.
      while (!TextAtEnd(&f) && lines.size() < 10) {
        ShortString<> s;
        TextReadShort(&f, s.Raw(), 255);
        lines.emplace_back(s.View());
        TextReadLineEnd(&f);
      }
      TextClose(&f);
      EXPECT_EQ(lines, expected) << "size " << size << " end " << static_cast<int>(end[0]);
      EXPECT_EQ(TakeIoError(), 0);
    }
  }
  // LF CR is two line ends; a short maximum leaves the rest of the line.
  OpenRead("mixed.txt", "abcdef\n\rx");
  char z[8];
  // A maximum of 4 takes "abcd" and leaves "ef"; the next read stops at the LF. The LF and the CR
  // that follows count as two separate line ends.
  TextReadZ(&f, z, 4);
  EXPECT_STREQ(z, "abcd");
  EXPECT_FALSE(TextAtLineEnd(&f));
  TextReadZ(&f, z, 7);
  EXPECT_STREQ(z, "ef");
  EXPECT_TRUE(TextAtLineEnd(&f));
  TextReadLineEnd(&f);
  EXPECT_TRUE(TextAtLineEnd(&f));
  TextReadLineEnd(&f);
  EXPECT_EQ(TextReadChar(&f), 'x');
  TextClose(&f);
}

// The scan for the line end passes over every other byte, in blocks and
// one by one: tabs and other control bytes, 0x1B, bytes above 0x7F.
TEST_F(TextFiles, LineEndsFoundAtEveryOffset) {
  // Holds a tab, ESC, bytes above 0x7F and another control byte, so the scan passes over every
  // kind of non-terminator.
  const std::string filler = "ab\tc\x1B\xFF\x80" "d\x01" "efghijklmnopqrstuvwxyz0123456789ABCDEFG";
  for (std::size_t at = 0; at < 40; ++at) {
    for (char end : {'\r', '\n', '\x1A'}) {
      std::string line = filler.substr(0, at);
      OpenRead("scan.txt", line + end + "rest", 4096);
      char z[64];
      TextReadZ(&f, z, 63);
      EXPECT_EQ(std::string(z), line) << at;
      // Each prefix length 0..39 with each terminator: the read stops exactly before the
      // terminator and leaves it as the next character.
      EXPECT_EQ(TextReadChar(&f), end) << at;
      TextClose(&f);
    }
  }
  EXPECT_EQ(TakeIoError(), 0);
}

TEST_F(TextFiles, CtrlZEndsTheData) {
  // Ctrl-Z ends the data: the line reads as "ab", and from then on the file is both at its end and
  // at a line end.
  OpenRead("z.txt", "ab\x1Axyz\r\n");
  EXPECT_FALSE(TextAtEnd(&f));
  ShortString<> s;
  TextReadShort(&f, s.Raw(), 255);
  EXPECT_EQ(s, "ab");
  EXPECT_TRUE(TextAtEnd(&f));
  EXPECT_TRUE(TextAtLineEnd(&f));
  TextReadLineEnd(&f);  // stops before the Ctrl-Z
  EXPECT_TRUE(TextAtEnd(&f));
  // Reading an integer at the end yields 0 with no error.
  EXPECT_EQ(TextReadInteger(&f), 0);
  EXPECT_EQ(TextReadChar(&f), '\x1A');  // read as a character it is one
  EXPECT_EQ(TakeIoError(), 0);
  TextClose(&f);

  OpenRead("a.txt", "a");
  // Past the physical end, every character read returns Ctrl-Z, and no error is set.
  EXPECT_EQ(TextReadChar(&f), 'a');
  EXPECT_EQ(TextReadChar(&f), '\x1A');
  EXPECT_EQ(TextReadChar(&f), '\x1A');
  EXPECT_TRUE(TextAtEnd(&f));
  EXPECT_EQ(TakeIoError(), 0);
  TextClose(&f);

  OpenRead("blank.txt", "  \r\n \t \x1A  x");
  // Skipping passes blanks and tabs and stops before the CR or the Ctrl-Z, returning true there.
  EXPECT_TRUE(TextSkipToLineEnd(&f));  // the blanks before the CR go
  EXPECT_EQ(TextReadChar(&f), '\r');
  EXPECT_TRUE(TextSkipToEnd(&f));
  EXPECT_EQ(TextReadChar(&f), '\x1A');
  TextClose(&f);
}

TEST_F(TextFiles, ReadingNumbers) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> values;
    std::int32_t error;
  } cases[] = {
      {"  12abc\r\n", {0}, 106},
      {"", {0, 0}, 0},
      {" -17\r\n\r\n\t$1F +5", {-17, 31, 5, 0}, 0},
      {"2147483647 -2147483647", {2147483647, -2147483647}, 0},
      {"2147483648", {0}, 106},
      {"-2147483648", {0}, 106},
      {"12345678901234567890123456789012345", {0}, 106},  // 32 characters taken
      {"1 x 2", {1, 0, 0}, 106},                           // the error stops the rest
  };
  for (const Case& c : cases) {
    for (std::uint32_t size : {2u, 128u}) {
      // Buffer size 2 makes every number cross refills, and 128 holds each text whole; both must
      // give the same values and error.
      OpenRead("n.txt", c.text, size);
      for (std::int32_t v : c.values) EXPECT_EQ(TextReadInteger(&f), v) << c.text;
      EXPECT_EQ(TakeIoError(), c.error) << c.text;
      TextClose(&f);
    }
  }
  // "1e" lacks exponent digits: it reads as 0 with error 106. Once the error is taken, reading
  // resumes at " 7".
  OpenRead("r.txt", " 1.5E3\r\n-0.25 .5 1e 7");
  EXPECT_EQ(TextReadReal(&f), 1500.0L);
  EXPECT_EQ(TextReadReal(&f), -0.25L);
  EXPECT_EQ(TextReadReal(&f), 0.5L);
  EXPECT_EQ(TextReadReal(&f), 0.0L);
  EXPECT_EQ(TakeIoError(), 106);
  EXPECT_EQ(TextReadReal(&f), 7.0L);  // the rest of the line is still there
  TextClose(&f);
}

TEST_F(TextFiles, WrongDirectionAndClosedRecords) {
  OpenRead("in.txt", "data");
  // Writing to an input record sets the pending error to 105.
  TextWriteShort(&f, ShortString<>("x").Raw(), 0);
  EXPECT_EQ(RuntimeThreadVars().pendingIoError, 105);
  RuntimeThreadVars().pendingIoError = 0;
  TextWriteShort(&f, ShortString<>("x").Raw(), 0);
  RuntimeThreadVars().pendingIoError = 105;
  TextWriteInteger(&f, 5, 0);  // the statement's later items do nothing
  // With an error pending this read is skipped too, so the following read still gets the first
  // byte, 'd'.
  TextReadChar(&f);
  EXPECT_EQ(TakeIoError(), 105);
  EXPECT_EQ(TextReadChar(&f), 'd');  // nothing was consumed meanwhile
  TextClose(&f);

  TextAssignZ(&f, Name("out.txt").c_str());
  TextOpenWrite(&f);
  // Reading an output record fails with 104 and returns Ctrl-Z; each of the four end tests returns
  // true with the same error.
  EXPECT_EQ(TextReadChar(&f), '\x1A');
  EXPECT_EQ(TakeIoError(), 104);
  for (bool (*test)(TextFileRecord*) : {TextAtEnd, TextAtLineEnd, TextSkipToEnd, TextSkipToLineEnd}) {
    EXPECT_TRUE(test(&f));
    EXPECT_EQ(TakeIoError(), 104);
  }
  EXPECT_EQ(TextClose(&f), 0);
  // A second close finds the record closed and gives 103, as does a flush; a write on a closed
  // record reports 105 instead.
  EXPECT_EQ(TextClose(&f), 103);
  EXPECT_EQ(TextFlush(&f), 103);
  EXPECT_EQ(TakeIoError(), 103);
  TextWriteChar(&f, 'x', 0);
  EXPECT_EQ(TakeIoError(), 105);

  // An all-zero record was never assigned: opening it gives 102 and leaves mode 0. Taking the
  // error clears it, so a second take returns 0.
  std::memset(&f, 0, sizeof f);  // never assigned
  EXPECT_EQ(TextOpenRead(&f), 102);
  EXPECT_EQ(f.mode, 0u);
  EXPECT_EQ(TakeIoError(), 102);
  EXPECT_EQ(TakeIoError(), 0);
}

TEST_F(TextFiles, OpenFailuresLeaveTheRecordClosed) {
  ASSERT_EQ(mkdir(Host("dir").c_str(), 0777), 0);
  Put("locked", "x");
  chmod(Host("locked").c_str(), 0);
  struct Case {
    std::string name;
    std::int32_t (*open)(TextFileRecord*);
    std::int32_t error;
  } cases[] = {
      {"D:\\MISSING.TXT", TextOpenRead, 2},
      {"D:\\MISSING.TXT", TextOpenAppend, 2},
      {"D:\\NODIR\\F.TXT", TextOpenRead, 3},
      {"D:\\NODIR\\F.TXT", TextOpenWrite, 3},
      {"D:\\DIR", TextOpenWrite, 5},
      {"Q:\\F.TXT", TextOpenRead, 15},
      {"D:\\LOCKED", TextOpenRead, geteuid() == 0 ? 0 : 5},
  };
  for (const Case& c : cases) {
    TextAssignZ(&f, c.name.c_str());
    EXPECT_EQ(c.open(&f), c.error) << c.name;
    EXPECT_EQ(TakeIoError(), c.error) << c.name;
    // A failed open always leaves the record closed.
    EXPECT_EQ(f.mode, c.error ? ModeClosed : ModeInput) << c.name;
    if (!c.error) TextClose(&f);
  }
  // The failed append did not create the file.
  EXPECT_FALSE(Exists("MISSING.TXT"));
}

TEST_F(TextFiles, AppendCutsATrailingCtrlZ) {
  struct Case {
    std::string before, after;
  } cases[] = {
      {"abc\x1A", "abcde"},
      {"abc", "abcde"},
      {"", "de"},
      {"abc\x1Aold\x1A\x1Atail", "abcde"},
      // Only the last 128 bytes are searched.
      {"a\x1A" + std::string(200, 'b'), "a\x1A" + std::string(200, 'b') + "de"},
      {std::string(200, 'b') + "\x1A" + std::string(100, 'c'), std::string(200, 'b') + "de"},
  };
  for (const Case& c : cases) {
    Put("app.txt", c.before);
    TextAssignZ(&f, Name("app.txt").c_str());
    ASSERT_EQ(TextOpenAppend(&f), 0);
    EXPECT_EQ(f.mode, ModeOutput);
    TextWriteShort(&f, ShortString<>("de").Raw(), 0);
    EXPECT_EQ(TextClose(&f), 0);
    EXPECT_EQ(Get("app.txt"), c.after);
  }
  // A write-only mode cannot look for the Ctrl-Z: the text goes at the end.
  RuntimeThreadVars().textWriteMode = 0x41;
  // Under this write mode the file cannot be read back, so the trailing Ctrl-Z stays and the text
  // follows it.
  Put("app.txt", "abc\x1A");
  TextAssignZ(&f, Name("app.txt").c_str());
  ASSERT_EQ(TextOpenAppend(&f), 0);
  TextWriteShort(&f, ShortString<>("de").Raw(), 0);
  TextClose(&f);
  EXPECT_EQ(Get("app.txt"), "abc\x1A" "de");
  EXPECT_EQ(TakeIoError(), 0);
}

TEST_F(TextFiles, DiskFilesGatherUntilFlushDevicesGetEveryStatement) {
  TextAssignZ(&f, Name("disk.txt").c_str());
  ASSERT_EQ(TextOpenWrite(&f), 0);
  TextWriteShort(&f, ShortString<>("x").Raw(), 0);
  TextWriteEnd(&f);
  // On a disk file the end of a statement does not reach the file.
  EXPECT_EQ(Get("disk.txt"), "");
  TextWriteZ(&f, std::string(300, 'y').c_str(), 0);  // passes the 128 bytes twice
  // 1 + 300 = 301 bytes passed through the 128-byte record buffer: two full buffers (256 bytes)
  // moved on to staging, and 45 bytes remain. The file is still empty.
  EXPECT_EQ(f.bufferPosition, 301u - 256u);
  EXPECT_EQ(Get("disk.txt"), "");
  EXPECT_EQ(TextFlush(&f), 0);
  EXPECT_EQ(Get("disk.txt"), "x" + std::string(300, 'y'));
  TextWriteChar(&f, 'z', 0);
  EXPECT_EQ(TextClose(&f), 0);
  EXPECT_EQ(Get("disk.txt"), "x" + std::string(300, 'y') + "z");

  ASSERT_EQ(mkfifo(Host("fifo").c_str(), 0600), 0);
  // Opening the reader non-blocking first lets the later write-only open of the FIFO succeed
  // without waiting.
  int reader = open(Host("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  TextAssignZ(&f, Name("FIFO").c_str());
  ASSERT_EQ(TextOpenWrite(&f), 0);
  TextWriteShort(&f, ShortString<>("x").Raw(), 0);
  TextWriteEnd(&f);
  char got[8] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 1);
  EXPECT_EQ(got[0], 'x');
  TextWriteInteger(&f, 7, 0);
  TextWriteLineEnd(&f);
  // A device receives output at each statement end: "7" and CR LF arrive as 3 bytes.
  EXPECT_EQ(read(reader, got, sizeof got), 3);
  TextClose(&f);
  close(reader);
  EXPECT_EQ(TakeIoError(), 0);
}

// Text on a terminal is UTF-8 outside and CP437 inside, also when a
// character's bytes arrive in separate reads.
TEST_F(TextFiles, TerminalsSpeakUtf8) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string slave = ptsname(master);
  // Keeps the slave open and puts it in raw mode, so CR LF pass through untranslated and the byte
  // counts are exact.
  int keep = open(slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(keep, 0);
  termios raw{};
  tcgetattr(keep, &raw);
  cfmakeraw(&raw);
  tcsetattr(keep, TCSANOW, &raw);
  std::string name = "C:" + slave;

  TextAssignZ(&f, name.c_str());
  ASSERT_EQ(TextOpenWrite(&f), 0);
  TextWriteZ(&f, "\x84\xE1", 0);  // a-umlaut, sharp s
  TextWriteLineEnd(&f);
  char got[16] = {};
  // Two single-byte characters become four UTF-8 bytes, plus CR LF, for 6 in all.
  EXPECT_EQ(read(master, got, sizeof got), 6);
  EXPECT_EQ(std::string(got, 6), "\xC3\xA4\xC3\x9F\r\n");
  TextClose(&f);

  ASSERT_EQ(write(master, "\xC3\xA4x\xE2\x82\xAC", 6), 6);  // the euro sign is not in CP437
  TextAssignZ(&f, name.c_str());
  TextSetBuffer(&f, buffer, 1);  // one byte per read
  // With a one-byte buffer the bytes of each UTF-8 character arrive in separate refills and must
  // still join into one character.
  ASSERT_EQ(TextOpenRead(&f), 0);
  EXPECT_EQ(TextReadChar(&f), '\x84');
  EXPECT_EQ(TextReadChar(&f), 'x');
  EXPECT_EQ(TextReadChar(&f), '?');
  TextClose(&f);
  EXPECT_EQ(TakeIoError(), 0);
  close(keep);
  close(master);
}

TEST_F(TextFiles, StandardHandlesSurviveClose) {
  TextAssignZ(&f, "");
  ASSERT_EQ(TextOpenWrite(&f), 0);
  // An empty name selects the standard handles: 1 for writing, 0 for reading. Closing the record
  // leaves the handle open.
  EXPECT_EQ(f.handle, 1u);
  EXPECT_EQ(TextClose(&f), 0);
  EXPECT_NE(fcntl(1, F_GETFD), -1);
  TextAssign(&f, ShortString<>("").Raw());
  ASSERT_EQ(TextOpenRead(&f), 0);
  EXPECT_EQ(f.handle, 0u);
  EXPECT_EQ(TextClose(&f), 0);
  EXPECT_NE(fcntl(0, F_GETFD), -1);
}

TEST_F(TextFiles, AssignmentAndBuffers) {
  std::string longName(300, 'n');
  // Fills the record with 0x5A, so the checks below show that assigning sets every field rather
  // than relying on zeroed memory.
  std::memset(&f, 0x5A, sizeof f);
  TextAssignZ(&f, longName.c_str());
  // A 300-character name is kept to 259 characters.
  EXPECT_EQ(std::strlen(f.name), 259u);
  EXPECT_EQ(f.mode, ModeClosed);
  EXPECT_EQ(f.handle, 0u);
  EXPECT_EQ(f.bufferSize, 128u);
  EXPECT_EQ(f.buffer, f.defaultBuffer);
  EXPECT_EQ(f.transferFunc, nullptr);
  EXPECT_EQ(f.userData[31], 0);
  unsigned char withZero[] = {5, 'a', 'b', 0, 'c', 'd'};
  // The length byte says 5, but the name stops at the embedded zero, giving "ab".
  TextAssign(&f, withZero);
  EXPECT_STREQ(f.name, "ab");

  // A nil buffer or size 0 falls back to the record's own buffer.
  TextSetBuffer(&f, buffer, 0);
  // A size of 0 here, or a nil buffer in the next call, keeps the record's own 128-byte buffer.
  EXPECT_EQ(f.buffer, f.defaultBuffer);
  EXPECT_EQ(f.bufferSize, 128u);
  TextSetBuffer(&f, nullptr, 4096);
  EXPECT_EQ(f.buffer, f.defaultBuffer);
  EXPECT_EQ(f.bufferSize, 128u);
  TextSetBuffer(&f, buffer, sizeof buffer);
  EXPECT_EQ(f.buffer, buffer);

  std::string big(3000, 'w');
  OpenRead("big.txt", big + "\r\n", sizeof buffer);
  char z[4000];
  TextReadZ(&f, z, 3999);
  EXPECT_EQ(std::string(z), big);
  // 3000 characters plus CR LF is 3002 bytes; a 4096-byte buffer holds them after a single refill.
  EXPECT_EQ(f.bufferEnd, 3002u);  // one refill took it all
  TextClose(&f);
}

// The standard files are real records: output buffered for a disk file
// reaches it when the exit procedure closes the files, and input is read
// through the same primitives.
TEST(StandardFilesDeathTest, OpenedAtStartClosedAtExit) {
  char tmpl[] = "/tmp/tavril-stdout-XXXXXX";
  int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EXIT(
      {
        int out = open(tmpl, O_WRONLY | O_TRUNC);
        dup2(out, 1);
        int in = open(tmpl, O_RDONLY);
        dup2(in, 0);
        InitializeSystem();
        if (StandardInput.mode != ModeInput || StandardOutput.mode != ModeOutput) _exit(9);
        TextWriteShort(&StandardOutput, ShortString<>("hello").Raw(), 7);
        TextWriteLineEnd(&StandardOutput);
        HaltProgram(4);
      },
      testing::ExitedWithCode(4), "");
  char buf[32] = {};
  int in = open(tmpl, O_RDONLY);
  // "hello" at width 7 plus CR LF is 9 bytes: the exit procedure of HaltProgram flushed the
  // buffered disk output.
  EXPECT_EQ(read(in, buf, sizeof buf), 9);
  close(in);
  unlink(tmpl);
  EXPECT_STREQ(buf, "  hello\r\n");
}

// Disk files go through a large staging block: many lines written and
// read back with the record's own buffer, with a buffer as large as the
// block (which bypasses it), and appending after such a file.
TEST_F(TextFiles, LargeFilesRoundTripThroughTheStage) {
  std::string expected;
  TextAssignZ(&f, Name("big.txt").c_str());
  ASSERT_EQ(TextOpenWrite(&f), 0);
  for (int i = 0; i < 3000; ++i) {
    // Line i holds i's digits followed by i % 97 copies of one letter, so line lengths vary and
    // the file spans more than three 16384-byte blocks.
    std::string line = std::to_string(i) + std::string(i % 97, 'a' + i % 26);
    TextWriteZ(&f, line.c_str(), 0);
    TextWriteLineEnd(&f);
    expected += line + "\r\n";
  }
  ASSERT_EQ(TextClose(&f), 0);
  ASSERT_GT(expected.size(), 3 * 16384u);
  EXPECT_EQ(Get("big.txt"), expected);

  TextAssignZ(&f, Name("big.txt").c_str());
  ASSERT_EQ(TextOpenAppend(&f), 0);
  TextWriteZ(&f, "tail", 0);
  ASSERT_EQ(TextClose(&f), 0);
  expected += "tail";

  static char large[20000];
  // Reads with the default buffer, a 200-byte buffer and one as large as the block. The file ends
  // in "tail" with no line end, yet the loop adds CR LF after it, hence expected + "\r\n".
  for (std::uint32_t size : {0u, 200u, static_cast<std::uint32_t>(sizeof large)}) {
    TextAssignZ(&f, Name("big.txt").c_str());
    if (size) TextSetBuffer(&f, large, size);
    ASSERT_EQ(TextOpenRead(&f), 0);
    std::string got;
    ShortString<> line;
    while (!TextAtEnd(&f)) {
      TextReadShort(&f, line.Raw(), 255);
      TextReadLineEnd(&f);
      got += std::string(line.Chars(), line.Length()) + "\r\n";
    }
    EXPECT_EQ(TextClose(&f), 0);
    EXPECT_EQ(got, expected + "\r\n") << size;
  }
  EXPECT_EQ(TakeIoError(), 0);
}

// A program that ends without closing its files loses no more than what
// its record buffers hold, and a forked child that ends does not write
// its parent's gathered output a second time.
TEST(TextStagingDeathTest, GatheredOutputReachesTheFileAtProcessEnd) {
  char tmpl[] = "/tmp/tavril-stage-XXXXXX";
  int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  close(fd);
  std::string name = std::string("C:") + tmpl;
  EXPECT_EXIT(
      {
        static TextFileRecord out;
        TextAssignZ(&out, name.c_str());
        if (TextOpenWrite(&out)) _exit(9);
        for (int i = 0; i < 1000; ++i) TextWriteZ(&out, "0123456789", 0);
        HaltProgram(3);
      },
      testing::ExitedWithCode(3), "");
  struct stat st {};
  ASSERT_EQ(stat(tmpl, &st), 0);
  // 10000 characters, of which the last 10000 % 128 still sat in the
  // record's own buffer.
  EXPECT_EQ(st.st_size, 10000 - 10000 % 128);

  TextFileRecord parent;
  TextAssignZ(&parent, name.c_str());
  ASSERT_EQ(TextOpenWrite(&parent), 0);
  // 1000 bytes: 7 full buffers (896 bytes) gathered in staging and 104 still in the record buffer.
  TextWriteZ(&parent, std::string(1000, 'p').c_str(), 0);
  EXPECT_EXIT(HaltProgram(5), testing::ExitedWithCode(5), "");
  ASSERT_EQ(TextClose(&parent), 0);
  ASSERT_EQ(stat(tmpl, &st), 0);
  // The child forked by EXPECT_EXIT halted without writing the parent's gathered bytes, so the
  // file holds the parent's 1000 bytes once.
  EXPECT_EQ(st.st_size, 1000);
  unlink(tmpl);
}

TEST(IoErrors, PlatformCodesAndTaking) {
  struct Case {
    std::uint32_t platform;
    std::int32_t stored;
  } cases[] = {{0, 0}, {2, 2}, {32, 32}, {88, 88}, {89, -89}, {110, 2}, {112, -112}, {0xFFFFFFFF, -0x7FFFFFFF}};
  // Traced from the cases: codes up to 88 pass through unchanged, 110 becomes 2, 89 and 112 are
  // negated, and 0xFFFFFFFF gives -0x7FFFFFFF.
  for (const Case& c : cases) EXPECT_EQ(IoErrorOfPlatformError(c.platform), c.stored) << c.platform;
  SetIoError(2);
  SetIoError(0);  // 0 does not clear
  EXPECT_EQ(TakeIoError(), 2);
  EXPECT_EQ(TakeIoError(), 0);
}

// A driver that serves fixed text in pieces and fails on request.
struct PieceDriver {
  // Shared static state; the test resets text, at and failWith before opening.
  static inline std::string text;
  static inline std::size_t at = 0;
  static inline std::int32_t failWith = 0;
  // Serves at most 3 bytes per refill. On failure it empties the buffer and returns the code
  // without advancing at, so the same piece comes next time.
  static std::int32_t Transfer(TextFileRecord* f) {
    f->bufferPosition = 0;
    if (failWith) {
      f->bufferEnd = 0;
      return failWith;
    }
    std::size_t n = std::min<std::size_t>(3, text.size() - at);
    std::memcpy(f->buffer, text.data() + at, n);
    at += n;
    f->bufferEnd = static_cast<std::uint32_t>(n);
    return 0;
  }
  // Installs Transfer as the refill routine and no close routine; the record's name is never read.
  static std::int32_t Open(TextFileRecord* f) {
    f->transferFunc = Transfer;
    f->closeFunc = nullptr;
    return 0;
  }
};

TEST(TextDrivers, ClientDriversPlugIntoTheRoutineFields) {
  TakeIoError();
  TextFileRecord f;
  TextAssignZ(&f, "ignored");
  f.openFunc = PieceDriver::Open;
  // Pieces: "12 ", "34\r", "\n".
  PieceDriver::text = "12 34\r\n";
  PieceDriver::at = 0;
  PieceDriver::failWith = 0;
  ASSERT_EQ(TextOpenRead(&f), 0);
  EXPECT_EQ(TextReadInteger(&f), 12);
  PieceDriver::failWith = 29;
  // After "12 " is used up, the refill fails: the read gives 0 and error 29, and no bytes are
  // lost.
  EXPECT_EQ(TextReadInteger(&f), 0);  // the refill fails
  EXPECT_EQ(TakeIoError(), 29);
  PieceDriver::failWith = 0;
  EXPECT_EQ(TextReadInteger(&f), 34);
  EXPECT_FALSE(TextAtEnd(&f));
  TextReadLineEnd(&f);  // CR and LF come in different refills
  EXPECT_TRUE(TextAtEnd(&f));
  // at reaching the text's size shows every piece was served exactly once, the failed refill
  // included.
  EXPECT_EQ(PieceDriver::at, PieceDriver::text.size());
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_EQ(TextClose(&f), 0);
}

}  // namespace
