// links: tavril_runtime
// Names from outside through the resolver, the directory search and the
// wildcard matcher. A scratch tree is mapped as drive D: (current
// directory D:\Work\Sub). Whatever the name, a D: name must resolve inside
// D:'s root, the library form must stay within 259 characters and begin
// with the drive, and searches must end and close.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/platform/directory_search.h"
#include "runtime/platform/drive_table.h"
#include "runtime/platform/file_info.h"
#include "runtime/platform/path_resolution.h"

namespace {

namespace P = System::Platform;

std::string gRoot;

void SetUpTree() {
  if (!gRoot.empty()) return;
  char tmpl[] = "/tmp/tavril-fuzz-paths-XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  gRoot = tmpl;
  std::atexit([] { std::system(("rm -rf " + gRoot).c_str()); });
  for (const char* d : {"/Work", "/Work/Sub", "/work", "/a.b"}) mkdir((gRoot + d).c_str(), 0777);
  for (const char* f : {"/Work/notes.txt", "/Work/NOTES.TXT", "/Work/Sub/x", "/.hidden", "/M\xC3\xA4rz"}) {
    if (FILE* out = std::fopen((gRoot + f).c_str(), "w")) std::fclose(out);
  }
  if (P::MapDrive('D', gRoot.c_str()) != 0) std::abort();
  if (P::DosSetCurrentDir("D:\\WORK\\SUB") != 0) std::abort();
}

void Resolve(const char* name, bool onD) {
  P::ResolvedPath r;
  if (P::ResolvePath(name, &r) != 0) return;
  std::size_t dos = std::strlen(r.dos);
  if (dos > P::kMaxDosName || dos < 3 || r.dos[1] != ':' || r.dos[2] != '\\') std::abort();
  if (r.leaf > std::strlen(r.host)) std::abort();
  if (onD && r.drive == 4 && std::strncmp(r.host, gRoot.c_str(), gRoot.size()) != 0) std::abort();
  P::FileStatus st;
  P::DosQueryPathInfo(name, &st);
}

void Search(const char* searchName, std::uint32_t attribute) {
  P::SearchHandle h = P::kNoSearch;
  P::FileFindBuffer f;
  if (P::DosFindFirst(searchName, &h, attribute, &f) != 0) return;
  int n = 0;
  do {
    if (f.nameLength != std::strlen(f.name) || ++n > 100) std::abort();
  } while (P::DosFindNext(h, &f) == 0);
  if (P::DosFindClose(h) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpTree();
  if (size > 600) size = 600;
  std::string name(reinterpret_cast<const char*>(data), size);
  name = name.substr(0, std::strlen(name.c_str()));
  Resolve(name.c_str(), false);
  std::string onD = "D:" + name;
  Resolve(onD.c_str(), true);
  std::uint32_t attribute = size ? data[0] * 0x101u : 0;
  Search(onD.c_str(), attribute);
  Search(name.c_str(), 0x37);
  std::size_t cut = name.find('|');
  if (cut != std::string::npos) {
    P::MatchesWildcard(name.substr(0, cut).c_str(), name.c_str() + cut + 1);
  }
  return 0;
}
