#include "platform/console.h"

#include <algorithm>

namespace zol::platform {

Console::Console(TextScreen& screen, Display& display, KeyInput& keys, Clock& clock,
                 EventWaiter* waiter)
    : screen_(screen), display_(display), keys_(keys), clock_(clock), waiter_(waiter) {}

void Console::Present() {
  display_.Present(screen_);
  last_present_ms_ = clock_.MonotonicMs();
  presented_ = true;
  key_taken_ = false;
  shown_changes_ = screen_.Changes();
}

int64_t Console::FrameDueInMs() const {
  if (!presented_ || key_taken_) return 0;
  return std::max<int64_t>(0, last_present_ms_ + kFrameIntervalMs - clock_.MonotonicMs());
}

void Console::CheckStop() {
  if (stop_thrown_ || stop_ == nullptr || !stop_->StopRequested()) return;
  stop_thrown_ = true;
  throw Terminated();
}

bool Console::KeyPressed() {
  CheckStop();
  if (Unshown() && FrameDueInMs() == 0) Present();
  return keys_.KeyPressed();
}

uint8_t Console::ReadKey() {
  CheckStop();
  while (!keys_.KeyPressed()) WaitForEvent(1000);
  key_taken_ = true;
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
  if (before_each_wait_) before_each_wait_();
  if (max_ms < 0 || max_ms > kLongestWaitMs) max_ms = kLongestWaitMs;
  // The screen changed within the last frame (a flood that the main loop
  // keeps up with waits between reads): it is shown once the frame is due,
  // so the wait ends then.
  const int64_t due = Unshown() ? FrameDueInMs() : 0;
  if (due == 0) {
    Present();  // also when nothing changed: a resize or Ctrl-L repaints here
  } else if (max_ms > due) {
    max_ms = static_cast<int>(due);
  }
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
