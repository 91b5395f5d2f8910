/*
 * Tests how the runtime splits the program's command line into arguments and what StartProgram
 * records. The fixture builds a fake environment block in memory and points
 * System::ProgramCommandLine at the program name that follows the path. It restores the previous
 * pointer after each test. Arg reads one argument through ArgumentText into a 255-character short
 * string. The death test runs the start-up path in a child process, which reports success through
 * its exit code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/program.h"
#include "runtime/termination.h"

namespace {

// Builds "\0<env>\0\0<path>\0<name>\0<args>\0\0" and points the runtime at it.
struct CommandLineFixture : testing::Test {
  std::vector<char> block;
  const char* savedLine = nullptr;
  // The block is freed with the fixture, so the global must be put back or later tests would read
  // freed memory.
  void SetUp() override { savedLine = System::ProgramCommandLine; }
  void TearDown() override { System::ProgramCommandLine = savedLine; }
  void Use(const std::string& path, const std::string& name, const std::string& args) {
    std::string b;
    b += '\0';
    b += "PATH=/bin";
    b += '\0';
    b += '\0';
    b += path;
    b += '\0';
    // start marks the program name, where the runtime's pointer goes; Arg(0) still returns the
    // path, so the runtime finds it in front of this point.
    std::size_t start = b.size();
    b += name;
    b += '\0';
    b += args;
    b += '\0';
    b += '\0';
    block.assign(b.begin(), b.end());
    System::ProgramCommandLine = block.data() + start;
  }
  std::string Arg(std::uint32_t n) {
    System::ShortString<255> s;
    System::ArgumentText(n, &s);
    return std::string(s.View());
  }
};

TEST_F(CommandLineFixture, ArgumentsAreRunsAboveSpace) {
  struct Case {
    std::string args;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"one", {"one"}},
      {" a  b\tc\x01" "d ", {"a", "b", "c", "d"}},
      {"\"quoted text\"", {"\"quoted", "text\""}},  // no quoting is recognised
  };
  for (const Case& c : cases) {
    Use("C:\\BIN\\PROG.EXE", "prog", c.args);
    ASSERT_EQ(System::ArgumentCount(), c.expected.size()) << c.args;
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(Arg(static_cast<std::uint32_t>(i + 1)), c.expected[i]);
    // Asking for the argument one past the last gives an empty string rather than an error.
    EXPECT_EQ(Arg(static_cast<std::uint32_t>(c.expected.size() + 1)), "");
    EXPECT_EQ(Arg(0), "C:\\BIN\\PROG.EXE");
  }
}

TEST_F(CommandLineFixture, LongArgumentsAreCutAt255) {
  // Three hundred characters with no space form a single argument, and only the first 255 are
  // kept.
  Use("P", "p", std::string(300, 'x'));
  EXPECT_EQ(System::ArgumentCount(), 1u);
  EXPECT_EQ(Arg(1), std::string(255, 'x'));
}

TEST_F(CommandLineFixture, NoCommandLineMeansNoArguments) {
  System::ProgramCommandLine = nullptr;
  EXPECT_EQ(System::ArgumentCount(), 0u);
  EXPECT_EQ(Arg(0), "");
  EXPECT_EQ(Arg(1), "");
}

// Runs in a child: starts the program as a client would and checks what
// the runtime recorded.
[[noreturn]] void StartAndCheck() {
  char a0[] = "demo", a1[] = "alpha", a2[] = "b\xc3\xa9ta";  // UTF-8 "béta"
  char* argv[] = {a0, a1, a2, nullptr};
  System::StartProgram(3, argv);
  System::ShortString<255> s;
  System::ArgumentText(2, &s);
  // The two-byte UTF-8 é must come back as a single byte, so the stored argument is four
  // characters long.
  bool ok = System::ArgumentCount() == 2 && s == "b\x82ta" && System::TextModeProgram == 1 &&
            System::CoprocessorPresent == 1;
  System::ArgumentText(0, &s);
  ok = ok && s.Length() > 3 && s.View().substr(0, 3) == "C:\\";
  // Exit code 42 means every check in the child passed.
  System::HaltProgram(ok ? 42 : 1);
}

TEST(ProgramStartDeathTest, StartProgramRecordsArgumentsAndOpensStandardFiles) {
  EXPECT_EXIT(StartAndCheck(), testing::ExitedWithCode(42), "");
}

}  // namespace
