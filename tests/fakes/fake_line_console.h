// A LineConsole for tests: what is written is kept as one text (a clear
// screen shows as kClearMark), keys are queued now or typed from a fake clock
// event, and Wait moves the fake clock on, running the events it passes (a
// key pressed at 1200 ms, a byte received at 50 ms).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "fakes/fake_clock.h"
#include "platform/line_console.h"

namespace zol::testing {

class FakeLineConsole final : public platform::LineConsole {
 public:
  static constexpr std::string_view kClearMark = "<clear>";

  explicit FakeLineConsole(FakeClock& clock) : clock_(clock) {}

  void Write(std::string_view text) override { output.append(text); }
  void ClearScreen() override { output.append(kClearMark); }
  bool KeyPressed() override { return !keys_.empty(); }
  uint8_t ReadKey() override {
    const uint8_t k = keys_.front();
    keys_.pop_front();
    return k;
  }
  void Wait(int max_ms) override {
    ++waits;
    clock_.Advance(max_ms > 0 ? max_ms : 1);
  }
  bool StopRequested() const override { return stop; }
  bool InputEnded() const override { return input_ended && keys_.empty(); }

  // Ordinary key bytes, as typed.
  void Type(std::string_view text) {
    for (char c : text) keys_.push_back(static_cast<uint8_t>(c));
  }
  // An extended key: 0 and the scan code.
  void Extended(uint8_t scan) {
    keys_.push_back(0);
    keys_.push_back(scan);
  }
  size_t PendingKeys() const { return keys_.size(); }
  // Everything written so far, and then forgets it.
  std::string TakeOutput() { return std::exchange(output, {}); }

  std::string output;
  bool stop = false;
  bool input_ended = false;
  int waits = 0;

 private:
  FakeClock& clock_;
  std::deque<uint8_t> keys_;
};

}  // namespace zol::testing
