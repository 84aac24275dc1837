// Feeds the simulated TNC arbitrary host bytes at arbitrary times. Input:
// one byte of options (bit 0: factory-fresh, bits 1-3: speedup), then pairs
// of (wait in 4 ms steps, byte from the host); byte 0xFF with wait 0xFF is a
// power cycle. Checks that the model never schedules an event in the past,
// which would make tncsim's poll loop spin.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/tncsim/tnc_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zol::tncsim;
  if (size < 1) return 0;
  TncOptions options;
  options.abaud = (data[0] & 1) != 0;
  options.speedup = 1 + ((data[0] >> 1) & 7) * 10;
  options.traffic = ParseTrafficScript(
      "[RTTY] CQ\n[CW 20] CQ DE\n[AMTOR] BK +?\n[ASCII] hi\n[MON] A>B: x\n[PACKET] hello\n");
  TncModel model(options);
  int64_t now = 0;
  model.HostOpened(now);
  for (size_t i = 1; i + 1 < size; i += 2) {
    if (data[i] == 0xFF && data[i + 1] == 0xFF) {
      model.PowerCycle(now);
      continue;
    }
    const int64_t end = now + int64_t{data[i]} * 4;
    for (int64_t next = model.NextEventMs(); next <= end; next = model.NextEventMs()) {
      if (next <= now) std::abort();
      now = next;
      model.Tick(now);
    }
    now = end;
    model.Receive(std::string(1, static_cast<char>(data[i + 1])), now);
    model.Tick(now);
    if (model.NextEventMs() <= now) std::abort();
    model.TakeOutput();
    model.TakeNotes();
  }
  return 0;
}
