#include "platform/console.h"

#include <algorithm>

namespace zol::platform {

namespace {
constexpr int64_t kBusyPresentIntervalMs = 15;
// A busy main loop asks for keys on every pass: the clock that paces the
// showing of the screen is read on every so many questions only.
constexpr int kQuestionsPerClockLook = 64;
}  // namespace

Console::Console(TextScreen& screen, Display& display, KeyInput& keys, Clock& clock,
                 EventWaiter* waiter)
    : screen_(screen), display_(display), keys_(keys), clock_(clock), waiter_(waiter) {}

void Console::Present() {
  display_.Present(screen_);
  last_present_ms_ = clock_.MonotonicMs();
}

void Console::CheckStop() {
  if (stop_thrown_ || stop_ == nullptr || !stop_->StopRequested()) return;
  stop_thrown_ = true;
  throw Terminated();
}

bool Console::KeyPressed() {
  CheckStop();
  if (++questions_ >= kQuestionsPerClockLook) {
    questions_ = 0;
    if (clock_.MonotonicMs() - last_present_ms_ >= kBusyPresentIntervalMs) Present();
  }
  return keys_.KeyPressed();
}

uint8_t Console::ReadKey() {
  CheckStop();
  while (!keys_.KeyPressed()) WaitForEvent(1000);
  return keys_.ReadKey();
}

void Console::Delay(int ms) {
  CheckStop();
  Present();
  clock_.SleepMs(ms);
  keys_.TimePassed();
  CheckStop();
}

void Console::WaitForEvent(int max_ms) {
  CheckStop();
  Present();
  if (max_ms < 0 || max_ms > kLongestWaitMs) max_ms = kLongestWaitMs;
  const int pending = keys_.PendingTimeoutMs();
  if (pending >= 0) max_ms = std::min(max_ms, pending);
  if (waiter_ != nullptr) {
    waiter_->Wait(max_ms);
  } else {
    clock_.SleepMs(std::max(max_ms, 1));
  }
  keys_.TimePassed();
  CheckStop();
}

}  // namespace zol::platform
