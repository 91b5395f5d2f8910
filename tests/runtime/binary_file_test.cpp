/*
 * Tests typed record files on a scratch drive: naming, opening with a record size, block and
 * single-record transfers, seeking, sizing and truncating in records, and the error code each
 * failure leaves for TakeIoError. RecordFiles holds one BinaryFileRecord per test, and names on
 * drive D: reach the files that the fixture's Put and Get see. Each test assigns a name, opens,
 * works and then closes the file, in that order.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "file_test_support.h"
#include "runtime/binary_file.h"
#include "runtime/short_string.h"

namespace {

using namespace System;

struct RecordFiles : TestSupport::ScratchDrive {
  BinaryFileRecord f;
  void Assign(const char* name) { RecordFileAssignZ(&f, name); }
};

TEST_F(RecordFiles, BlockReadOfTenRecordsFromThirtyBytes) {
  // Thirty bytes hold seven whole four-byte records and two spare bytes, so asking for ten records
  // gives a count of 7 and no error.
  Put("thirty", std::string(30, 'r'));
  Assign("D:\\THIRTY");
  RecordFileOpenRead(&f, 4);
  ASSERT_EQ(TakeIoError(), 0);
  char buf[40];
  std::uint32_t count = 99;
  RecordFileBlockRead(&f, buf, 10, &count);
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(TakeIoError(), 0);
  RecordFileSeek(&f, 0);
  // Without a count pointer, a short block read is reported as error 100 instead of as a partial
  // count.
  RecordFileBlockRead(&f, buf, 10, nullptr);
  EXPECT_EQ(TakeIoError(), 100);
  // Record 7 starts at byte 28 (7 × 4).
  RecordFileSeek(&f, 7);
  RecordFileRead(&f, buf);  // two bytes left of a four-byte record
  EXPECT_EQ(TakeIoError(), 100);
  count = 99;
  RecordFileBlockRead(&f, buf, 0, &count);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(TakeIoError(), 0);
  RecordFileClose(&f);
  EXPECT_EQ(f.mode, ModeClosed);
}

TEST_F(RecordFiles, RecordsWrittenSoughtSizedAndTruncated) {
  Assign("D:\\Data.bin");
  RecordFileOpenWrite(&f, 3);
  ASSERT_EQ(TakeIoError(), 0);
  RecordFileWrite(&f, "abc");
  std::uint32_t count = 0;
  // "abc" is record 0, and three 3-byte records follow from the nine bytes, so both the position
  // and the size become 4.
  RecordFileBlockWrite(&f, "defghijkl", 3, &count);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(RecordFilePosition(&f), 4u);
  EXPECT_EQ(RecordFileSize(&f), 4u);
  EXPECT_TRUE(RecordFileAtEnd(&f));
  RecordFileSeek(&f, 1);
  EXPECT_EQ(RecordFilePosition(&f), 1u);
  EXPECT_FALSE(RecordFileAtEnd(&f));
  char rec[3];
  RecordFileRead(&f, rec);
  EXPECT_EQ(std::string(rec, 3), "def");
  // Truncation cuts at the current position: after reading record 1 the position is 2, so two
  // records (six bytes) remain.
  RecordFileTruncate(&f);
  EXPECT_EQ(RecordFileSize(&f), 2u);
  EXPECT_EQ(RecordFilePosition(&f), 2u);
  RecordFileClose(&f);
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_EQ(Get("Data.bin"), "abcdef");

  // Reopening an open file closes it first; the open mode of existing
  // files comes from FileOpenMode.
  RecordFileOpenRead(&f, 2);
  RecordFileOpenRead(&f, 2);
  // With a record size of 2, the six bytes count as three records.
  EXPECT_EQ(RecordFileSize(&f), 3u);
  RecordFileSeek(&f, 3);
  // A file opened for reading still accepts this write, which extends it to eight bytes. A write
  // fails with 5 only after fileOpenMode is set to 0x40 below.
  RecordFileWrite(&f, "gh");
  EXPECT_EQ(RecordFileSize(&f), 4u);
  RecordFileClose(&f);
  RuntimeThreadVars().fileOpenMode = 0x40;  // read only
  RecordFileOpenRead(&f, 2);
  RecordFileWrite(&f, "xx");
  EXPECT_EQ(TakeIoError(), 5);
  RecordFileClose(&f);
  EXPECT_EQ(Get("Data.bin"), "abcdefgh");
}

TEST_F(RecordFiles, RecordSizeZeroTransfersNothing) {
  Put("z", "12345");
  Assign("D:\\Z");
  // With a record size of 0, transfers move nothing, a seek leaves the position at 0, and the size
  // is given in bytes.
  RecordFileOpenRead(&f, 0);
  char buf[8];
  std::uint32_t count = 5;
  RecordFileBlockRead(&f, buf, 4, &count);
  EXPECT_EQ(count, 0u);
  RecordFileBlockRead(&f, buf, 4, nullptr);
  RecordFileRead(&f, buf);
  RecordFileSeek(&f, 3);
  EXPECT_EQ(RecordFilePosition(&f), 0u);
  EXPECT_EQ(RecordFileSize(&f), 5u);  // in bytes: nothing divides by 0
  EXPECT_EQ(TakeIoError(), 0);
  RecordFileClose(&f);
}

TEST_F(RecordFiles, PositionsBeyondThirtyTwoBitsAreErrorsNotWrappedNumbers) {
  Put("big", "");
  // The sparse file is 5 GiB, so its byte size does not fit in 32 bits.
  ASSERT_EQ(truncate(Host("big").c_str(), 5LL << 30), 0);  // sparse 5 GiB
  Assign("D:\\BIG");
  RecordFileOpenRead(&f, 1);
  // With one-byte records the record count exceeds 32 bits, so the size reads 0 with error 25, and
  // AtEnd gives false with the same error.
  EXPECT_EQ(RecordFileSize(&f), 0u);
  EXPECT_EQ(TakeIoError(), 25);
  EXPECT_FALSE(RecordFileAtEnd(&f));
  EXPECT_EQ(TakeIoError(), 25);
  RecordFileClose(&f);
  // With 4096-byte records the count is (5 × 2^30) / 2^12 = 1310720, which fits, so the same file
  // works.
  RecordFileOpenRead(&f, 4096);
  EXPECT_EQ(RecordFileSize(&f), (5ull << 30) / 4096);
  RecordFileSeek(&f, 1u << 20);  // byte 4 GiB
  EXPECT_EQ(RecordFilePosition(&f), 1u << 20);
  EXPECT_EQ(TakeIoError(), 0);
  RecordFileClose(&f);
}

TEST_F(RecordFiles, ModesAndFailures) {
  Assign("D:\\MISSING");
  RecordFileOpenRead(&f, 4);
  EXPECT_EQ(TakeIoError(), 2);
  EXPECT_EQ(f.mode, ModeClosed);
  char buf[4];
  RecordFileRead(&f, buf);
  EXPECT_EQ(TakeIoError(), 103);
  EXPECT_EQ(RecordFilePosition(&f), 0u);
  EXPECT_EQ(TakeIoError(), 103);
  EXPECT_FALSE(RecordFileAtEnd(&f));
  RecordFileClose(&f);
  EXPECT_EQ(TakeIoError(), 103);
  Assign("D:\\NODIR\\X");
  RecordFileOpenWrite(&f, 4);
  EXPECT_EQ(TakeIoError(), 3);

  // An all-zero record that was never assigned fails to open with 102.
  std::memset(&f, 0, sizeof f);
  RecordFileOpenRead(&f, 4);
  EXPECT_EQ(TakeIoError(), 102);

  // The standard handles: no platform call, and closing spares them.
  RecordFileAssign(&f, ShortString<>("").Raw());
  // An empty name opened for writing uses handle 1, and closing it leaves descriptor 1 open, as
  // fcntl confirms.
  RecordFileOpenWrite(&f, 1);
  EXPECT_EQ(f.handle, 1u);
  RecordFileClose(&f);
  EXPECT_NE(fcntl(1, F_GETFD), -1);
  EXPECT_EQ(TakeIoError(), 0);

  // Assignment: the name up to a 0 or 259 characters, user data cleared.
  std::memset(&f, 0x77, sizeof f);
  // The 400-character name is cut to 259. The 0x77 fill shows that assignment resets recordSize,
  // handle and userData.
  RecordFileAssignZ(&f, std::string(400, 'n').c_str());
  EXPECT_EQ(std::strlen(f.name), 259u);
  EXPECT_EQ(f.recordSize, 0u);
  EXPECT_EQ(f.handle, 0u);
  EXPECT_EQ(f.userData[59], 0);
}

TEST_F(RecordFiles, PipesDeliverWholeRecords) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Assign("");
  RecordFileOpenRead(&f, 6);
  // The handle is replaced with the pipe's read end after opening, so the reads come from the
  // pipe.
  f.handle = static_cast<std::uint32_t>(fds[0]);
  ASSERT_EQ(write(fds[1], "abc", 3), 3);
  // The child writes the last six bytes after 20 ms, so the first six-byte record arrives in two
  // parts and the read has to gather both.
  if (fork() == 0) {
    usleep(20000);
    ssize_t n = write(fds[1], "defghi", 6);
    _exit(n == 6 ? 0 : 1);
  }
  // Closing the parent's copy of the write end lets the second read see end of input once the
  // child has written, which gives error 100.
  close(fds[1]);
  char rec[6];
  RecordFileRead(&f, rec);  // arrives in two parts
  EXPECT_EQ(std::string(rec, 6), "abcdef");
  EXPECT_EQ(TakeIoError(), 0);
  RecordFileRead(&f, rec);
  EXPECT_EQ(TakeIoError(), 100);
  close(fds[0]);
  int status = 0;
  wait(&status);
  EXPECT_EQ(status, 0);
}

}  // namespace
