// What a terminal (or anything writing to it) sends, split into reads at
// fuzzed times: the decoder must never crash, never leave a 0 without its
// scan code, and never keep anything after its time-out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zol::platform::KeyDecoder decoder;
  int64_t now = 0;
  std::string keys;
  size_t i = 0;
  while (i < size) {
    // Each read: one byte of length (1-16), one byte of delay, then the bytes.
    const size_t len = 1 + (data[i] & 15);
    const int64_t delay = i + 1 < size ? data[i + 1] : 0;
    i += 2;
    now += delay;
    const size_t n = i < size ? std::min(len, size - i) : 0;
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + i), n), now);
    i += n;
    if (decoder.PendingTimeoutMs(now) > zol::platform::KeyDecoder::kEscDelayMs) std::abort();
    keys += decoder.TakeAll();
  }
  decoder.Tick(now + zol::platform::KeyDecoder::kEscDelayMs);
  keys += decoder.TakeAll();
  if (decoder.PendingTimeoutMs(now + 1000) != -1) std::abort();
  for (size_t k = 0; k < keys.size(); ++k) {
    if (keys[k] != 0) continue;
    if (k + 1 >= keys.size() || keys[k + 1] == 0) std::abort();  // a 0 always has its scan code
    ++k;
  }
  return 0;
}
