/*
 * Checks the message-file layer and the error text built on top of it. DosGetMessage looks a
 * number up in "oso001.msg", replaces %-digit markers with insertion texts, cuts the result to the
 * caller's capacity, and reports both the length written and a return code. CollapseMessageText
 * turns each run of CR, LF and spaces into one space and drops the run at the end.
 * SystemErrorMessage yields the single-line text for an error number.
 */
#include "sysutils/system_error_message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/platform/bound_entry_registry.h"
#include "runtime/platform/cell_console.h"
#include "runtime/platform/system_messages.h"

namespace {

namespace P = System::Platform;

std::string GetMessage(std::uint32_t number, P::ApiRet* rc, std::uint32_t cap = 255,
                       const char* const* insertions = nullptr, std::uint32_t count = 0) {
  char buffer[512];
  // 12345 is a sentinel: the returned string would be wrong unless DosGetMessage sets the length
  // on every path, failures included.
  std::uint32_t length = 12345;
  *rc = P::DosGetMessage(insertions, count, buffer, cap, number, "oso001.msg", &length);
  // The buffer holds 512 bytes, so any cap up to 512 keeps the copy inside it.
  return std::string(buffer, length);
}

TEST(SystemMessages, EveryErrorTheLayerProducesHasOneRecord) {
  const P::ApiRet numbers[] = {
      P::ERROR_INVALID_FUNCTION, P::ERROR_FILE_NOT_FOUND, P::ERROR_PATH_NOT_FOUND, P::ERROR_TOO_MANY_OPEN_FILES,
      P::ERROR_ACCESS_DENIED, P::ERROR_INVALID_HANDLE, P::ERROR_NOT_ENOUGH_MEMORY, P::ERROR_INVALID_ACCESS,
      P::ERROR_INVALID_DRIVE, P::ERROR_CURRENT_DIRECTORY, P::ERROR_NOT_SAME_DEVICE, P::ERROR_NO_MORE_FILES,
      P::ERROR_WRITE_PROTECT, P::ERROR_NOT_READY, P::ERROR_SEEK, P::ERROR_WRITE_FAULT, P::ERROR_READ_FAULT,
      P::ERROR_GEN_FAILURE, P::ERROR_SHARING_VIOLATION, P::ERROR_LOCK_VIOLATION, P::ERROR_HANDLE_EOF,
      P::ERROR_NOT_SUPPORTED, P::ERROR_DUPLICATE_NAME, P::ERROR_FILE_EXISTS, P::ERROR_CANNOT_MAKE,
      P::ERROR_INVALID_PARAMETER, P::ERROR_INTERRUPT, P::ERROR_BROKEN_PIPE, P::ERROR_OPEN_FAILED,
      P::ERROR_BUFFER_OVERFLOW, P::ERROR_DISK_FULL, P::ERROR_INVALID_NAME, P::ERROR_INVALID_LEVEL,
      P::ERROR_PROC_NOT_FOUND, P::ERROR_NEGATIVE_SEEK, P::ERROR_SEEK_ON_DEVICE, P::ERROR_DIR_NOT_EMPTY,
      P::ERROR_BUSY, P::ERROR_INVALID_SEGMENT_NUMBER, P::ERROR_INVALID_ORDINAL, P::ERROR_ALREADY_EXISTS,
      P::ERROR_INVALID_MODULETYPE, P::ERROR_FILENAME_EXCED_RANGE, P::ERROR_PIPE_BUSY, P::ERROR_INVALID_THREADID,
      P::ERROR_MR_MSG_TOO_LONG, P::ERROR_MR_MID_NOT_FOUND, P::ERROR_MR_UN_ACC_MSGF, P::ERROR_MR_INV_IVCOUNT,
      P::ERROR_VIO_MODE, P::ERROR_INVALID_ADDRESS, P::ERROR_TIMEOUT,
  };
  for (P::ApiRet n : numbers) {
    P::ApiRet rc;
    const std::string text = GetMessage(n, &rc);
    EXPECT_EQ(rc, P::NO_ERROR) << n;
    // Every error number in the list must have a record of at least three characters that ends in
    // CR LF, with no line break before that.
    ASSERT_GE(text.size(), 3u) << n;
    // One record: the text, then CR LF, and no other line break.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << n;
    EXPECT_EQ(text.find_first_of("\r\n"), text.size() - 2) << n;
  }
}

TEST(SystemMessages, FailuresAndCutTexts) {
  P::ApiRet rc;
  // An unknown number gives empty text and ERROR_MR_MID_NOT_FOUND.
  EXPECT_EQ(GetMessage(9999, &rc), "");
  EXPECT_EQ(rc, P::ERROR_MR_MID_NOT_FOUND);
  char buffer[16];
  std::uint32_t length = 7;
  // Only "oso001.msg" is served: any other file gives ERROR_MR_UN_ACC_MSGF and a length of 0.
  EXPECT_EQ(P::DosGetMessage(nullptr, 0, buffer, sizeof buffer, 2, "OTHER.MSG", &length), P::ERROR_MR_UN_ACC_MSGF);
  EXPECT_EQ(length, 0u);
  // A capacity of 10 keeps the first 10 characters and reports ERROR_MR_MSG_TOO_LONG.
  const std::string cut = GetMessage(P::ERROR_FILE_NOT_FOUND, &rc, 10);
  EXPECT_EQ(rc, P::ERROR_MR_MSG_TOO_LONG);
  EXPECT_EQ(cut, "The system");
  // A count of 10 insertion texts is rejected with ERROR_MR_INV_IVCOUNT.
  const char* too[10] = {};
  GetMessage(2, &rc, 255, too, 10);
  EXPECT_EQ(rc, P::ERROR_MR_INV_IVCOUNT);
}

TEST(SystemMessages, InsertionTextsReplacePercentDigits) {
  // %1 takes the first insertion text and %2 the second.
  const char* insertions[] = {"42", "X.MSG"};
  P::ApiRet rc;
  EXPECT_EQ(GetMessage(P::ERROR_MR_MID_NOT_FOUND, &rc, 255, insertions, 2),
            "The message number 42 cannot be found in the message file X.MSG.\r\n");
  EXPECT_EQ(rc, P::NO_ERROR);
  // Without insertion texts the markers stay.
  EXPECT_EQ(GetMessage(P::ERROR_MR_UN_ACC_MSGF, &rc), "The message file %1 cannot be accessed.\r\n");
}

TEST(SystemErrorMessage, SeparatorRunsBecomeOneSpaceAndNoneAtTheEnd) {
  struct Case {
    const char* raw;
    const char* shown;
  };
  // A run at the start also becomes one space, while a run at the end disappears; a text made only
  // of separators collapses to nothing.
  const Case cases[] = {
      {"File not found.\r\n", "File not found."},
      {"\r\n  Leading and\r\n\r\ninner  runs \r\n", " Leading and inner runs"},
      {"a\rb\nc", "a b c"},
      {"\r\n \r\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SysUtils::CollapseMessageText(c.raw, static_cast<std::uint32_t>(std::strlen(c.raw))).View(), c.shown)
        << c.raw;
  }
}

TEST(SystemErrorMessage, ReadsTheSystemMessageFile) {
  // Numbers 2 and 5 come back from the message file collapsed to one line; 0 and 65535 give empty
  // text.
  EXPECT_EQ(SysUtils::SystemErrorMessage(2).View(), "The system cannot find the file specified.");
  EXPECT_EQ(SysUtils::SystemErrorMessage(5).View(), "Access is denied.");
  EXPECT_EQ(SysUtils::SystemErrorMessage(0).View(), "");
  EXPECT_EQ(SysUtils::SystemErrorMessage(65535).View(), "");
}

}  // namespace
