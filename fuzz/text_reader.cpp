// links: tavril_runtime
// Reading numbers, lines and characters from a text file whose bytes come
// from outside. The first byte picks the buffer size and the order of the
// read items; the rest is the file. Every item must stay inside its
// destination and the buffer, consume something or reach the end, and
// leave only the error codes the reader defines.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/short_string.h"
#include "runtime/text_file.h"

namespace {

char gName[64];

// The file the bytes go to, created once per process.
const char* FileName() {
  if (!gName[0]) {
    char tmpl[] = "/tmp/tavril-fuzz-text-XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0) std::abort();
    close(fd);
    std::strcpy(gName, tmpl);
    std::atexit([] { unlink(gName); });
  }
  return gName;
}

void Check(System::TextFileRecord* f) {
  if (f->bufferPosition > f->bufferEnd || f->bufferEnd > f->bufferSize) std::abort();
  std::int32_t e = System::TakeIoError();
  if (e != 0 && e != System::IoInvalidNumber) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* name = FileName();
  FILE* out = std::fopen(name, "wb");
  if (!out) std::abort();
  if (size > 1) std::fwrite(data + 1, 1, size - 1, out);
  std::fclose(out);

  System::TakeIoError();
  System::TextFileRecord f;
  System::TextAssignZ(&f, (std::string("C:") + name).c_str());
  static char buffer[300];
  std::uint32_t bufferSize = data[0] & 0x0F ? (data[0] & 0x0F) * 17u : 128u;
  if (bufferSize > sizeof buffer) std::abort();
  System::TextSetBuffer(&f, buffer, bufferSize);
  if (System::TextOpenRead(&f) != 0) std::abort();

  unsigned order = data[0] >> 4;
  std::size_t steps = 0;
  while (!System::TextAtEnd(&f)) {
    if (++steps > size * 2 + 8) std::abort();  // some item must consume
    switch ((order + steps) % 6) {
      case 0: System::TextReadInteger(&f); break;
      case 1: System::TextReadReal(&f); break;
      case 2: {
        System::ShortString<16> s;
        s.bytes[0] = 0;
        System::TextReadShort(&f, s.Raw(), 16);
        if (s.Length() > 16) std::abort();
        break;
      }
      case 3: {
        char z[9];
        std::memset(z, 0x55, sizeof z);
        System::TextReadZ(&f, z, 7);
        if (std::memchr(z, 0, 8) == nullptr || z[8] != 0x55) std::abort();
        break;
      }
      case 4: System::TextReadLineEnd(&f); break;
      default: System::TextReadChar(&f); break;
    }
    Check(&f);
    System::TextSkipToLineEnd(&f);
    System::TextSkipToEnd(&f);
    System::TextReadChar(&f);  // makes progress past whatever stopped the item
    Check(&f);
  }
  System::TextClose(&f);
  return 0;
}
