// links: tavril_runtime
// Terminal output of the cell console next to a naive full repaint (every
// cell with its own colour sequence, every frame): time per frame and bytes
// per frame, for a frame where every cell changed and for a one-cell change.
// After the timings it prints both ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "side_by_side.h"
#include "runtime/platform/codepage.h"
#include "runtime/platform/terminal_output.h"

namespace {

namespace P = System::Platform;

constexpr std::uint16_t kColumns = 80, kRows = 25;

// A screen like a text-mode program's: runs of text in a few colours,
// frame characters, blanks.
std::vector<P::Cell> Screen(unsigned seed) {
  static const unsigned char kAttrs[] = {0x1E, 0x1F, 0x70, 0x07, 0x4F, 0x30};
  std::vector<P::Cell> cells(kColumns * kRows);
  for (int i = 0; i < kColumns * kRows; ++i) {
    const unsigned char attr = kAttrs[(i / 13 + seed) % sizeof kAttrs];
    const unsigned char ch = (i + seed) % 7 == 0 ? 0xCD : static_cast<unsigned char>('a' + (i * 7 + seed) % 26);
    cells[i] = P::MakeCell(ch, attr);
  }
  return cells;
}

// The naive repaint: every row placed, every cell with its colours.
void NaiveRepaint(const std::vector<P::Cell>& cells, std::string* out) {
  char utf8[4];
  for (int r = 0; r < kRows; ++r) {
    *out += "\x1b[" + std::to_string(r + 1) + ";1H";
    for (int c = 0; c < kColumns; ++c) {
      const P::Cell cell = cells[r * kColumns + c];
      P::ScreenRenderer::AppendAttribute(P::CellAttribute(cell), P::ColorRendering::Palette16, out);
      out->append(utf8, P::EncodeUtf8(P::Cp437GlyphToUnicode(P::CellChar(cell)), utf8));
    }
  }
  *out += "\x1b[1;1H";
}

const std::vector<P::Cell>& Frame(int n) {
  static const std::vector<P::Cell> frames[2] = {Screen(0), Screen(3)};
  return frames[n & 1];
}

std::size_t bytesOurs[2], bytesTheirs[2];  // [0] every cell changed, [1] one cell

void FullRedraw_ours(benchmark::State& state) {
  P::ScreenRenderer renderer;
  std::string out;
  renderer.Render(Frame(1).data(), kColumns, kRows, 0, kRows - 1, 0, 0, P::CursorShape{}, &out);
  int n = 0;
  for (auto _ : state) {
    out.clear();
    renderer.Render(Frame(n++).data(), kColumns, kRows, 0, kRows - 1, 0, 0, P::CursorShape{}, &out);
    benchmark::DoNotOptimize(out.data());
  }
  bytesOurs[0] = out.size();
  state.counters["bytes/frame"] = static_cast<double>(out.size());
}

void FullRedraw_theirs(benchmark::State& state) {
  std::string out;
  int n = 0;
  for (auto _ : state) {
    out.clear();
    NaiveRepaint(Frame(n++), &out);
    benchmark::DoNotOptimize(out.data());
  }
  bytesTheirs[0] = out.size();
  state.counters["bytes/frame"] = static_cast<double>(out.size());
}

void OneCell_ours(benchmark::State& state) {
  P::ScreenRenderer renderer;
  std::vector<P::Cell> cells = Frame(0);
  std::string out;
  renderer.Render(cells.data(), kColumns, kRows, 0, kRows - 1, 0, 0, P::CursorShape{}, &out);
  int n = 0;
  for (auto _ : state) {
    out.clear();
    const int at = (n++ * 37) % (kColumns * kRows);
    cells[at] = P::MakeCell(static_cast<unsigned char>('A' + n % 26), 0x4F);
    const auto row = static_cast<std::uint16_t>(at / kColumns);
    renderer.Render(cells.data(), kColumns, kRows, row, row, 0, 0, P::CursorShape{}, &out);
    benchmark::DoNotOptimize(out.data());
  }
  bytesOurs[1] = out.size();
  state.counters["bytes/frame"] = static_cast<double>(out.size());
}

void OneCell_theirs(benchmark::State& state) {
  std::vector<P::Cell> cells = Frame(0);
  std::string out;
  int n = 0;
  for (auto _ : state) {
    out.clear();
    const int at = (n++ * 37) % (kColumns * kRows);
    cells[at] = P::MakeCell(static_cast<unsigned char>('A' + n % 26), 0x4F);
    NaiveRepaint(cells, &out);
    benchmark::DoNotOptimize(out.data());
  }
  bytesTheirs[1] = out.size();
  state.counters["bytes/frame"] = static_cast<double>(out.size());
}

BENCHMARK(FullRedraw_ours)->Name("FullRedraw/ours");
BENCHMARK(FullRedraw_theirs)->Name("FullRedraw/theirs");
BENCHMARK(OneCell_ours)->Name("OneCellChange/ours");
BENCHMARK(OneCell_theirs)->Name("OneCellChange/theirs");

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::RunSideBySide(argc, argv);
  std::printf("\nBytes per frame (naive full repaint / ours; above 1 means ours writes less):\n");
  const char* names[2] = {"FullRedraw", "OneCellChange"};
  for (int i = 0; i < 2; ++i) {
    if (bytesOurs[i]) {
      std::printf("  %-48s %zu / %zu = %.1fx\n", names[i], bytesTheirs[i], bytesOurs[i],
                  static_cast<double>(bytesTheirs[i]) / static_cast<double>(bytesOurs[i]));
    }
  }
  return 0;
}
