// A TNC played over a FakeSerialPort, for tests of everything that talks to
// the TNC. It logs every byte sent with the fake time it was sent at, and
// answers as far as the tests need: its prompt after each command line (CR)
// and after Ctrl-C "X", a CW speed report after Ctrl-C "R" when one is set,
// and optionally the echo of converse text. Replies arrive at once or a set
// time later on the fake clock. Everything else is left to the test (it can
// still put bytes into the port's ring itself).
//
// It starts at its command prompt, where every CR ends a command line; a
// test of the transmit side starts it in converse mode (`converse`), where
// text, CR included, goes on the air and comes back as the echo, Ctrl-C "X"
// leaves for the prompt and the command line "AM" (AMTOR standby) comes back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_serial_port.h"

namespace zol::testing {

class FakeTnc {
 public:
  struct SentByte {
    int64_t at_ms;
    uint8_t byte;
  };

  // Installs itself as the port's responder; both must outlive it.
  FakeTnc(FakeSerialPort& port, FakeClock& clock) : port_(port), clock_(clock) {
    port_.responder = [this](uint8_t b) { OnByte(b); };
  }
  ~FakeTnc() { port_.responder = nullptr; }
  FakeTnc(const FakeTnc&) = delete;
  FakeTnc& operator=(const FakeTnc&) = delete;

  // What the TNC answers.
  bool answer_prompts = true;
  std::string prompt = "\r\ncmd:";
  // Sent after Ctrl-C "R" when not empty, for example "-CW 18-".
  std::string cw_report;
  // In converse mode (see above) rather than at the command prompt.
  bool converse = false;
  // Echo text: in converse mode every text byte, at the prompt every byte
  // that is not Ctrl-C, the byte after it, or CR.
  bool echo = false;
  // Prompts and reports arrive this many fake milliseconds after the byte
  // that caused them; echoes in converse mode `echo_delay_ms` after it.
  int reply_delay_ms = 0;
  int echo_delay_ms = 0;

  // A byte that follows Ctrl-C within this time is an immediate command;
  // after the command-mode pause it is ordinary text (a command line).
  static constexpr int kImmediateWindowMs = 100;

  const std::vector<SentByte>& Log() const { return log_; }
  // Every byte sent, as text.
  std::string Sent() const {
    std::string s;
    for (const SentByte& b : log_) s.push_back(static_cast<char>(b.byte));
    return s;
  }
  // When the n-th (0-based) occurrence of byte was sent; -1 when never.
  int64_t TimeOf(uint8_t byte, int n = 0) const {
    for (const SentByte& b : log_) {
      if (b.byte == byte && n-- == 0) return b.at_ms;
    }
    return -1;
  }
  // The converse text only, and when its n-th (0-based) byte was sent (-1
  // when never).
  const std::string& Text() const { return text_; }
  int64_t TextTime(size_t n) const { return n < text_ms_.size() ? text_ms_[n] : -1; }
  void ClearLog() {
    log_.clear();
    text_.clear();
    text_ms_.clear();
  }

 private:
  void Reply(std::string_view text) {
    if (text.empty()) return;
    if (reply_delay_ms <= 0) {
      port_.Receive(text);
      return;
    }
    clock_.After(reply_delay_ms, [this, copy = std::string(text)] { port_.Receive(copy); });
  }

  void OnByte(uint8_t b) {
    const int64_t now = clock_.MonotonicMs();
    log_.push_back({now, b});
    const bool immediate = after_ctrl_c_ && now - ctrl_c_at_ < kImmediateWindowMs;
    after_ctrl_c_ = false;
    if (b == 0x03) {
      after_ctrl_c_ = true;
      ctrl_c_at_ = now;
      return;
    }
    if (immediate) {
      if (b == 'X') {
        converse = false;
        line_.clear();
        if (answer_prompts) Reply(prompt);
      }
      if (b == 'R') Reply(cw_report);
      return;
    }
    if (converse) {
      text_.push_back(static_cast<char>(b));
      text_ms_.push_back(now);
      if (echo) Echo(b);
      return;
    }
    if (b == '\r') {
      if (line_ == "AM") converse = true;
      line_.clear();
      if (answer_prompts) Reply(prompt);
      return;
    }
    line_.push_back(static_cast<char>(b));
    if (echo) Reply(std::string(1, static_cast<char>(b)));
  }

  void Echo(uint8_t b) {
    if (echo_delay_ms <= 0) {
      port_.ring.Store(b);
    } else {
      clock_.After(echo_delay_ms, [this, b] { port_.ring.Store(b); });
    }
  }

  FakeSerialPort& port_;
  FakeClock& clock_;
  std::vector<SentByte> log_;
  std::string text_;
  std::vector<int64_t> text_ms_;
  std::string line_;  // the command line so far, at the prompt
  bool after_ctrl_c_ = false;
  int64_t ctrl_c_at_ = 0;
};

}  // namespace zol::testing
