#include "platform/console.h"

#include <algorithm>

namespace zol::platform {

namespace {
constexpr int64_t kBusyPresentIntervalMs = 15;
}

Console::Console(TextScreen& screen, Display& display, KeyInput& keys, Clock& clock,
                 EventWaiter* waiter)
    : screen_(screen), display_(display), keys_(keys), clock_(clock), waiter_(waiter) {}

void Console::Present() {
  display_.Present(screen_);
  last_present_ms_ = clock_.MonotonicMs();
}

bool Console::KeyPressed() {
  if (clock_.MonotonicMs() - last_present_ms_ >= kBusyPresentIntervalMs) Present();
  return keys_.KeyPressed();
}

uint8_t Console::ReadKey() {
  while (!keys_.KeyPressed()) WaitForEvent(1000);
  return keys_.ReadKey();
}

void Console::Delay(int ms) {
  Present();
  clock_.SleepMs(ms);
}

void Console::WaitForEvent(int max_ms) {
  Present();
  const int pending = keys_.PendingTimeoutMs();
  if (pending >= 0) max_ms = std::min(max_ms, pending);
  if (waiter_ != nullptr) {
    waiter_->Wait(max_ms);
  } else {
    clock_.SleepMs(std::max(max_ms, 1));
  }
}

}  // namespace zol::platform
