// links: tavril_runtime
// Protected blocks over exception frames next to plain C++ try/catch: the
// cost of a block that does not raise, of raise-and-catch through one
// frame, and of raise-and-catch with three finally blocks in between (each
// a destructor on the C++ side). After the timings it prints the ratios.
#include <benchmark/benchmark.h>

#include "side_by_side.h"
#include "runtime/exception_blocks.h"
#include "runtime/class_model.h"

namespace {

using System::TObject;

class Failure : public TObject {
  TAVRIL_CLASS(Failure, TObject)
};
TAVRIL_DESCRIBE_CLASS(Failure, "Bench");

struct CxxFailure {};

int sink = 0;

[[gnu::noinline]] void Work(int i) { benchmark::DoNotOptimize(sink += i); }
[[gnu::noinline]] void RaiseFailure() { System::RaiseObject(System::Create<Failure>()); }
[[gnu::noinline]] void ThrowFailure() { throw CxxFailure{}; }

void NoRaise_ours(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    System::TryExcept([&] { Work(++i); }, [](TObject*) { ++sink; });
  }
}
void NoRaise_theirs(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    try {
      Work(++i);
    } catch (const CxxFailure&) {
      ++sink;
    }
  }
}

void RaiseAndCatch_ours(benchmark::State& state) {
  for (auto _ : state) {
    System::TryExcept([] { RaiseFailure(); }, [](TObject*) { ++sink; });
  }
}
void RaiseAndCatch_theirs(benchmark::State& state) {
  for (auto _ : state) {
    try {
      ThrowFailure();
    } catch (const CxxFailure&) {
      ++sink;
    }
  }
}

void ThroughThreeFinally_ours(benchmark::State& state) {
  for (auto _ : state) {
    System::TryExcept(
        [] {
          System::TryFinally(
              [] {
                System::TryFinally([] { System::TryFinally([] { RaiseFailure(); }, [] { ++sink; }); },
                                   [] { ++sink; });
              },
              [] { ++sink; });
        },
        [](TObject*) { ++sink; });
  }
}

struct Cleanup {
  ~Cleanup() { ++sink; }
};
[[gnu::noinline]] void Level(int n) {
  Cleanup c;
  if (n == 0) ThrowFailure();
  if (n > 0) Level(n - 1);
}
void ThroughThreeFinally_theirs(benchmark::State& state) {
  for (auto _ : state) {
    try {
      Level(2);
    } catch (const CxxFailure&) {
      ++sink;
    }
  }
}

BENCHMARK(NoRaise_ours)->Name("NoRaise/ours");
BENCHMARK(NoRaise_theirs)->Name("NoRaise/theirs");
BENCHMARK(RaiseAndCatch_ours)->Name("RaiseAndCatch/ours");
BENCHMARK(RaiseAndCatch_theirs)->Name("RaiseAndCatch/theirs");
BENCHMARK(ThroughThreeFinally_ours)->Name("ThroughThreeFinally/ours");
BENCHMARK(ThroughThreeFinally_theirs)->Name("ThroughThreeFinally/theirs");

}  // namespace

int main(int argc, char** argv) { return BenchSupport::RunSideBySide(argc, argv); }
