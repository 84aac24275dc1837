// The console: the text screen, the keyboard and the waits, as the terminal,
// its tools and ZOLINIT use them. It keeps the real terminal up to date with
// the screen model: before a wait and while the program is busy, at most once
// a frame (kFrameIntervalMs) while text flows, and at once after a key has
// been taken, so that what a key does shows without waiting for the frame.
//
// Built once at start-up from the injected services; tests build it over a
// display that shows nothing, a scripted keyboard and a fake clock.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/key_input.h"
#include "platform/screen.h"
#include "platform/stop_source.h"

namespace zol::platform {

// The longest any wait sleeps before the program looks again, whatever it
// asked for. Every wake-up (a received byte, a key, a signal) is meant to end
// the wait at once; should one ever be lost, it costs at most this long
// instead of the minute until the clock's next change.
inline constexpr int kLongestWaitMs = 1000;

// Blocks until something may have happened: a key, a received byte, or the
// time-out. The program's waiter polls the keyboard and serial descriptors.
class EventWaiter {
 public:
  virtual ~EventWaiter() = default;
  virtual void Wait(int max_ms) = 0;
};

class Console {
 public:
  // `waiter` may be null: waits then sleep on the clock (fake clocks run
  // their scheduled events as they advance).
  Console(TextScreen& screen, Display& display, KeyInput& keys, Clock& clock,
          EventWaiter* waiter = nullptr);

  TextScreen& Screen() { return screen_; }
  Clock& GetClock() { return clock_; }

  // A terminal shows no more frames than this, and each frame of a flood
  // redraws the scrolled receive window: while the screen changes faster,
  // it is shown at most once in this many milliseconds.
  static constexpr int64_t kFrameIntervalMs = 16;

  // True when a key byte waits. Shows the screen when a frame is due.
  bool KeyPressed();
  // The next key byte, waiting for one as long as it takes.
  uint8_t ReadKey();
  // Shows the screen, then waits `ms` milliseconds.
  void Delay(int ms);
  // Shows the screen, then waits at most `max_ms` (never more than
  // kLongestWaitMs; a negative time means that long) for a key or received
  // byte. Within a frame of the last showing the screen is shown once the
  // frame is due instead: the wait then ends by that time.
  void WaitForEvent(int max_ms);
  // Shows the screen now.
  void Present();

  // From now on KeyPressed, ReadKey, Delay and WaitForEvent throw Terminated,
  // once, when `stop` says the program must end. Null: never.
  void SetStopSource(const StopSource* stop) { stop_ = stop; }
  // Work that must go on wherever the program waits, the main loop's waits
  // and every tool's key wait alike (the watch over the serial line): run
  // at the start of each WaitForEvent, so at least once a second while a
  // key is awaited. It must not wait, nor draw on the screen (a tool may own
  // it). Empty: none.
  void SetBeforeEachWait(std::function<void()> work) { before_each_wait_ = std::move(work); }

 private:
  TextScreen& screen_;
  Display& display_;
  KeyInput& keys_;
  Clock& clock_;
  EventWaiter* waiter_;
  const StopSource* stop_ = nullptr;
  std::function<void()> before_each_wait_;
  bool stop_thrown_ = false;
  bool presented_ = false;  // the screen has been shown at least once
  int64_t last_present_ms_ = 0;
  bool key_taken_ = false;      // a key has been taken since the screen was last shown
  uint64_t shown_changes_ = 0;  // the screen's Changes() when it was last shown

  void CheckStop();
  // Milliseconds until the screen is to be shown (0: now).
  int64_t FrameDueInMs() const;
  // The screen has changed since it was last shown.
  bool Unshown() const { return !presented_ || screen_.Changes() != shown_changes_; }
};

}  // namespace zol::platform
