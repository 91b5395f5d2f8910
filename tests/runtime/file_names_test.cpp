/*
 * Tests the runtime's name-level file routines on the scratch drive D:: renaming, erasing, making,
 * changing and removing directories, and reading a drive's current directory. Each call leaves its
 * outcome as a pending IO error code, which the test takes and clears with TakeIoError before the
 * next check. The rename and erase tests run on both text and binary file records.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "file_test_support.h"
#include "runtime/binary_file.h"
#include "runtime/file_names.h"
#include "runtime/platform/drive_table.h"
#include "runtime/short_string.h"
#include "runtime/text_file.h"

namespace {

using namespace System;

struct FileNames : TestSupport::ScratchDrive {
  // Drive 0 is the current drive and 1 is A:, so 3 is C:, 4 is D: and 17 is Q:. maximum caps the
  // answer's length: Current(4, 6) gives the 6 characters "D:\Wor".
  std::string Current(std::uint8_t drive, std::int32_t maximum = 255) {
    ShortString<> s;
    DirCurrent(drive, s.Raw(), maximum);
    return std::string(s.View());
  }
};

TEST_F(FileNames, EraseAndRenameWorkOnBothRecordKinds) {
  Put("a.txt", "A");
  Put("b.txt", "B");
  TextFileRecord t;
  TextAssignZ(&t, "D:\\A.TXT");
  // The target already exists, so the rename fails with 5. Both the record's assigned name and
  // b.txt's content stay as they were.
  RenameNamedFile(&t, ShortString<>("D:\\B.TXT").Raw());
  EXPECT_EQ(TakeIoError(), 5);  // never replaces
  EXPECT_STREQ(t.name, "D:\\A.TXT");
  EXPECT_EQ(Get("b.txt"), "B");
  // A missing directory in the new name fails with 3, and again the record keeps its old name.
  RenameNamedFileZ(&t, "D:\\NODIR\\C.TXT");
  EXPECT_EQ(TakeIoError(), 3);
  EXPECT_STREQ(t.name, "D:\\A.TXT");
  // Only a successful rename stores the new name in the record, which the later erase of t then
  // uses.
  RenameNamedFileZ(&t, "D:\\C.TXT");
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_STREQ(t.name, "D:\\C.TXT");
  EXPECT_EQ(Get("C.TXT"), "A");

  BinaryFileRecord b;
  // The second erase of the same name finds nothing and reports 2.
  RecordFileAssignZ(&b, "D:\\b.txt");
  EraseNamedFile(&b);
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_FALSE(Exists("b.txt"));
  EraseNamedFile(&b);
  EXPECT_EQ(TakeIoError(), 2);
  EraseNamedFile(&t);
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_FALSE(Exists("C.TXT"));
}

TEST_F(FileNames, DirectoriesAndTheCurrentDrive) {
  DirMake(ShortString<>("D:\\Work").Raw());
  // Names match regardless of letter case: "WORK" finds the "Work" just made, and "Deep" is
  // created inside it. Making it again fails with 5 because the entry exists.
  DirMake(ShortString<>("D:\\WORK\\Deep").Raw());
  EXPECT_EQ(TakeIoError(), 0);
  DirMake(ShortString<>("D:\\WORK").Raw());
  EXPECT_EQ(TakeIoError(), 5);
  DirMake(ShortString<>("D:\\NODIR\\X").Raw());
  EXPECT_EQ(TakeIoError(), 3);

  // C:'s directory is saved so the test can show that changes on D: leave it alone.
  std::string cBefore = Current(3);
  ASSERT_EQ(cBefore.substr(0, 3), "C:\\");
  // A name with a drive letter switches the current drive to D: as well as D:'s directory, which
  // is why Current(0) then answers for D:.
  DirChange(ShortString<>("D:\\WORK\\DEEP").Raw());
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_EQ(Current(0), "D:\\Work\\Deep");  // the host's case
  EXPECT_EQ(Current(4, 6), "D:\\Wor");
  EXPECT_EQ(Current(3), cBefore);
  // ".." is taken relative to the current drive's directory, D:\Work\Deep.
  DirChange(ShortString<>("..").Raw());
  EXPECT_EQ(Current(0), "D:\\Work");

  // "C:" only changes the drive; each drive keeps its directory.
  DirChange(ShortString<>("c:").Raw());
  EXPECT_EQ(TakeIoError(), 0);
  std::uint32_t drive = 0, map = 0;
  // Drive 3 confirms that "c:" made C: current again.
  System::Platform::DosQueryCurrentDisk(&drive, &map);
  EXPECT_EQ(drive, 3u);
  EXPECT_EQ(Current(0), cBefore);
  EXPECT_EQ(Current(4), "D:\\Work");
  DirChange(ShortString<>("D:").Raw());
  EXPECT_EQ(Current(0), "D:\\Work");

  // D:\Work is still D:'s current directory, although C: is the current drive.
  DirRemove(ShortString<>("D:\\WORK").Raw());
  EXPECT_EQ(TakeIoError(), 16);  // D:'s current directory
  DirChange(ShortString<>("\\").Raw());
  EXPECT_EQ(Current(0), "D:\\");
  // "WORK" resolves against D:\, the current directory of D:, which is now the current drive.
  DirRemove(ShortString<>("WORK").Raw());
  EXPECT_EQ(TakeIoError(), 5);  // not empty
  DirRemove(ShortString<>("D:\\WORK\\DEEP").Raw());
  EXPECT_EQ(TakeIoError(), 0);
  DirRemove(ShortString<>("WORK").Raw());
  EXPECT_EQ(TakeIoError(), 0);
  DirRemove(ShortString<>("WORK").Raw());
  EXPECT_EQ(TakeIoError(), 3);

  // Q: is not mapped (15). A missing directory gives 3, and an empty name is accepted with 0.
  DirChange(ShortString<>("Q:\\X").Raw());
  EXPECT_EQ(TakeIoError(), 15);
  DirChange(ShortString<>("D:\\MISSING").Raw());
  EXPECT_EQ(TakeIoError(), 3);
  DirChange(ShortString<>("").Raw());
  EXPECT_EQ(TakeIoError(), 0);

  // DirCurrent leaves the pending error alone and answers even for a
  // drive that is not mapped.
  SetIoError(77);
  EXPECT_EQ(Current(17), "Q:\\");
  EXPECT_EQ(TakeIoError(), 77);
}

}  // namespace
