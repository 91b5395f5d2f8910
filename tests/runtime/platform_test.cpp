/*
 * Exercises the OS/2-style platform layer on top of the host POSIX system: errno translation,
 * opening and positioning files, handle kinds, thread numbering and waiting, the nesting critical
 * section, an injected clock, system-information queries, memory regions and named shared memory,
 * and code page 437 conversion. The file tests share a fixture that creates a fresh directory
 * under /tmp and rewrites its path as a drive-letter name with backslashes, which is the form
 * DosOpen accepts. The time test installs a FakeClock with SetClockSource and clears it with
 * nullptr at the end, so later tests run on the default source.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

#include "runtime/platform/codepage.h"
#include "runtime/platform/files.h"
#include "runtime/platform/memory.h"
#include "runtime/platform/os2_errors.h"
#include "runtime/platform/process.h"
#include "runtime/platform/system_info.h"
#include "runtime/platform/time.h"

namespace {

namespace P = System::Platform;

// The same errno can map to different codes depending on the context. ENOENT gives 2 in general,
// 110 when opening an existing file and 3 during a directory walk. EEXIST gives 80 in general but
// 5 when creating a directory.
TEST(ErrnoMap, OneTableWithContexts) {
  struct Case {
    int err;
    P::ErrnoContext ctx;
    P::ApiRet os2;
  } cases[] = {
      {ENOENT, P::ErrnoContext::General, 2},         {ENOENT, P::ErrnoContext::OpenExisting, 110},
      {ENOENT, P::ErrnoContext::DirectoryWalk, 3},   {ENOTDIR, P::ErrnoContext::General, 3},
      {EACCES, P::ErrnoContext::General, 5},         {EPERM, P::ErrnoContext::General, 5},
      {EMFILE, P::ErrnoContext::General, 4},         {EBADF, P::ErrnoContext::General, 6},
      {ENOMEM, P::ErrnoContext::General, 8},         {EEXIST, P::ErrnoContext::General, 80},
      {EEXIST, P::ErrnoContext::CreateDirectory, 5}, {EINVAL, P::ErrnoContext::General, 87},
      {ENOSPC, P::ErrnoContext::General, 112},       {ESPIPE, P::ErrnoContext::General, 132},
      {ENAMETOOLONG, P::ErrnoContext::General, 206}, {EIO, P::ErrnoContext::General, 31},
  };
  // Streaming c.err into the message identifies which errno failed.
  for (const Case& c : cases) EXPECT_EQ(P::ErrnoToOs2(c.err, c.ctx), c.os2) << c.err;
}

// A scratch directory per test, named in the library's form.
struct FileFixture : testing::Test {
  std::string dir;
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/tavril-files-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  // Removes the whole tree, including any files a test leaves behind.
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
  // "C:\tmp\tavril-files-x\name"
  std::string Name(const char* leaf) {
    // For example, dir "/tmp/tavril-files-ab12CD" with leaf "a.txt" becomes
    // "C:\tmp\tavril-files-ab12CD\a.txt". An empty leaf leaves a trailing backslash.
    std::string s = "C:" + dir + "/" + leaf;
    for (char& c : s) {
      if (c == '/') c = '\\';
    }
    return s;
  }
};

// Follows one file through creation, writing, reopening, seeking, reading, truncation, growth and
// a double close. The action value reports which path DosOpen took.
TEST_F(FileFixture, OpenActionsAndResults) {
  std::string f = Name("a.txt");
  P::FileHandle h;
  std::uint32_t action = 0;
  // Missing file without "create if new": open failed.
  EXPECT_EQ(P::DosOpen(f.c_str(), &h, &action, 0, 0, P::OPEN_ACTION_OPEN_IF_EXISTS, P::OPEN_SHARE_DENYNONE), 110u);
  ASSERT_EQ(P::DosOpen(f.c_str(), &h, &action, 0, 0, P::OPEN_ACTION_CREATE_IF_NEW | P::OPEN_ACTION_FAIL_IF_EXISTS,
                       P::OPEN_ACCESS_READWRITE | P::OPEN_SHARE_DENYNONE),
            0u);
  EXPECT_EQ(action, P::FILE_CREATED);
  std::uint32_t n = 0;
  EXPECT_EQ(P::DosWrite(h, "hello world", 11, &n), 0u);
  EXPECT_EQ(n, 11u);
  P::DosClose(h);
  // Existing file with "fail if exists".
  EXPECT_EQ(P::DosOpen(f.c_str(), &h, &action, 0, 0, P::OPEN_ACTION_CREATE_IF_NEW, P::OPEN_SHARE_DENYNONE), 110u);
  // Open existing and read back.
  ASSERT_EQ(P::DosOpen(f.c_str(), &h, &action, 0, 0, P::OPEN_ACTION_OPEN_IF_EXISTS, 0x40), 0u);
  EXPECT_EQ(action, P::FILE_EXISTED);
  char buf[32] = {};
  EXPECT_EQ(P::DosRead(h, buf, sizeof buf, &n), 0u);
  EXPECT_EQ(std::string(buf, n), "hello world");
  std::uint32_t pos = 0;
  // The file holds 11 bytes, so 5 back from the end is offset 6, where "world" starts.
  EXPECT_EQ(P::DosSetFilePtr(h, -5, P::FILE_END, &pos), 0u);
  EXPECT_EQ(pos, 6u);
  // Moving 7 back from offset 6 would give -1, so the seek is refused. The read after it still
  // returns "world", which shows the failed seek left the position at 6.
  EXPECT_EQ(P::DosSetFilePtr(h, -7, P::FILE_CURRENT, &pos), P::ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(P::DosRead(h, buf, 5, &n), 0u);
  EXPECT_EQ(std::string(buf, n), "world");
  // A read at offset 11 succeeds with a count of 0 instead of failing.
  EXPECT_EQ(P::DosRead(h, buf, 5, &n), 0u);
  EXPECT_EQ(n, 0u);  // end of file
  P::DosClose(h);
  // Replace truncates to the given size.
  ASSERT_EQ(P::DosOpen(f.c_str(), &h, &action, 3, 0, P::OPEN_ACTION_REPLACE_IF_EXISTS, 0x42), 0u);
  // Replacing with a size of 3 reports FILE_TRUNCATED, and the end of the file then lies at offset
  // 3.
  EXPECT_EQ(action, P::FILE_TRUNCATED);
  EXPECT_EQ(P::DosSetFilePtr(h, 0, P::FILE_END, &pos), 0u);
  EXPECT_EQ(pos, 3u);
  // DosSetFileSize can also grow the file; seeking to the end confirms the new size of 100.
  EXPECT_EQ(P::DosSetFileSize(h, 100), 0u);
  EXPECT_EQ(P::DosSetFilePtr(h, 0, P::FILE_END, &pos), 0u);
  EXPECT_EQ(pos, 100u);
  EXPECT_EQ(P::DosClose(h), 0u);
  // A handle that is already closed is reported as ERROR_INVALID_HANDLE.
  EXPECT_EQ(P::DosClose(h), P::ERROR_INVALID_HANDLE);
}

TEST_F(FileFixture, OpenRefusesBadRequests) {
  P::FileHandle h;
  std::uint32_t action;
  std::string d = Name("");
  // Dropping the trailing backslash leaves the scratch directory's own path, and opening a
  // directory as a file gives ERROR_ACCESS_DENIED.
  d.pop_back();
  EXPECT_EQ(P::DosOpen(d.c_str(), &h, &action, 0, 0, P::OPEN_ACTION_OPEN_IF_EXISTS, 0x40), P::ERROR_ACCESS_DENIED);
  EXPECT_EQ(P::DosOpen(Name("x").c_str(), &h, &action, 0, 0, 0x03, 0x40), P::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(P::DosOpen(Name("x").c_str(), &h, &action, 0, 0, 0x01, 0x07), P::ERROR_INVALID_PARAMETER);
  // A drive letter other than the one Name produces is rejected before any path lookup.
  EXPECT_EQ(P::DosOpen("Q:\\X", &h, &action, 0, 0, 0x01, 0x40), P::ERROR_INVALID_DRIVE);
  // The parent directory "missing" does not exist, so the result is ERROR_PATH_NOT_FOUND and not a
  // file-not-found code.
  EXPECT_EQ(P::DosOpen(Name("missing\\f").c_str(), &h, &action, 0, 0, 0x10, 0x42), P::ERROR_PATH_NOT_FOUND);
}

TEST_F(FileFixture, HandleTypes) {
  std::uint32_t type, attr;
  P::FileHandle h;
  std::uint32_t action;
  ASSERT_EQ(P::DosOpen(Name("f").c_str(), &h, &action, 0, 0, 0x10, 0x42), 0u);
  EXPECT_EQ(P::DosQueryHType(h, &type, &attr), 0u);
  EXPECT_EQ(type, P::HANDTYPE_FILE);
  P::DosClose(h);
  // "NUL" needs no drive or directory. It opens as a device whose attributes carry DEVATTR_NUL.
  ASSERT_EQ(P::DosOpen("NUL", &h, &action, 0, 0, 0x01, 0x42), 0u);
  EXPECT_EQ(P::DosQueryHType(h, &type, &attr), 0u);
  EXPECT_EQ(type, P::HANDTYPE_DEVICE);
  EXPECT_EQ(attr & P::DEVATTR_NUL, P::DEVATTR_NUL);
  std::uint32_t n;
  EXPECT_EQ(P::DosWrite(h, "x", 1, &n), 0u);
  // Writing to the device succeeds, but seeking on it is refused with ERROR_SEEK_ON_DEVICE.
  EXPECT_EQ(P::DosSetFilePtr(h, 0, P::FILE_BEGIN, &n), P::ERROR_SEEK_ON_DEVICE);
  P::DosClose(h);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // A raw host pipe descriptor, cast straight to FileHandle, is accepted and classified as a pipe.
  EXPECT_EQ(P::DosQueryHType(static_cast<P::FileHandle>(fds[0]), &type, &attr), 0u);
  EXPECT_EQ(type, P::HANDTYPE_PIPE);
  close(fds[0]);
  close(fds[1]);
}

// Writes that the system takes in parts are continued to the end.
TEST(Files, WriteLoopsOverPartialWrites) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // One MiB is more than a pipe typically holds at once, so the write can only finish while the
  // reader drains it.
  std::string big(1 << 20, 'z');
  std::size_t got = 0;
  // The reader must run concurrently: otherwise DosWrite would block once the pipe fills.
  std::thread reader([&] {
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) got += static_cast<std::size_t>(n);
  });
  std::uint32_t written = 0;
  EXPECT_EQ(P::DosWrite(static_cast<P::FileHandle>(fds[1]), big.data(), static_cast<std::uint32_t>(big.size()), &written), 0u);
  EXPECT_EQ(written, big.size());
  // Closing the write end makes read return 0, which ends the reader loop. This must happen before
  // join.
  close(fds[1]);
  reader.join();
  close(fds[0]);
  // got is read only after join, so the reader thread has stopped writing to it.
  EXPECT_EQ(got, big.size());
}

TEST(ThreadIds, MainIsOneAndTheLowestFreeIdIsReused) {
  EXPECT_EQ(P::CurrentThreadId(), 1u);
  std::uint32_t first = 0, second = 0;
  // Each thread is joined before the next one starts, so the first thread's ID is already free
  // when the second one asks.
  std::thread([&] { first = P::CurrentThreadId(); }).join();
  std::thread([&] { second = P::CurrentThreadId(); }).join();
  EXPECT_GT(first, 1u);
  EXPECT_EQ(second, first) << "an ended thread's ID is handed out again";
  std::set<std::uint32_t> ids;
  std::mutex m;
  std::vector<std::thread> ts;
  std::atomic<int> ready{0};
  // The ready counter keeps all four threads alive until each has taken its ID. No ID can
  // therefore be released and reused, and four distinct values show that live threads differ.
  for (int i = 0; i < 4; ++i) {
    ts.emplace_back([&] {
      std::uint32_t id = P::CurrentThreadId();
      {
        std::lock_guard<std::mutex> g(m);
        ids.insert(id);
      }
      ++ready;
      while (ready.load() < 4) std::this_thread::yield();
    });
  }
  for (auto& t : ts) t.join();
  EXPECT_EQ(ids.size(), 4u) << "live threads have distinct IDs";
}

std::uint32_t ReturnsSeven(void*) { return 7; }

TEST(Threads, CreateAndWait) {
  std::uint32_t tid = 0;
  ASSERT_EQ(P::DosCreateThread(&tid, ReturnsSeven, nullptr, 0, 0), 0u);
  EXPECT_GT(tid, 1u);
  // The thread may already have ended: then its ID is unknown again.
  std::uint32_t wait = tid;
  // The new thread may end and give up its ID before this wait begins, so either success or
  // ERROR_INVALID_THREADID is accepted.
  P::ApiRet first = P::DosWaitThread(&wait, P::DCWW_WAIT);
  EXPECT_TRUE(first == 0u || first == P::ERROR_INVALID_THREADID) << first;
  wait = tid;
  // After the first wait the ID is unknown in both cases, so a second wait must fail.
  EXPECT_EQ(P::DosWaitThread(&wait, P::DCWW_WAIT), P::ERROR_INVALID_THREADID);
  // CurrentThreadInfo describes the calling thread's stack: base below end, with a local variable
  // lying between them.
  EXPECT_NE(P::CurrentThreadInfo()->stackBase, nullptr);
  EXPECT_LT(P::CurrentThreadInfo()->stackBase, P::CurrentThreadInfo()->stackEnd);
  int local = 0;
  EXPECT_GT(static_cast<void*>(&local), P::CurrentThreadInfo()->stackBase);
  EXPECT_LT(static_cast<void*>(&local), P::CurrentThreadInfo()->stackEnd);
}

TEST(CriticalSection, ReentrantForItsOwnerAndExclusive) {
  // Entering twice from the same thread does not deadlock. The section is held until it has been
  // exited twice.
  P::DosEnterCritSec();
  P::DosEnterCritSec();
  std::atomic<bool> entered{false};
  std::thread t([&] {
    P::DosEnterCritSec();
    entered = true;
    P::DosExitCritSec();
  });
  // The pause gives the other thread time to reach DosEnterCritSec; entered still being false
  // shows that it is blocked.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered.load());
  P::DosExitCritSec();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(entered.load()) << "still held once";
  // The second exit releases the section. join then waits while the other thread enters and
  // leaves.
  P::DosExitCritSec();
  t.join();
  EXPECT_TRUE(entered.load());
}

TEST(Time, FakeClockDrivesCounterSleepAndDate) {
  P::FakeClock clock;
  clock.SetRealTime(1700000000);  // 2023-11-14 22:13:20 UTC
  clock.SetLocalOffset(3600);
  P::SetClockSource(&clock);
  std::uint32_t t0 = P::QueryMsCount();
  // The counter moves by exactly 250, so the sleep is taken on the fake clock.
  P::DosSleep(250);
  EXPECT_EQ(P::QueryMsCount() - t0, 250u);
  P::DateTime dt{};
  ASSERT_EQ(P::DosGetDateTime(&dt), 0u);
  EXPECT_EQ(dt.year, 2023);
  EXPECT_EQ(dt.month, 11);
  EXPECT_EQ(dt.day, 14);
  EXPECT_EQ(dt.hours, 23);  // local = UTC + 1 h
  EXPECT_EQ(dt.minutes, 13);
  EXPECT_EQ(dt.seconds, 20);
  // The 25 hundredths come from the 250 ms slept after the clock was set.
  EXPECT_EQ(dt.hundredths, 25);
  EXPECT_EQ(dt.weekday, 2);  // Tuesday
  // The local offset is one hour ahead of UTC, which appears as -60 minutes.
  EXPECT_EQ(dt.timezone, -60);
  // Setting the date only moves this process's view.
  P::DateTime want{8, 30, 0, 0, 29, 2, 2024, 0, 0};
  ASSERT_EQ(P::DosSetDateTime(&want), 0u);
  ASSERT_EQ(P::DosGetDateTime(&dt), 0u);
  EXPECT_EQ(dt.year, 2024);
  EXPECT_EQ(dt.month, 2);
  EXPECT_EQ(dt.day, 29);
  EXPECT_EQ(dt.hours, 8);
  EXPECT_EQ(dt.minutes, 30);
  EXPECT_EQ(clock.RealTimeNs() / 1000000000, 1700000000);  // the host clock did not move
  // February 29 does not exist in 2023, so the date is rejected.
  P::DateTime bad{8, 30, 0, 0, 29, 2, 2023, 0, 0};
  EXPECT_EQ(P::DosSetDateTime(&bad), P::ERROR_INVALID_PARAMETER);
  // Hour 24 is out of range.
  bad = {24, 0, 0, 0, 1, 1, 2024, 0, 0};
  EXPECT_EQ(P::DosSetDateTime(&bad), P::ERROR_INVALID_PARAMETER);
  // Clears the process's date offset and the fake clock, so later tests see real time.
  P::ResetDateTimeOffset();
  P::SetClockSource(nullptr);
}

TEST(SystemInfo, ItemsAndDeviceConfiguration) {
  std::uint32_t v[3] = {};
  // Items are 4 bytes each, so one item fits exactly in 4 bytes.
  ASSERT_EQ(P::DosQuerySysInfo(P::QSV_MAX_PATH_LENGTH, P::QSV_MAX_PATH_LENGTH, v, 4), 0u);
  EXPECT_EQ(v[0], 260u);
  ASSERT_EQ(P::DosQuerySysInfo(P::QSV_PAGE_SIZE, P::QSV_VERSION_MINOR, v, sizeof v), 0u);
  EXPECT_EQ(v[0], 4096u);
  // The PAGE_SIZE to VERSION_MINOR range fits in 12 bytes but not in 8.
  EXPECT_EQ(P::DosQuerySysInfo(P::QSV_PAGE_SIZE, P::QSV_VERSION_MINOR, v, 8), P::ERROR_BUFFER_OVERFLOW);
  // A first item above the last item is an invalid range.
  EXPECT_EQ(P::DosQuerySysInfo(5, 4, v, sizeof v), P::ERROR_INVALID_PARAMETER);
  std::uint8_t b = 0;
  ASSERT_EQ(P::DosDevConfig(&b, P::DEVINFO_COPROCESSOR), 0u);
  EXPECT_EQ(b, 1);
}

TEST(Memory, RegionsAndNamedRegions) {
  void* p = nullptr;
  // 10000 bytes are rounded up to whole 4096-byte pages, giving 12288 bytes, all of which are
  // readable and zero.
  ASSERT_EQ(P::DosAllocMem(&p, 10000, P::PAG_READ | P::PAG_WRITE | P::PAG_COMMIT), 0u);
  auto* bytes = static_cast<unsigned char*>(p);
  for (int i = 0; i < 12288; ++i) ASSERT_EQ(bytes[i], 0) << "regions come zero-filled";
  // Filling with 0xAB lets the next allocation tell zeroed memory apart from reused, dirty memory.
  std::memset(p, 0xAB, 12288);
  EXPECT_EQ(P::DosFreeMem(p), 0u);
  // Freeing the same address twice gives ERROR_INVALID_ADDRESS.
  EXPECT_EQ(P::DosFreeMem(p), P::ERROR_INVALID_ADDRESS);
  // A reused region is zero-filled again.
  ASSERT_EQ(P::DosAllocMem(&p, 12288, P::PAG_READ | P::PAG_WRITE | P::PAG_COMMIT), 0u);
  EXPECT_EQ(static_cast<unsigned char*>(p)[100], 0);
  P::DosFreeMem(p);

  // The process ID in the name keeps separate test runs from using the same region.
  std::string name = "\\SHAREMEM\\TEST" + std::to_string(getpid());
  void* a = nullptr;
  void* b = nullptr;
  ASSERT_EQ(P::DosAllocSharedMem(&a, name.c_str(), 100, P::PAG_READ | P::PAG_WRITE | P::PAG_COMMIT), 0u);
  EXPECT_EQ(P::DosAllocSharedMem(&b, name.c_str(), 100, P::PAG_READ | P::PAG_WRITE | P::PAG_COMMIT),
            P::ERROR_ALREADY_EXISTS);
  // A second allocation under an existing name fails; DosGetNamedSharedMem attaches to the
  // existing region instead.
  ASSERT_EQ(P::DosGetNamedSharedMem(&b, name.c_str(), P::PAG_READ | P::PAG_WRITE), 0u);
  // A string written through a is read through b, so both pointers see the same memory.
  std::strcpy(static_cast<char*>(a), "shared");
  EXPECT_STREQ(static_cast<char*>(b), "shared");
  EXPECT_EQ(P::DosGetNamedSharedMem(&b, "\\SHAREMEM\\NO-SUCH-NAME-XYZ", P::PAG_READ), P::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(P::DosGetNamedSharedMem(&b, "\\OTHER\\X", P::PAG_READ), P::ERROR_INVALID_NAME);
  P::DosFreeMem(a);
  P::DiscardSharedMemoryName(name.c_str());
}

TEST(CodePage, Cp437AndUtf8BothWays) {
  const char cp437[] = "a\x82\xC9\xCD\xBB\xE1\xFF";  // aé╔═╗ß nbsp
  char utf8[64];
  // The length 7 is passed explicitly, so the array's terminating NUL is not converted.
  std::size_t n = P::Cp437ToUtf8(cp437, 7, utf8, sizeof utf8);
  EXPECT_EQ(std::string(utf8, n), "a\xC3\xA9\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xC3\x9F\xC2\xA0");
  char back[16];
  std::size_t m = P::Utf8ToCp437(utf8, n, back, sizeof back);
  EXPECT_EQ(std::string(back, m), std::string(cp437, 7));
  // Malformed input and characters outside the code page become '?'.
  m = P::Utf8ToCp437("x\xFFy\xE2\x82\xAC\xC3", 7, back, sizeof back);  // bad byte, euro, truncated
  EXPECT_EQ(std::string(back, m), "x?y??");
  // Output never overflows and never ends in half a sequence.
  char tiny[4];
  // tiny has room for one three-byte sequence and a terminator. STREQ shows that the output is
  // NUL-terminated.
  P::Cp437ToUtf8("\xC9\xC9", 2, tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "\xE2\x95\x94");
  // Control bytes map to graphic code points, not to themselves.
  EXPECT_EQ(P::Cp437GlyphToUnicode(0x01), 0x263Au);
  EXPECT_EQ(P::Cp437GlyphToUnicode(0x1B), 0x2190u);
  // Every byte survives the round trip through Unicode except 0, which comes back as a space.
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(P::UnicodeToCp437(P::Cp437GlyphToUnicode(static_cast<unsigned char>(c))), c == 0 ? ' ' : c) << c;
  }
}

}  // namespace
