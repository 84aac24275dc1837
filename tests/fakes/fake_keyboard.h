// A scripted keyboard for tests: key bytes queued now or at a fake time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "platform/key_input.h"

namespace zol::testing {

class FakeKeyboard final : public platform::KeyInput {
 public:
  bool KeyPressed() override {
    if (on_ask) on_ask();
    return !keys_.empty();
  }
  uint8_t ReadKey() override {
    if (on_ask) on_ask();
    const uint8_t k = keys_.front();
    keys_.pop_front();
    return k;
  }

  // Ordinary key bytes, as typed.
  void Type(std::string_view text) {
    for (char c : text) keys_.push_back(static_cast<uint8_t>(c));
  }
  void Key(uint8_t byte) { keys_.push_back(byte); }
  // An extended key: 0 and the scan code.
  void Extended(uint8_t scan) {
    keys_.push_back(0);
    keys_.push_back(scan);
  }
  size_t Pending() const { return keys_.size(); }

  // Called each time the program asks for a key (whether one is pressed, or
  // for the next one), before it is answered: a test can look at the screen
  // as it was when the program asked.
  std::function<void()> on_ask;

 private:
  std::deque<uint8_t> keys_;
};

}  // namespace zol::testing
