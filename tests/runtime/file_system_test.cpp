// The library's file system over the host: drives, names, case, devices,
// entries and directory searches.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/platform/directory_entries.h"
#include "runtime/platform/directory_search.h"
#include "runtime/platform/drive_table.h"
#include "runtime/platform/file_info.h"
#include "runtime/platform/files.h"
#include "runtime/platform/path_resolution.h"
#include "runtime/platform/time.h"

namespace {

namespace P = System::Platform;

// A scratch directory mapped as drive D:; the current drive is C: again
// and D: unmapped afterwards.
struct DriveD : testing::Test {
  std::string root;
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a string
    // literal.
    char tmpl[] = "/tmp/tavril-fs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    ASSERT_EQ(P::MapDrive('D', root.c_str()), 0u);
  }
  void TearDown() override {
    // C: is made current before D: is unmapped, because unmapping the current drive fails with
    // ERROR_CURRENT_DIRECTORY, as CurrentDriveAndDirectories shows for C:.
    P::DosSetDefaultDisk(3);
    P::MapDrive('D', nullptr);
    // Write permission is restored on everything under root before removal, since tests leave
    // entries with reduced modes.
    std::system(("chmod -R u+w " + root + "; rm -rf " + root).c_str());
  }
  std::string Host(const std::string& rel) const { return root + "/" + rel; }
  void Write(const std::string& rel, const std::string& text) const {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the library opens it.
    std::ofstream(Host(rel), std::ios::binary) << text;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void MakeDir(const std::string& rel) const { ASSERT_EQ(mkdir(Host(rel).c_str(), 0777), 0); }
  bool Exists(const std::string& rel) const {
    struct stat st {};
    return lstat(Host(rel).c_str(), &st) == 0;
  }
  // Host names in a directory, sorted.
  std::vector<std::string> Listing(const std::string& rel) const {
    // `ls -A` leaves out "." and "..". With its output going to a pipe it prints one name per
    // line, and the trailing newline is stripped here.
    std::vector<std::string> names;
    std::string cmd = "ls -A " + Host(rel);
    FILE* p = popen(cmd.c_str(), "r");
    char line[512];
    while (p && fgets(line, sizeof line, p)) {
      std::string s(line);
      if (!s.empty() && s.back() == '\n') s.pop_back();
      names.push_back(s);
    }
    if (p) pclose(p);
    return names;
  }
  std::string ReadThroughLibrary(const char* name) const {
    P::FileHandle h;
    std::uint32_t action;
    // Any open error gives "<fail>", which no test file contains. At most 256 bytes are read, in
    // one DosRead.
    if (P::DosOpen(name, &h, &action, 0, 0, P::OPEN_ACTION_OPEN_IF_EXISTS, 0x40) != 0) return "<fail>";
    char buf[256];
    std::uint32_t n = 0;
    P::DosRead(h, buf, sizeof buf, &n);
    P::DosClose(h);
    return std::string(buf, n);
  }
};

// The host names are lower case, yet upper-case and mixed-case names open them, with either
// backslashes or slashes as separators.
TEST_F(DriveD, UpperCaseNamesOpenLowerCaseFilesAndRewritingMakesNoSibling) {
  MakeDir("work");
  Write("work/notes.txt", "old");
  EXPECT_EQ(ReadThroughLibrary("D:\\WORK\\NOTES.TXT"), "old");
  EXPECT_EQ(ReadThroughLibrary("d:/Work/Notes.Txt"), "old");

  P::FileHandle h;
  std::uint32_t action = 0, n = 0;
  // Replacing an existing file reports FILE_TRUNCATED and writes into the same host entry. The
  // listing check below proves no upper-case sibling was created.
  ASSERT_EQ(P::DosOpen("D:\\WORK\\NOTES.TXT", &h, &action, 0, 0,
                       P::OPEN_ACTION_REPLACE_IF_EXISTS | P::OPEN_ACTION_CREATE_IF_NEW, 0x42),
            0u);
  EXPECT_EQ(action, P::FILE_TRUNCATED);
  P::DosWrite(h, "new", 3, &n);
  P::DosClose(h);
  EXPECT_EQ(Read("work/notes.txt"), "new");
  EXPECT_EQ(Listing("work"), std::vector<std::string>{"notes.txt"});

  // A new entry keeps the case it was given.
  ASSERT_EQ(P::DosOpen("D:\\WORK\\Report.TXT", &h, &action, 0, 0, P::OPEN_ACTION_CREATE_IF_NEW, 0x42), 0u);
  EXPECT_EQ(action, P::FILE_CREATED);
  P::DosClose(h);
  EXPECT_TRUE(Exists("work/Report.TXT"));
}

// Three host files differ only in case. An exact byte match wins. "B.TXT" matches none exactly, so
// the first candidate in byte order is used: "B.txt" (0x42) comes before "b.TXT" and "b.txt"
// (0x62).
TEST_F(DriveD, ExactMatchFirstThenTheFirstInByteOrder) {
  Write("b.TXT", "upper");
  Write("b.txt", "lower");
  Write("B.txt", "first");
  EXPECT_EQ(ReadThroughLibrary("D:\\b.txt"), "lower");
  EXPECT_EQ(ReadThroughLibrary("D:\\b.TXT"), "upper");
  EXPECT_EQ(ReadThroughLibrary("D:\\B.TXT"), "first");  // "B.txt" < "b.TXT" < "b.txt"
}

TEST_F(DriveD, ResolutionOfComponents) {
  MakeDir("work");
  MakeDir("work/Sub");
  Write("work/Sub/f", "x");
  // Relative names below are resolved against D:'s current directory, \WORK.
  ASSERT_EQ(P::DosSetCurrentDir("D:\\WORK"), 0u);
  struct Case {
    const char* name;
    std::string host;
    const char* dos;
    bool exists;
  } cases[] = {
      {"D:..\\..\\..\\WORK\\SUB\\F", Host("work/Sub/f"), "D:\\work\\Sub\\f", true},
      {"D:SUB\\.\\F.", Host("work/Sub/f"), "D:\\work\\Sub\\f", true},  // trailing dot dropped
      {"D:\\..\\..", root, "D:\\", true},
      {"D:/work//sub/", Host("work/Sub"), "D:\\work\\Sub", true},
      {"D:\\WORK\\NEW.TXT", Host("work/NEW.TXT"), "D:\\work\\NEW.TXT", false},
  };
  for (const Case& c : cases) {
    P::ResolvedPath r;
    ASSERT_EQ(P::ResolvePath(c.name, &r), 0u) << c.name;
    EXPECT_EQ(std::string(r.host), c.host) << c.name;
    EXPECT_STREQ(r.dos, c.dos) << c.name;
    EXPECT_EQ(r.exists, c.exists) << c.name;
    EXPECT_TRUE(r.parentExists) << c.name;
  }
  P::ResolvedPath r;
  ASSERT_EQ(P::ResolvePath("D:\\NOPE\\F", &r), 0u);
  EXPECT_FALSE(r.parentExists);
  // A file used as a directory, like a missing directory, still resolves with 0 but clears
  // parentExists.
  ASSERT_EQ(P::ResolvePath("D:\\WORK\\SUB\\F\\G", &r), 0u);  // a file on the way
  EXPECT_FALSE(r.parentExists);

  struct Bad {
    std::string name;
    P::ApiRet rc;
  } bad[] = {
      {"", P::ERROR_INVALID_NAME},
      {"D:\\A*.TXT", P::ERROR_INVALID_NAME},
      {"D:\\A?", P::ERROR_INVALID_NAME},
      {"D:\\A:B", P::ERROR_INVALID_NAME},
      {"D:\\A\tB", P::ERROR_INVALID_NAME},
      {"D:\\...", P::ERROR_INVALID_NAME},
      {"1:\\X", P::ERROR_INVALID_NAME},
      {"Q:\\X", P::ERROR_INVALID_DRIVE},
      {"\\\\SERVER\\SHARE\\X", P::ERROR_PATH_NOT_FOUND},
      {"D:\\" + std::string(257, 'a'), P::ERROR_FILENAME_EXCED_RANGE},
      {"D:" + std::string(200, 'a') + "\\" + std::string(100, 'b'), P::ERROR_FILENAME_EXCED_RANGE},
  };
  for (const Bad& b : bad) EXPECT_EQ(P::ResolvePath(b.name.c_str(), &r), b.rc) << b.name;
  // Relative to the current directory, the full name counts.
  std::string deep = std::string(120, 'c');
  ASSERT_EQ(P::DosCreateDir(("D:\\" + deep).c_str()), 0u);
  ASSERT_EQ(P::DosSetCurrentDir(("D:\\" + deep).c_str()), 0u);
  EXPECT_EQ(P::ResolvePath(("D:" + std::string(120, 'd')).c_str(), &r), 0u);
  EXPECT_EQ(P::ResolvePath(("D:" + std::string(140, 'd')).c_str(), &r), P::ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(DriveD, NamesConvertBetweenCp437AndUtf8) {
  // "\x84" is a-umlaut in code page 437.
  P::FileHandle h;
  std::uint32_t action;
  // The CP437 byte 0x84 is stored on the host as UTF-8 (C3 A4), and the search turns it back into
  // 0x84.
  ASSERT_EQ(P::DosOpen("D:\\M\x84RZ.TXT", &h, &action, 0, 0, P::OPEN_ACTION_CREATE_IF_NEW, 0x42), 0u);
  P::DosClose(h);
  EXPECT_TRUE(Exists("M\xC3\xA4RZ.TXT"));
  P::FileFindBuffer f;
  P::SearchHandle s;
  ASSERT_EQ(P::DosFindFirst("D:\\*.TXT", &s, 0, &f), 0u);
  EXPECT_STREQ(f.name, "M\x84RZ.TXT");
  P::DosFindClose(s);
  // Letter case folds for ASCII letters only; the umlaut must match exactly.
  EXPECT_EQ(ReadThroughLibrary("D:\\m\x84rz.txt"), "");
  EXPECT_EQ(ReadThroughLibrary("D:\\M\x8ERZ.TXT"), "<fail>");  // A-umlaut
}

TEST_F(DriveD, DevicesAreBareNamesOnly) {
  P::FileHandle h;
  std::uint32_t action, type, attr, n;
  // A bare device name, with or without a colon, opens a device handle, and writes to it succeed.
  ASSERT_EQ(P::DosOpen("nul:", &h, &action, 0, 0, P::OPEN_ACTION_OPEN_IF_EXISTS, 0x41), 0u);
  EXPECT_EQ(P::DosQueryHType(h, &type, &attr), 0u);
  EXPECT_EQ(type, P::HANDTYPE_DEVICE);
  EXPECT_EQ(P::DosWrite(h, "gone", 4, &n), 0u);
  P::DosClose(h);
  // In a directory it is an ordinary file.
  ASSERT_EQ(P::DosOpen("D:\\NUL", &h, &action, 0, 0, P::OPEN_ACTION_CREATE_IF_NEW, 0x42), 0u);
  EXPECT_EQ(P::DosQueryHType(h, &type, &attr), 0u);
  EXPECT_EQ(type, P::HANDTYPE_FILE);
  P::DosClose(h);
  EXPECT_TRUE(Exists("NUL"));
  // A printer writes where TAVRIL_PRINTER says, and is not ready without it.
  std::string printer = Host("printer.out");
  // The printer's output goes to the host file named by the variable, so the write shows up in
  // printer.out. The variable is unset before PRN is opened, which gives ERROR_NOT_READY.
  setenv("TAVRIL_PRINTER", printer.c_str(), 1);
  ASSERT_EQ(P::DosOpen("LPT1", &h, &action, 0, 0, P::OPEN_ACTION_OPEN_IF_EXISTS, 0x41), 0u);
  P::DosWrite(h, "page", 4, &n);
  P::DosClose(h);
  EXPECT_EQ(Read("printer.out"), "page");
  unsetenv("TAVRIL_PRINTER");
  EXPECT_EQ(P::DosOpen("PRN", &h, &action, 0, 0, P::OPEN_ACTION_OPEN_IF_EXISTS, 0x41), P::ERROR_NOT_READY);
}

TEST_F(DriveD, OpenErrors) {
  MakeDir("dir");
  P::FileHandle h;
  std::uint32_t action;
  // A missing file with open-if-exists gives ERROR_OPEN_FAILED. A missing directory gives
  // ERROR_PATH_NOT_FOUND whether the call creates or only opens. A directory cannot be opened as a
  // file.
  EXPECT_EQ(P::DosOpen("D:\\MISSING.TXT", &h, &action, 0, 0, P::OPEN_ACTION_OPEN_IF_EXISTS, 0x40),
            P::ERROR_OPEN_FAILED);
  EXPECT_EQ(P::DosOpen("D:\\NODIR\\F", &h, &action, 0, 0, P::OPEN_ACTION_CREATE_IF_NEW, 0x42),
            P::ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(P::DosOpen("D:\\NODIR\\F", &h, &action, 0, 0, P::OPEN_ACTION_OPEN_IF_EXISTS, 0x40),
            P::ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(P::DosOpen("D:\\DIR", &h, &action, 0, 0, P::OPEN_ACTION_OPEN_IF_EXISTS, 0x40), P::ERROR_ACCESS_DENIED);
  // Only run for a non-root user, since root can open a file with mode 0 anyway.
  if (geteuid() != 0) {
    Write("locked", "x");
    chmod(Host("locked").c_str(), 0);
    EXPECT_EQ(P::DosOpen("D:\\LOCKED", &h, &action, 0, 0, P::OPEN_ACTION_OPEN_IF_EXISTS, 0x40),
              P::ERROR_ACCESS_DENIED);
  }
}

TEST_F(DriveD, CurrentDriveAndDirectories) {
  MakeDir("work");
  MakeDir("work/deep");
  std::uint32_t drive = 0, map = 0;
  ASSERT_EQ(P::DosQueryCurrentDisk(&drive, &map), 0u);
  EXPECT_EQ(drive, 3u);
  // The map has bit n set for the drive letter 'A' + n: 0x04 is C: and 0x08 is D:.
  EXPECT_EQ(map & 0x0C, 0x0Cu);  // C: and D:
  char cDir[300];
  std::uint32_t len = sizeof cDir;
  ASSERT_EQ(P::DosQueryCurrentDir(3, cDir, &len), 0u);

  // Making D: current also moves the process to D:'s host directory, so getcwd shows root.
  ASSERT_EQ(P::DosSetDefaultDisk(4), 0u);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), root);
  ASSERT_EQ(P::DosSetCurrentDir("\\WORK\\DEEP"), 0u);
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), Host("work/deep"));
  char buf[300];
  len = sizeof buf;
  // The answer has no drive and no leading backslash, and it uses the host's case.
  ASSERT_EQ(P::DosQueryCurrentDir(0, buf, &len), 0u);
  EXPECT_STREQ(buf, "work\\deep");  // the host's case
  std::uint32_t small = 3;
  // A buffer of 3 is too small. The call fails and sets the length to 10: the 9 characters of
  // "work\deep" plus the terminator.
  EXPECT_EQ(P::DosQueryCurrentDir(4, buf, &small), P::ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(small, 10u);

  // Changing C:'s directory leaves the current drive and the process alone.
  EXPECT_EQ(P::DosSetCurrentDir("C:\\"), 0u);
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), Host("work/deep"));
  len = sizeof buf;
  ASSERT_EQ(P::DosQueryCurrentDir(3, buf, &len), 0u);
  EXPECT_STREQ(buf, "");
  // Back on C:, D: keeps its directory.
  ASSERT_EQ(P::DosSetDefaultDisk(3), 0u);
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), "/");
  len = sizeof buf;
  ASSERT_EQ(P::DosQueryCurrentDir(4, buf, &len), 0u);
  EXPECT_STREQ(buf, "work\\deep");
  // C:'s saved directory is restored so later tests see it unchanged.
  std::string restore = std::string("C:\\") + cDir;
  EXPECT_EQ(P::DosSetCurrentDir(restore.c_str()), 0u);

  EXPECT_EQ(P::DosSetCurrentDir("D:\\MISSING"), P::ERROR_PATH_NOT_FOUND);
  Write("file", "");
  // A file is not a directory, so changing into it is path-not-found.
  EXPECT_EQ(P::DosSetCurrentDir("D:\\FILE"), P::ERROR_PATH_NOT_FOUND);
  // 5 is E:, which is not mapped, and 27 is past Z:.
  EXPECT_EQ(P::DosSetDefaultDisk(5), P::ERROR_INVALID_DRIVE);
  EXPECT_EQ(P::DosSetDefaultDisk(27), P::ERROR_INVALID_DRIVE);
  len = sizeof buf;
  EXPECT_EQ(P::DosQueryCurrentDir(5, buf, &len), P::ERROR_INVALID_DRIVE);
  EXPECT_EQ(P::MapDrive('C', nullptr), P::ERROR_CURRENT_DIRECTORY);
}

TEST_F(DriveD, DriveListsMapAndUnmap) {
  MakeDir("e");
  // Entries are separated by ';' and have the form letter=host path, with either letter case. The
  // relative path for F: and the missing path for G: are rejected. E: is mapped even though the
  // call returns the error, as the 0x70 mask over E:, F: and G: shows.
  std::string list = "e=" + Host("e") + "/;F=relative/dir;G=" + Host("missing");
  EXPECT_EQ(P::MapDrivesFromList(list.c_str()), P::ERROR_PATH_NOT_FOUND);
  std::uint32_t drive, map;
  P::DosQueryCurrentDisk(&drive, &map);
  EXPECT_EQ(map & (0x70u), 0x10u);  // E: only
  Write("e/x", "on e");
  EXPECT_EQ(ReadThroughLibrary("E:\\X"), "on e");
  // An empty path unmaps the drive. Text without '=' is an invalid drive.
  EXPECT_EQ(P::MapDrivesFromList("E="), 0u);
  P::DosQueryCurrentDisk(&drive, &map);
  EXPECT_EQ(map & 0x10u, 0u);
  EXPECT_EQ(P::MapDrivesFromList("nonsense"), P::ERROR_INVALID_DRIVE);
}

TEST_F(DriveD, DeleteAndRename) {
  Write("a.txt", "A");
  Write("b.txt", "B");
  MakeDir("sub");
  // Rename never replaces.
  EXPECT_EQ(P::DosMove("D:\\A.TXT", "D:\\B.TXT"), P::ERROR_ACCESS_DENIED);
  EXPECT_EQ(Read("a.txt"), "A");
  EXPECT_EQ(Read("b.txt"), "B");
  EXPECT_EQ(P::DosMove("D:\\A.TXT", "D:\\SUB"), P::ERROR_ACCESS_DENIED);
  // A change of case renames the entry itself.
  EXPECT_EQ(P::DosMove("D:\\a.txt", "D:\\A.Txt"), 0u);
  EXPECT_EQ(Listing(""), (std::vector<std::string>{"A.Txt", "b.txt", "sub"}));
  EXPECT_EQ(P::DosMove("D:\\A.TXT", "D:\\SUB\\moved.txt"), 0u);
  EXPECT_EQ(Read("sub/moved.txt"), "A");
  EXPECT_EQ(P::DosMove("D:\\SUB", "D:\\Renamed"), 0u);
  EXPECT_TRUE(Exists("Renamed/moved.txt"));
  EXPECT_EQ(P::DosMove("D:\\GONE", "D:\\X"), P::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(P::DosMove("D:\\B.TXT", "D:\\NODIR\\X"), P::ERROR_PATH_NOT_FOUND);
  // The target is on another drive, so the move fails with ERROR_NOT_SAME_DEVICE.
  EXPECT_EQ(P::DosMove("D:\\B.TXT", "C:\\tmp\\x"), P::ERROR_NOT_SAME_DEVICE);

  EXPECT_EQ(P::DosDelete("D:\\GONE"), P::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(P::DosDelete("D:\\NODIR\\X"), P::ERROR_PATH_NOT_FOUND);
  // DosDelete refuses directories. Mode 0444 appears as read-only and also blocks deletion until
  // write permission is given back.
  EXPECT_EQ(P::DosDelete("D:\\RENAMED"), P::ERROR_ACCESS_DENIED);
  chmod(Host("b.txt").c_str(), 0444);
  EXPECT_EQ(P::DosDelete("D:\\B.TXT"), P::ERROR_ACCESS_DENIED);
  chmod(Host("b.txt").c_str(), 0644);
  EXPECT_EQ(P::DosDelete("D:\\B.TXT"), 0u);
  EXPECT_FALSE(Exists("b.txt"));
}

TEST_F(DriveD, CreateAndRemoveDirectories) {
  EXPECT_EQ(P::DosCreateDir("D:\\New"), 0u);
  EXPECT_TRUE(Exists("New"));
  // Creating a name that exists in any case, or the root itself, is access-denied.
  EXPECT_EQ(P::DosCreateDir("D:\\NEW"), P::ERROR_ACCESS_DENIED);
  EXPECT_EQ(P::DosCreateDir("D:\\NODIR\\X"), P::ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(P::DosCreateDir("D:\\"), P::ERROR_ACCESS_DENIED);
  Write("New/f", "");
  // A non-empty directory cannot be removed. Once emptied, it still cannot be removed while it is
  // D:'s current directory.
  EXPECT_EQ(P::DosDeleteDir("D:\\NEW"), P::ERROR_ACCESS_DENIED);
  EXPECT_EQ(P::DosDelete("D:\\NEW\\F"), 0u);
  ASSERT_EQ(P::DosSetCurrentDir("D:\\NEW"), 0u);
  EXPECT_EQ(P::DosDeleteDir("D:\\NEW"), P::ERROR_CURRENT_DIRECTORY);
  ASSERT_EQ(P::DosSetCurrentDir("D:\\"), 0u);
  EXPECT_EQ(P::DosDeleteDir("D:\\NEW"), 0u);
  EXPECT_FALSE(Exists("New"));
  EXPECT_EQ(P::DosDeleteDir("D:\\NEW"), P::ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(P::DosDeleteDir("D:\\"), P::ERROR_ACCESS_DENIED);
}

TEST(Wildcards, DosRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "MAKEFILE", true},  {"*.*", "A.B.C", true},     {"*.*", ".", true},
      {"*.*", "..", true},        {"*", "A.TXT", true},       {"*.TXT", "notes.txt", true},
      {"*.TXT", "notes.txt.bak", false},                      {"*.TXT", "TXT", false},
      {"?.TXT", "a.txt", true},   {"?.TXT", "ab.txt", false}, {"A?C", "ABC", true},
      {"A?C", "AC", false},       {"*.", "MAKEFILE", true},   {"*.", "A.B", false},
      {"NOTES", "notes", true},   {"NOTES", "notes.txt", false},
      {"N*S*.T?T", "NOTES.TXT", true},                        {"*A*A", "ABA", true},
      {"*A*A", "AB", false},      {"", "", true},             {"X.*", "X", true},
  };
  for (const Case& c : cases) EXPECT_EQ(P::MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FileStamps, FatWordsAndClamps) {
  P::FakeClock clock;
  // With a local offset of one hour, 13:05:59 UTC stamps as 14:05, and the seconds are stored
  // halved (59 / 2 = 29).
  clock.SetLocalOffset(3600);
  P::SetClockSource(&clock);
  std::uint16_t d, t;
  std::int64_t utc = (P::DaysFromCivil(2024, 2, 29) - P::DaysFromCivil(1970, 1, 1)) * 86400 + 13 * 3600 + 5 * 60 + 59;
  P::FatStampOf(utc, &d, &t);
  EXPECT_EQ(d, ((2024 - 1980) << 9) | (2 << 5) | 29);
  EXPECT_EQ(t, (14 << 11) | (5 << 5) | 29);
  // Time 0 is 01:00 on 1970-01-01 local. It clamps to the earliest stamp, 1980-01-01 00:00:00,
  // giving the date word (0 << 9) | (1 << 5) | 1 = 0x21.
  P::FatStampOf(0, &d, &t);
  EXPECT_EQ(d, 0x21);
  EXPECT_EQ(t, 0);
  // The year 2128 is past 1980 + 127, so the stamp clamps to 2107-12-31 23:59:58.
  P::FatStampOf(std::int64_t{5000000000}, &d, &t);  // 2128
  EXPECT_EQ(d, (127 << 9) | (12 << 5) | 31);
  EXPECT_EQ(t, (23 << 11) | (59 << 5) | 29);
  // The real clock is put back, so later tests do not see the fake one.
  P::SetClockSource(nullptr);
}

struct SearchD : DriveD {
  std::vector<std::string> Find(const char* searchName, std::uint32_t attr, P::ApiRet* first = nullptr) {
    std::vector<std::string> names;
    P::SearchHandle h = P::kNoSearch;
    P::FileFindBuffer f;
    // A failed first call returns no names and only reports its code through first. After a
    // success, the search is drained and then checked for the exact end code, a successful close
    // and a failing second close.
    P::ApiRet rc = P::DosFindFirst(searchName, &h, attr, &f);
    if (first) *first = rc;
    if (rc) return names;
    do {
      EXPECT_EQ(f.nameLength, std::strlen(f.name));
      names.push_back(f.name);
    } while (P::DosFindNext(h, &f) == 0);
    EXPECT_EQ(P::DosFindNext(h, &f), P::ERROR_NO_MORE_FILES);
    EXPECT_EQ(P::DosFindClose(h), 0u);
    EXPECT_EQ(P::DosFindClose(h), P::ERROR_INVALID_HANDLE);
    return names;
  }
};

TEST_F(SearchD, OrderWildcardsAndAttributes) {
  // The host names containing a backslash or the byte 0xFF never appear in any result below.
  for (const char* f : {"b.txt", "A.doc", "Makefile", ".hidden", "x.TXT", "we\\ird", "bad\xff"}) Write(f, "12345");
  MakeDir("Sub");
  Write("Sub/inner", "");
  using V = std::vector<std::string>;
  // Results are ordered without regard to letter case. The directory needs 0x10 in the attributes,
  // and ".hidden" appears only once 0x02 is added.
  EXPECT_EQ(Find("D:\\*.*", 0), (V{"A.doc", "b.txt", "Makefile", "x.TXT"}));
  EXPECT_EQ(Find("D:\\*.*", 0x10), (V{"A.doc", "b.txt", "Makefile", "Sub", "x.TXT"}));
  EXPECT_EQ(Find("D:\\*", 0x12), (V{".hidden", "A.doc", "b.txt", "Makefile", "Sub", "x.TXT"}));
  EXPECT_EQ(Find("D:\\*.txt", 0x37), (V{"b.txt", "x.TXT"}));
  EXPECT_EQ(Find("D:\\?.TXT", 0), (V{"b.txt", "x.TXT"}));
  // "*." lists only names without an extension: Makefile and the directory Sub.
  EXPECT_EQ(Find("D:\\*.", 0x10), (V{"Makefile", "Sub"}));
  EXPECT_EQ(Find("D:\\*.*", 0x1010), (V{"Sub"}));  // directories only
  // "." and ".." come first below the root.
  EXPECT_EQ(Find("D:\\SUB\\*.*", 0x10), (V{".", "..", "inner"}));
  EXPECT_EQ(Find("D:\\SUB\\*.*", 0), (V{"inner"}));
  ASSERT_EQ(P::DosSetCurrentDir("D:\\SUB"), 0u);
  // "D:*" searches D:'s current directory, now SUB.
  EXPECT_EQ(Find("D:*", 0x10), (V{".", "..", "inner"}));
  // Without wildcards: one entry, found regardless of case.
  EXPECT_EQ(Find("D:\\MAKEFILE", 0), (V{"Makefile"}));
  EXPECT_EQ(Find("D:\\sub", 0x10), (V{"Sub"}));

  P::ApiRet rc;
  EXPECT_TRUE(Find("D:\\*.PAS", 0x37, &rc).empty());
  EXPECT_EQ(rc, P::ERROR_NO_MORE_FILES);
  Find("D:\\NODIR\\*.*", 0, &rc);
  EXPECT_EQ(rc, P::ERROR_PATH_NOT_FOUND);
  // A wildcard in a directory component, like a file used as a directory, fails before any entry
  // is listed.
  Find("D:\\S*\\*.*", 0, &rc);
  EXPECT_EQ(rc, P::ERROR_PATH_NOT_FOUND);
  Find("D:\\B.TXT\\*.*", 0, &rc);
  EXPECT_EQ(rc, P::ERROR_PATH_NOT_FOUND);
  P::FileFindBuffer f;
  // An unknown handle number is rejected.
  EXPECT_EQ(P::DosFindNext(12345, &f), P::ERROR_INVALID_HANDLE);
}

TEST_F(SearchD, EntryInformation) {
  P::FakeClock clock;
  // An offset of 0 makes local time equal UTC, so the stamp shows the exact time set below, with
  // 30 seconds stored as 15.
  clock.SetLocalOffset(0);
  P::SetClockSource(&clock);
  Write("ro.txt", "1234567");
  chmod(Host("ro.txt").c_str(), 0444);
  std::int64_t when = (P::DaysFromCivil(2001, 9, 8) - P::DaysFromCivil(1970, 1, 1)) * 86400 + 10 * 3600 + 20 * 60 + 30;
  struct timespec times[2] = {{when, 0}, {when, 0}};
  // Both the access time and the modification time are set to the same instant.
  ASSERT_EQ(utimensat(AT_FDCWD, Host("ro.txt").c_str(), times, 0), 0);
  MakeDir("dir");
  P::SearchHandle h;
  P::FileFindBuffer f;
  ASSERT_EQ(P::DosFindFirst("D:\\RO.TXT", &h, 0, &f), 0u);
  P::DosFindClose(h);
  EXPECT_EQ(f.status.size, 7u);
  // A host mode of 0444 shows as read-only plus archived, and a directory shows as FILE_DIRECTORY
  // only.
  EXPECT_EQ(f.status.attributes, P::FILE_READONLY | P::FILE_ARCHIVED);
  EXPECT_EQ(f.status.lastWriteDate, ((2001 - 1980) << 9) | (9 << 5) | 8);
  EXPECT_EQ(f.status.lastWriteTime, (10 << 11) | (20 << 5) | 15);
  P::FileStatus st;
  ASSERT_EQ(P::DosQueryPathInfo("D:\\DIR", &st), 0u);
  EXPECT_EQ(st.attributes, P::FILE_DIRECTORY);
  EXPECT_EQ(P::DosQueryPathInfo("D:\\NONE", &st), P::ERROR_FILE_NOT_FOUND);
  P::SetClockSource(nullptr);
}

}  // namespace
