// A scratch directory mapped as drive D: for tests of file records, with
// helpers to put and look at host files. PendingIoError starts at 0.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/io_errors.h"
#include "runtime/platform/drive_table.h"
#include "runtime/runtime_thread_variables.h"

namespace TestSupport {

struct ScratchDrive : testing::Test {
  std::string root;
  void SetUp() override {
    char tmpl[] = "/tmp/tavril-io-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    ASSERT_EQ(System::Platform::MapDrive('D', root.c_str()), 0u);
    System::TakeIoError();
    System::RuntimeThreadVars().fileOpenMode = 0x42;
  }
  void TearDown() override {
    System::Platform::DosSetDefaultDisk(3);
    System::Platform::MapDrive('D', nullptr);
    System::TakeIoError();
    System::RuntimeThreadVariables& tv = System::RuntimeThreadVars();
    tv.textReadMode = tv.textWriteMode = 0;
    tv.fileOpenMode = 0x42;
    std::system(("chmod -R u+rwx " + root + "; rm -rf " + root).c_str());
  }
  std::string Host(const std::string& rel) const { return root + "/" + rel; }
  void Put(const std::string& rel, const std::string& bytes) const {
    std::ofstream(Host(rel), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& rel) const {
    struct stat st {};
    return lstat(Host(rel).c_str(), &st) == 0;
  }
};

}  // namespace TestSupport
