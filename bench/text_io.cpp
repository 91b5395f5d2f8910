// links: tavril_runtime
// Text files next to C stdio on the same work, in one run: writing and
// reading a large file line by line, and integers and reals formatted into
// a text file. Each benchmark times both sides back to back in the same
// iteration (processor time) and reports "ratio_text_over_stdio" (below
// 1 = faster than stdio). The argument is the text file's buffer size (128 is the size a
// record gets on assignment; stdio keeps its own default buffer). Named disk
// files pass through the default driver's 16 KiB stage whatever the size.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/short_string.h"
#include "runtime/text_file.h"

namespace {

// Lines per pass for every benchmark; the per-line counters divide by this value.
constexpr int kLines = 200000;

// The process id in the name keeps the files of two runs that share /tmp apart.
std::string TempName(const char* tag) { return "/tmp/tavril-bench-" + std::to_string(getpid()) + "-" + tag; }

// Processor time of the process (user and system), so that other load on
// the machine does not count.
using Clock = std::clock_t;
Clock Now() { return std::clock(); }
// Clock ticks since t0 divided by CLOCKS_PER_SEC give seconds of processor time.
double Seconds(Clock t0) { return static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC; }

// A line of 40 to 79 characters that changes from line to line.
void LineText(int i, System::ShortString<>* s) {
  s->Clear();
  int len = 40 + i % 40;
  for (int k = 0; k < len; ++k) s->Append(static_cast<char>('a' + (i + k) % 26));
}

// Assigns the name, sets the caller's buffer of `size` bytes and then opens. Any nonzero result
// from the open aborts the run, so a failed open can never be timed as fast work.
void OpenText(System::TextFileRecord* f, const std::string& host, char* buffer, std::uint32_t size, bool write) {
  System::TextAssignZ(f, ("C:" + host).c_str());
  System::TextSetBuffer(f, buffer, size);
  if (write ? System::TextOpenWrite(f) : System::TextOpenRead(f)) std::abort();
}

double WriteLinesText(const std::string& host, std::uint32_t size) {
  // 64 KiB, so even the largest argument, 65536, fits the buffer.
  static char buffer[1 << 16];
  System::TextFileRecord f;
  System::ShortString<> line;
  // The timing includes opening and closing the file, as the stdio side's timing includes fopen
  // and fclose.
  auto t0 = Now();
  OpenText(&f, host, buffer, size, true);
  for (int i = 0; i < kLines; ++i) {
    LineText(i, &line);
    System::TextWriteShort(&f, line.Raw(), 0);
    System::TextWriteLineEnd(&f);
  }
  System::TextClose(&f);
  return Seconds(t0);
}

double WriteLinesStdio(const std::string& host) {
  System::ShortString<> line;
  auto t0 = Now();
  // Binary mode, so the "\r\n" written below reaches the file unchanged.
  FILE* out = std::fopen(host.c_str(), "wb");
  for (int i = 0; i < kLines; ++i) {
    LineText(i, &line);
    std::fwrite(line.Chars(), 1, line.Length(), out);
    std::fputs("\r\n", out);
  }
  std::fclose(out);
  return Seconds(t0);
}

void BM_WriteLines(benchmark::State& state) {
  std::string a = TempName("text"), b = TempName("stdio");
  // Seconds summed over all iterations; each counter is then divided by iterations × 200000 lines,
  // so 0.02 s over one iteration reads as 100 ns per line.
  double text = 0, libc = 0;
  for (auto _ : state) {
    text += WriteLinesText(a, static_cast<std::uint32_t>(state.range(0)));
    libc += WriteLinesStdio(b);
  }
  state.counters["text_ns_per_line"] = text * 1e9 / (state.iterations() * double(kLines));
  state.counters["stdio_ns_per_line"] = libc * 1e9 / (state.iterations() * double(kLines));
  state.counters["ratio_text_over_stdio"] = text / libc;
  std::remove(a.c_str());
  std::remove(b.c_str());
}

void BM_ReadLines(benchmark::State& state) {
  std::string host = TempName("read");
  // The input file is written once by stdio, outside the timed loop, with "\r\n" line ends.
  WriteLinesStdio(host);
  static char buffer[1 << 16];
  double text = 0, libc = 0;
  std::size_t sumText = 0, sumStdio = 0;
  for (auto _ : state) {
    System::TextFileRecord f;
    System::ShortString<> line;
    auto t0 = Now();
    OpenText(&f, host, buffer, static_cast<std::uint32_t>(state.range(0)), false);
    while (!System::TextAtEnd(&f)) {
      System::TextReadShort(&f, line.Raw(), 255);
      System::TextReadLineEnd(&f);
      sumText += line.Length();
    }
    System::TextClose(&f);
    text += Seconds(t0);

    t0 = Now();
    FILE* in = std::fopen(host.c_str(), "rb");
    // 300 bytes hold the longest line of 79 characters plus "\r\n" and the terminator, so fgets
    // never splits a line.
    char l[300];
    while (std::fgets(l, sizeof l, in)) {
      std::size_t n = std::strlen(l);
      while (n && (l[n - 1] == '\n' || l[n - 1] == '\r')) --n;
      // After the line end is stripped, both sums count only line characters: 5000 cycles of
      // lengths 40 to 79 give 11,900,000 per pass.
      sumStdio += n;
    }
    std::fclose(in);
    libc += Seconds(t0);
  }
  // The sums add up over all iterations on both sides, so they must match exactly whenever both
  // readers saw the same text.
  if (sumText != sumStdio) state.SkipWithError("the two readers saw different text");
  state.counters["text_ns_per_line"] = text * 1e9 / (state.iterations() * double(kLines));
  state.counters["stdio_ns_per_line"] = libc * 1e9 / (state.iterations() * double(kLines));
  state.counters["ratio_text_over_stdio"] = text / libc;
  std::remove(host.c_str());
}

void BM_WriteNumbers(benchmark::State& state) {
  std::string a = TempName("num-text"), b = TempName("num-stdio");
  static char buffer[1 << 16];
  double text = 0, libc = 0;
  for (auto _ : state) {
    System::TextFileRecord f;
    auto t0 = Now();
    OpenText(&f, a, buffer, static_cast<std::uint32_t>(state.range(0)), true);
    for (int i = 0; i < kLines; ++i) {
      // At most 199999 × 7919 − 500000 = 1,583,292,081, which still fits in 32 bits; the fields
      // match the stdio side's "%10d%14.4Lf".
      System::TextWriteInteger(&f, i * 7919 - 500000, 10);
      System::TextWriteReal(&f, i * 0.37L, 14, 4);
      System::TextWriteLineEnd(&f);
    }
    System::TextClose(&f);
    text += Seconds(t0);

    t0 = Now();
    FILE* out = std::fopen(b.c_str(), "wb");
    // Every line comes out at exactly 26 bytes: a 10-character integer, a 14-character real (at
    // most "73999.6300") and "\r\n".
    for (int i = 0; i < kLines; ++i) std::fprintf(out, "%10d%14.4Lf\r\n", i * 7919 - 500000, i * 0.37L);
    std::fclose(out);
    libc += Seconds(t0);
  }
  state.counters["text_ns_per_line"] = text * 1e9 / (state.iterations() * double(kLines));
  state.counters["stdio_ns_per_line"] = libc * 1e9 / (state.iterations() * double(kLines));
  state.counters["ratio_text_over_stdio"] = text / libc;
  std::remove(a.c_str());
  std::remove(b.c_str());
}

void BM_ReadNumbers(benchmark::State& state) {
  std::string host = TempName("num-read");
  FILE* out = std::fopen(host.c_str(), "wb");
  for (int i = 0; i < kLines; ++i) std::fprintf(out, "%10d%14.4Lf\r\n", i * 7919 - 500000, i * 0.37L);
  std::fclose(out);
  static char buffer[1 << 16];
  double text = 0, libc = 0;
  long double sumText = 0, sumStdio = 0;
  for (auto _ : state) {
    System::TextFileRecord f;
    auto t0 = Now();
    OpenText(&f, host, buffer, static_cast<std::uint32_t>(state.range(0)), false);
    for (int i = 0; i < kLines; ++i) {
      // The text side reads exactly 200000 lines, while fscanf below stops at the first failed
      // match.
      sumText += System::TextReadInteger(&f);
      sumText += System::TextReadReal(&f);
      System::TextReadLineEnd(&f);
    }
    System::TextClose(&f);
    text += Seconds(t0);

    t0 = Now();
    FILE* in = std::fopen(host.c_str(), "rb");
    int n;
    long double x;
    while (std::fscanf(in, "%d%Lf", &n, &x) == 2) sumStdio += n + x;
    std::fclose(in);
    libc += Seconds(t0);
  }
  // Checked once after all iterations, so an error in any pass marks the whole benchmark.
  if (System::TakeIoError() != 0) state.SkipWithError("read error");
  // The sums are not compared; they are only kept so the reads cannot be optimized away.
  benchmark::DoNotOptimize(sumText);
  benchmark::DoNotOptimize(sumStdio);
  state.counters["text_ns_per_line"] = text * 1e9 / (state.iterations() * double(kLines));
  state.counters["stdio_ns_per_line"] = libc * 1e9 / (state.iterations() * double(kLines));
  state.counters["ratio_text_over_stdio"] = text / libc;
  std::remove(host.c_str());
}

// Arguments are the text file's buffer size in bytes.
BENCHMARK(BM_WriteLines)->Arg(128)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLines)->Arg(128)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteNumbers)->Arg(128)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNumbers)->Arg(128)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace

// Uses the standard main, so there is no side-by-side report; the ratio counters carry the
// comparison.
BENCHMARK_MAIN();
