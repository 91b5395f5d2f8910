/*
 * Builds the text of a system message from a built-in table, the only message file DosGetMessage
 * accepts. FindMessage binary-searches the table by number. DosGetMessage checks its arguments,
 * then copies the text into the caller's buffer, replacing each %1..%9 that has a matching
 * insertion with that string, and stops when the buffer is full. Nothing zero-terminates the
 * result: *length gives the bytes written.
 */
#include "runtime/platform/system_messages.h"

#include <cstring>

#include "runtime/platform/bound_entry_registry.h"
#include "runtime/platform/cell_console.h"
#include "runtime/platform/path_resolution.h"

namespace System::Platform {

namespace {

struct SystemMessage {
  ApiRet number;
  const char* text;
};

// Sorted by number.
constexpr SystemMessage kMessages[] = {
    {ERROR_INVALID_FUNCTION, "The function requested is not valid.\r\n"},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file: too many files are open.\r\n"},
    {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, "The handle is not valid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command.\r\n"},
    {ERROR_INVALID_ACCESS, "The access code is not valid.\r\n"},
    {ERROR_INVALID_DRIVE, "The system cannot find the drive specified.\r\n"},
    {ERROR_CURRENT_DIRECTORY, "The current directory cannot be removed.\r\n"},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive.\r\n"},
    {ERROR_NO_MORE_FILES, "There are no more files.\r\n"},
    {ERROR_WRITE_PROTECT, "The media is write protected.\r\n"},
    {ERROR_NOT_READY, "The drive is not ready.\r\n"},
    {ERROR_SEEK, "The drive cannot find the area requested on the disk.\r\n"},
    {ERROR_WRITE_FAULT, "The system cannot write to the device specified.\r\n"},
    {ERROR_READ_FAULT, "The system cannot read from the device specified.\r\n"},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning.\r\n"},
    {ERROR_SHARING_VIOLATION, "The file cannot be used because it is in use by another process.\r\n"},
    {ERROR_LOCK_VIOLATION, "A part of the file is locked by another process.\r\n"},
    {ERROR_HANDLE_EOF, "The end of the file has been reached.\r\n"},
    {ERROR_NOT_SUPPORTED, "The request is not supported.\r\n"},
    {ERROR_DUPLICATE_NAME, "A duplicate name exists.\r\n"},
    {ERROR_FILE_EXISTS, "The file already exists.\r\n"},
    {ERROR_CANNOT_MAKE, "The directory or file cannot be created.\r\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is not correct.\r\n"},
    {ERROR_INTERRUPT, "The system call was interrupted.\r\n"},
    {ERROR_BROKEN_PIPE, "The pipe has been ended.\r\n"},
    {ERROR_OPEN_FAILED, "The system cannot open the device or file specified.\r\n"},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long.\r\n"},
    {ERROR_DISK_FULL, "There is not enough space on the disk.\r\n"},
    {ERROR_INVALID_NAME, "The file name, directory name or volume label syntax is not correct.\r\n"},
    {ERROR_INVALID_LEVEL, "The system call level is not correct.\r\n"},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found.\r\n"},
    {ERROR_NEGATIVE_SEEK, "The file pointer cannot be set before the start of the file.\r\n"},
    {ERROR_SEEK_ON_DEVICE, "The file pointer cannot be set on the specified device or file.\r\n"},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty.\r\n"},
    {ERROR_BUSY, "The requested resource is in use.\r\n"},
    {ERROR_INVALID_SEGMENT_NUMBER, "The system detected a segment number that is not correct.\r\n"},
    {ERROR_INVALID_ORDINAL, "The operating system cannot run the specified procedure.\r\n"},
    {ERROR_ALREADY_EXISTS, "The object cannot be created because it already exists.\r\n"},
    {ERROR_INVALID_MODULETYPE, "The operating system cannot run this program.\r\n"},
    {ERROR_FILENAME_EXCED_RANGE, "The file name or extension is too long.\r\n"},
    {ERROR_PIPE_BUSY, "All instances of the pipe are busy.\r\n"},
    {ERROR_INVALID_THREADID, "The thread identifier is not valid.\r\n"},
    {ERROR_MR_MSG_TOO_LONG, "The message is longer than the buffer that receives it.\r\n"},
    {ERROR_MR_MID_NOT_FOUND, "The message number %1 cannot be found in the message file %2.\r\n"},
    {ERROR_MR_UN_ACC_MSGF, "The message file %1 cannot be accessed.\r\n"},
    {ERROR_MR_INV_IVCOUNT, "The number of insertion texts is not correct.\r\n"},
    {ERROR_VIO_MODE, "The screen cannot be set to the requested mode.\r\n"},
    {ERROR_INVALID_ADDRESS, "The address is not valid.\r\n"},
    {ERROR_TIMEOUT, "The wait time has expired.\r\n"},
};

// Lower-bound search: lo ends at the first entry whose number is not below the one asked for, so
// the table must stay sorted by number for a hit to be found.
const char* FindMessage(ApiRet number) {
  std::size_t lo = 0, hi = sizeof kMessages / sizeof kMessages[0];
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (kMessages[mid].number < number) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // lo equals the table size when number is above every entry; otherwise the entry there may hold
  // a larger number, which is a miss.
  if (lo < sizeof kMessages / sizeof kMessages[0] && kMessages[lo].number == number) return kMessages[lo].text;
  return nullptr;
}

}  // namespace

ApiRet DosGetMessage(const char* const* insertions, std::uint32_t insertionCount, char* buffer,
                     std::uint32_t bufferLength, std::uint32_t number, const char* file, std::uint32_t* length) {
  // A zero bufferLength allows a null buffer; put then reports the text as cut at its first byte.
  if (!length || (bufferLength && !buffer)) return ERROR_INVALID_PARAMETER;
  *length = 0;
  // Up to nine insertions are allowed, matching %1..%9, and a nonzero count needs an array.
  if (insertionCount > 9 || (insertionCount && !insertions)) return ERROR_MR_INV_IVCOUNT;
  // The name is compared ASCII case-insensitively, so any casing of kSystemMessageFile is
  // accepted; any other name, or none, is reported as inaccessible.
  if (!file || !SameIgnoringAsciiCase(file, std::strlen(file), kSystemMessageFile, std::strlen(kSystemMessageFile)))
    return ERROR_MR_UN_ACC_MSGF;
  const char* text = FindMessage(number);
  if (!text) return ERROR_MR_MID_NOT_FOUND;
  std::uint32_t n = 0;
  bool cut = false;
  // Copies byte by byte and sets cut at the first byte that finds the buffer full, dropping the
  // rest.
  auto put = [&](const char* s, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      if (n == bufferLength) {
        cut = true;
        return;
      }
      buffer[n++] = s[i];
    }
  };
  // The loop ends at the text's terminator or once a copy has been cut.
  for (const char* p = text; *p && !cut; ++p) {
    // Only %1..%N with N = insertionCount are replaced: with one insertion "%1" becomes that
    // string while "%2" is copied as written. p[1] is read only after p[0] is '%', so a '%' at the
    // end meets the terminator and fails the test.
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9' && static_cast<std::uint32_t>(p[1] - '1') < insertionCount) {
      const char* insertion = insertions[p[1] - '1'];
      // A null entry in insertions removes the %n and puts nothing in its place.
      if (insertion) put(insertion, std::strlen(insertion));
      // Skips the digit so it is not copied as text.
      ++p;
    } else {
      put(p, 1);
    }
  }
  *length = n;
  // On ERROR_MR_MSG_TOO_LONG the bytes written stay in buffer and are counted in *length: a
  // 10-byte buffer receives the text's first 10 bytes and length 10.
  return cut ? ApiRet{ERROR_MR_MSG_TOO_LONG} : ApiRet{NO_ERROR};
}

}  // namespace System::Platform
