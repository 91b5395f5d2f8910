// links: tavril_runtime
// The short-string primitives next to the std::string operations a C++
// programmer would use for the same job.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/short_string.h"
#include "runtime/short_string_ops.h"
#include "side_by_side.h"

namespace {

using S = System::ShortString<255>;

// 64 pairs of texts of 20 to 120 characters from a small alphabet, so
// that searches find partial matches.
struct Data {
  // The std::string side's texts; shortText and shortNeedle hold the same characters, so both
  // sides work on equal content.
  std::vector<std::string> text;
  std::vector<std::string> needle;
  std::vector<S> shortText;
  std::vector<S> shortNeedle;
  Data() {
    std::mt19937 rng(5);
    for (int i = 0; i < 64; ++i) {
      std::string t, n;
      // Lengths run from 20 to 120 characters, with each character drawn from 'a' to 'd'.
      int length = 20 + static_cast<int>(rng() % 101);
      for (int k = 0; k < length; ++k) t += static_cast<char>('a' + rng() % 4);
      // Needles are always 5 characters; with only 4 letters there are 1024 possible needles, so
      // texts often hold partial or full matches.
      for (int k = 0; k < 5; ++k) n += static_cast<char>('a' + rng() % 4);
      text.push_back(t);
      needle.push_back(n);
      shortText.emplace_back(t);
      shortNeedle.emplace_back(n);
    }
  }
};
// Built on the first call, which each benchmark makes before its timed loop, so building the data
// is never timed.
const Data& data() {
  static const Data d;
  return d;
}

void Concat_ours(benchmark::State& state) {
  const Data& d = data();
  std::size_t i = 0;
  for (auto _ : state) {
    // The copy stays inside the loop on both sides, so each timing includes copying the text
    // before changing it.
    S r = d.shortText[i & 63];
    // Two texts of at most 120 characters join to at most 240, so the result always fits the
    // 255-character limit.
    System::ShortConcat(r.Raw(), d.shortText[(i + 1) & 63].Raw());
    ++i;
    benchmark::DoNotOptimize(r.bytes);
  }
}
void Concat_theirs(benchmark::State& state) {
  const Data& d = data();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string r = d.text[i & 63];
    r += d.text[(i + 1) & 63];
    ++i;
    benchmark::DoNotOptimize(r.data());
  }
}

void Pos_ours(benchmark::State& state) {
  const Data& d = data();
  std::size_t i = 0;
  for (auto _ : state) {
    // Multiplying by 7 pairs needle i with a different text, e.g. needle 1 with text 7 and needle
    // 10 with text 6 (70 & 63).
    std::int32_t p = System::ShortPos(d.shortNeedle[i & 63].Raw(), d.shortText[(i * 7) & 63].Raw());
    ++i;
    benchmark::DoNotOptimize(p);
  }
}
void Pos_theirs(benchmark::State& state) {
  const Data& d = data();
  std::size_t i = 0;
  for (auto _ : state) {
    std::size_t p = d.text[(i * 7) & 63].find(d.needle[i & 63]);
    ++i;
    benchmark::DoNotOptimize(p);
  }
}

void Copy_ours(benchmark::State& state) {
  const Data& d = data();
  std::size_t i = 0;
  // The result is declared outside the loop and overwritten on each pass; the std::string side
  // builds a new string on every pass.
  S r;
  for (auto _ : state) {
    System::ShortCopy(d.shortText[i & 63].Raw(), 5, 40, r.Raw());
    ++i;
    benchmark::DoNotOptimize(r.bytes);
  }
}
void Copy_theirs(benchmark::State& state) {
  const Data& d = data();
  std::size_t i = 0;
  for (auto _ : state) {
    // The std::string side uses offset 4, one less than the 5 passed to ShortCopy, with the same
    // length of 40.
    std::string r = d.text[i & 63].substr(4, 40);
    ++i;
    benchmark::DoNotOptimize(r.data());
  }
}

void Insert_ours(benchmark::State& state) {
  const Data& d = data();
  std::size_t i = 0;
  for (auto _ : state) {
    S r = d.shortText[i & 63];
    // The std::string side inserts at offset 9, one less than this 10; every text has at least 20
    // characters, so the position is always inside it, and the result is at most 125 characters.
    System::ShortInsert(d.shortNeedle[i & 63].Raw(), r.Raw(), 255, 10);
    ++i;
    benchmark::DoNotOptimize(r.bytes);
  }
}
void Insert_theirs(benchmark::State& state) {
  const Data& d = data();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string r = d.text[i & 63];
    // Every text has at least 20 characters, so offset 9 always lies inside the text.
    r.insert(9, d.needle[i & 63]);
    ++i;
    benchmark::DoNotOptimize(r.data());
  }
}

void Delete_ours(benchmark::State& state) {
  const Data& d = data();
  std::size_t i = 0;
  for (auto _ : state) {
    S r = d.shortText[i & 63];
    // The std::string side erases from offset 2, one less than this 3; with at least 20
    // characters, all 10 characters are always there to remove.
    System::ShortDelete(r.Raw(), 3, 10);
    ++i;
    benchmark::DoNotOptimize(r.bytes);
  }
}
void Delete_theirs(benchmark::State& state) {
  const Data& d = data();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string r = d.text[i & 63];
    r.erase(2, 10);
    ++i;
    benchmark::DoNotOptimize(r.data());
  }
}

void Compare_ours(benchmark::State& state) {
  const Data& d = data();
  std::size_t i = 0;
  for (auto _ : state) {
    // Text i is compared with text i + 3, wrapping at 64.
    std::int32_t c = System::ShortCompare(d.shortText[i & 63].Raw(), d.shortText[(i + 3) & 63].Raw());
    ++i;
    benchmark::DoNotOptimize(c);
  }
}
void Compare_theirs(benchmark::State& state) {
  const Data& d = data();
  std::size_t i = 0;
  for (auto _ : state) {
    int c = d.text[i & 63].compare(d.text[(i + 3) & 63]);
    ++i;
    benchmark::DoNotOptimize(c);
  }
}

}  // namespace

// Each "<Task>/ours" is paired with its "<Task>/theirs" in the side-by-side report.
BENCHMARK(Concat_ours)->Name("Concat/ours");
BENCHMARK(Concat_theirs)->Name("Concat/theirs");
BENCHMARK(Pos_ours)->Name("Pos/ours");
BENCHMARK(Pos_theirs)->Name("Pos/theirs");
BENCHMARK(Copy_ours)->Name("Copy/ours");
BENCHMARK(Copy_theirs)->Name("Copy/theirs");
BENCHMARK(Insert_ours)->Name("Insert/ours");
BENCHMARK(Insert_theirs)->Name("Insert/theirs");
BENCHMARK(Delete_ours)->Name("Delete/ours");
BENCHMARK(Delete_theirs)->Name("Delete/theirs");
BENCHMARK(Compare_ours)->Name("Compare/ours");
BENCHMARK(Compare_theirs)->Name("Compare/theirs");

int main(int argc, char** argv) { return BenchSupport::RunSideBySide(argc, argv); }
