// What the terminal display writes for small changes: the screen demo runs on
// a pseudo-terminal and flips one character (key b); the counter
// bytes_per_change is what reached the terminal for it (goal: under 32).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "e2e/pty_program.h"

namespace {

void BM_OneCharacterChange(benchmark::State& state) {
  zol::e2e::ProgramSpec spec;
  spec.path = zol::e2e::TestProgramPath("screen_demo");
  std::string error;
  auto demo = zol::e2e::PtyProgram::Start(spec, error);
  if (!demo || !demo->WaitForText("q quit")) {
    state.SkipWithError(("screen demo did not start: " + error).c_str());
    return;
  }
  demo->WaitQuiet(100);
  size_t bytes = 0, max_bytes = 0;
  int64_t changes = 0;
  for (auto _ : state) {
    const char32_t before = demo->Cell(40, 12).glyph;
    const size_t start = demo->BytesReceived();
    demo->Send("b");
    if (!demo->WaitUntil([&] { return demo->Cell(40, 12).glyph != before; })) {
      state.SkipWithError("the change never showed");
      return;
    }
    demo->WaitQuiet(20);  // the whole update, cursor moves included
    const size_t n = demo->BytesReceived() - start;
    bytes += n;
    max_bytes = std::max(max_bytes, n);
    ++changes;
  }
  state.counters["bytes_per_change"] = static_cast<double>(bytes) / static_cast<double>(changes);
  state.counters["max_bytes_per_change"] = static_cast<double>(max_bytes);
  demo->Send("q");
  demo->WaitExit();
}
BENCHMARK(BM_OneCharacterChange)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
