// links: tavril_classes tavril_sysutils tavril_runtime
// The specified linear schemes next to what a C++ programmer would use:
// a dynamic-method call (table scan per class up the chain) next to a C++
// virtual call, and FindProperty (name compares over the property tables)
// next to a std::unordered_map look-up. After the timings it prints the
// ratios.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "classes/type_information.h"
#include "runtime/class_model.h"
#include "runtime/dynamic_methods.h"
#include "runtime/type_info_builders.h"
#include "side_by_side.h"

namespace Bench {

class TLevel0 : public System::TObject {
  TAVRIL_CLASS(TLevel0, System::TObject)
 public:
  std::int32_t f[24] = {};
  template <int K>
  std::int32_t Dyn(std::int32_t x) {
    return x + K;
  }
  virtual std::int32_t Virt(std::int32_t x) { return x + 5; }
};
class TLevel1 : public TLevel0 {
  TAVRIL_CLASS(TLevel1, TLevel0)
};
class TLevel2 : public TLevel1 {
  TAVRIL_CLASS(TLevel2, TLevel1)
};
class TLevel3 : public TLevel2 {
  TAVRIL_CLASS(TLevel3, TLevel2)
 public:
  std::int32_t Virt(std::int32_t x) override { return x + 6; }
};

}  // namespace Bench

using Bench::TLevel0;
using System::Property;

#define BENCH_PROP(n) \
  Property("Property" #n, System::TypeInfoOf<std::int32_t>, System::FieldAccess<&TLevel0::f>())

// Nine dynamic methods -1 .. -9 in the root, two in every descendant.
TAVRIL_DESCRIBE_CLASS(
    Bench::TLevel0, "Bench",
    System::Dynamics(System::Dynamic<&TLevel0::Dyn<1>>(-1), System::Dynamic<&TLevel0::Dyn<2>>(-2),
                     System::Dynamic<&TLevel0::Dyn<3>>(-3), System::Dynamic<&TLevel0::Dyn<4>>(-4),
                     System::Dynamic<&TLevel0::Dyn<5>>(-5), System::Dynamic<&TLevel0::Dyn<6>>(-6),
                     System::Dynamic<&TLevel0::Dyn<7>>(-7), System::Dynamic<&TLevel0::Dyn<8>>(-8),
                     System::Dynamic<&TLevel0::Dyn<9>>(-9)),
    System::Properties(BENCH_PROP(00), BENCH_PROP(01), BENCH_PROP(02), BENCH_PROP(03), BENCH_PROP(04),
                       BENCH_PROP(05), BENCH_PROP(06), BENCH_PROP(07), BENCH_PROP(08), BENCH_PROP(09),
                       BENCH_PROP(10), BENCH_PROP(11), BENCH_PROP(12), BENCH_PROP(13), BENCH_PROP(14),
                       BENCH_PROP(15), BENCH_PROP(16), BENCH_PROP(17), BENCH_PROP(18), BENCH_PROP(19)));
TAVRIL_DESCRIBE_CLASS(Bench::TLevel1, "Bench",
                      System::Dynamics(System::Dynamic<&TLevel0::Dyn<11>>(-11), System::Dynamic<&TLevel0::Dyn<12>>(-12)));
TAVRIL_DESCRIBE_CLASS(Bench::TLevel2, "Bench",
                      System::Dynamics(System::Dynamic<&TLevel0::Dyn<21>>(-21), System::Dynamic<&TLevel0::Dyn<22>>(-22)));
TAVRIL_DESCRIBE_CLASS(Bench::TLevel3, "Bench",
                      System::Dynamics(System::Dynamic<&TLevel0::Dyn<31>>(-31), System::Dynamic<&TLevel0::Dyn<32>>(-32)));

namespace {

std::int32_t sink = 0;

// index -31: the instance's own class; -9: the last entry of the root's
// table, three classes up.
void DynamicCall_ours(benchmark::State& state) {
  TLevel0* object = System::Create<Bench::TLevel3>();
  const std::int32_t index = static_cast<std::int32_t>(state.range(0));
  std::int32_t x = 0;
  for (auto _ : state) {
    x = System::CallDynamic<std::int32_t(std::int32_t)>(index, object, x);
    benchmark::DoNotOptimize(x);
  }
  sink += x;
  object->Free();
}
void DynamicCall_theirs(benchmark::State& state) {
  TLevel0* object = System::Create<Bench::TLevel3>();
  TLevel0* volatile through = object;
  std::int32_t x = 0;
  for (auto _ : state) {
    x = through->Virt(x);
    benchmark::DoNotOptimize(x);
  }
  sink += x;
  object->Free();
}

// The property name asked for: the first or the last of twenty, asked
// through the derived class (whose own table is empty).
const char* PropertyName(std::int64_t which) { return which == 0 ? "property00" : "property19"; }

void FindProperty_ours(benchmark::State& state) {
  System::ShortString<255> name(PropertyName(state.range(0)));
  System::PTypeInfo info = Bench::TLevel3::ClassRecord.typeInfo;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Classes::FindProperty(info, name.Raw()));
  }
}
void FindProperty_theirs(benchmark::State& state) {
  // What a C++ programmer would keep: a map from lower-cased name to record.
  std::unordered_map<std::string, int> map;
  for (int i = 0; i < 20; ++i) map[std::string("property") + (i < 10 ? "0" : "") + std::to_string(i)] = i;
  std::string name = PropertyName(state.range(0));
  for (auto _ : state) {
    std::string key = name;
    for (char& c : key) c = static_cast<char>(c | 0x20);
    benchmark::DoNotOptimize(map.find(key));
  }
}

BENCHMARK(DynamicCall_ours)->Name("DynamicCall/ours")->Arg(-31)->Arg(-9);
BENCHMARK(DynamicCall_theirs)->Name("DynamicCall/theirs")->Arg(-31)->Arg(-9);
BENCHMARK(FindProperty_ours)->Name("FindProperty/ours")->Arg(0)->Arg(19);
BENCHMARK(FindProperty_theirs)->Name("FindProperty/theirs")->Arg(0)->Arg(19);

}  // namespace

int main(int argc, char** argv) { return BenchSupport::RunSideBySide(argc, argv); }
