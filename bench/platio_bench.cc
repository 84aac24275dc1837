// The terminal display's costs, measured on the screen demo running on a
// pseudo-terminal: the bytes one changed character costs (goal: under 32),
// and the processor time of an idle wait for a key (goal: about 0).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "e2e/pty_program.h"
#include "platform/file_system.h"

namespace {

// The screen demo on a pseudo-terminal, once it has drawn its screen and
// gone quiet; null (the benchmark skipped) when it does not start.
std::unique_ptr<zol::e2e::PtyProgram> StartDemo(benchmark::State& state) {
  zol::e2e::LaunchOptions launch;
  launch.path = zol::e2e::TestProgramPath("screen_demo");
  std::string error;
  auto demo = zol::e2e::PtyProgram::Start(launch, error);
  if (!demo || !demo->WaitForText("q quit")) {
    state.SkipWithError(("screen demo did not start: " + error).c_str());
    return nullptr;
  }
  demo->WaitQuiet(100);
  return demo;
}

void BM_OneCharacterChange(benchmark::State& state) {
  auto demo = StartDemo(state);
  if (!demo) return;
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

// Processor time of the process, in clock ticks, from /proc.
long CpuTicks(pid_t pid) {
  zol::platform::PosixFileSystem files;
  const zol::platform::Result<std::string> read =
      zol::platform::ReadWholeFile(files, "/proc/" + std::to_string(pid) + "/stat");
  const std::string text = read.Ok() ? *read : std::string();
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::stol(f);
    if (i == 15) {
      stime = std::stol(f);
      break;
    }
  }
  return utime + stime;
}

// An idle program waiting for a key: the counter idle_cpu_percent is the
// processor time it used while the benchmark slept (goal: about 0).
void BM_IdleWait(benchmark::State& state) {
  auto demo = StartDemo(state);
  if (!demo) return;
  const long before = CpuTicks(demo->Pid());
  for (auto _ : state) demo->Pump(2000);
  const long ticks = CpuTicks(demo->Pid()) - before;
  const double seconds = 2.0 * static_cast<double>(state.iterations());
  state.counters["idle_cpu_percent"] =
      100.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
  demo->Send("q");
  demo->WaitExit();
}
BENCHMARK(BM_IdleWait)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
