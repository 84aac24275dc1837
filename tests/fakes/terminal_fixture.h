// A terminal over fakes for the terminal's unit tests: a fake clock, a
// scripted keyboard, a fake serial port that can play the TNC's echo, and the
// screen model. The region colours are all different, so that a test can
// tell from an attribute byte which region's colours a cell carries.
// Tests only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_keyboard.h"
#include "fakes/fake_serial_port.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/screen.h"
#include "terminal/core/zol.h"

namespace zol::terminal {

// A TNC in converse mode for the transmit side's tests: it echoes the text it
// gets (CR included), takes Ctrl-C and the letter after it as an immediate
// command (answering "X" with its prompt and "R" with a CW speed report when
// one is set), answers command lines with its prompt while in command mode,
// and logs when each byte came.
class ConverseTnc {
 public:
  struct SentByte {
    int64_t at_ms;
    uint8_t byte;
  };
  ConverseTnc(testing::FakeSerialPort& port, testing::FakeClock& clock)
      : port_(port), clock_(clock) {
    port_.responder = [this](uint8_t b) { OnByte(b); };
  }
  ~ConverseTnc() { port_.responder = nullptr; }

  bool echo = true;
  int echo_delay_ms = 0;
  std::string cw_report;  // for example "-CW 18-"

  // Every byte, as text.
  std::string Sent() const {
    std::string s;
    for (const auto& e : log_) s.push_back(static_cast<char>(e.byte));
    return s;
  }
  // The converse text only: without Ctrl-C and its letter, and without command lines.
  std::string Text() const { return text_; }
  // When the n-th (0-based) byte b was sent; -1 when never.
  int64_t TimeOf(uint8_t b, int n = 0) const {
    for (const auto& e : log_) {
      if (e.byte == b && n-- == 0) return e.at_ms;
    }
    return -1;
  }
  // When the n-th converse byte was sent.
  int64_t TextTime(size_t n) const { return n < text_ms_.size() ? text_ms_[n] : -1; }
  void Clear() {
    log_.clear();
    text_.clear();
    text_ms_.clear();
  }

 private:
  void OnByte(uint8_t b) {
    const int64_t now = clock_.MonotonicMs();
    log_.push_back({now, b});
    if (after_ctrl_c_) {
      after_ctrl_c_ = false;
      if (b == 'X') {
        command_mode_ = true;
        port_.Receive("\r\ncmd:");
      } else if (b == 'R' && !cw_report.empty()) {
        port_.Receive(cw_report);
      }
      return;
    }
    if (b == 0x03) {
      after_ctrl_c_ = true;
      return;
    }
    if (command_mode_) {
      line_.push_back(static_cast<char>(b));
      if (b == '\r') {
        port_.Receive("\r\ncmd:");
        if (line_ == "AM\r") command_mode_ = false;  // AMTOR converse again
        line_.clear();
      }
      return;
    }
    text_.push_back(static_cast<char>(b));
    text_ms_.push_back(now);
    if (!echo) return;
    if (echo_delay_ms <= 0) {
      port_.ring.Store(b);
    } else {
      clock_.After(echo_delay_ms, [this, b] { port_.ring.Store(b); });
    }
  }

  testing::FakeSerialPort& port_;
  testing::FakeClock& clock_;
  std::vector<SentByte> log_;
  std::string text_;
  std::vector<int64_t> text_ms_;
  std::string line_;
  bool after_ctrl_c_ = false;
  bool command_mode_ = false;
};

// Counts the bells the console presents, as the terminal display would ring them.
class BellCountingDisplay final : public platform::Display {
 public:
  void Present(platform::TextScreen& screen) override { bells += screen.TakeBells(); }
  int bells = 0;
};

class TerminalFixture : public ::testing::Test {
 protected:
  TerminalFixture() {
    using config::ScreenRegion;
    z.cfg.Of(ScreenRegion::Xmt) = {1, 14};
    z.cfg.Of(ScreenRegion::Rcv) = {0, 7};
    z.cfg.Of(ScreenRegion::Status) = {7, 0};
    z.cfg.Of(ScreenRegion::Prompt) = {4, 15};
    z.cfg.Of(ScreenRegion::Aux) = {2, 15};
    z.cfg.Of(ScreenRegion::Help) = {3, 0};
    for (int r = 0; r < config::kRegionCount; ++r) {
      const auto& c = z.cfg.Colours[r];
      z.derived.RegionAttr[r] = static_cast<uint8_t>(c.Background * 16 + c.Foreground);
    }
    z.derived.XmtStartCell = (z.cfg.XmtStartLine - 1) * 80 - 1;
    z.scrollback.Create();
  }

  uint8_t Attr(config::ScreenRegion r) const { return z.derived.Attr(r); }
  uint8_t CharAt(int col, int row) const { return screen.CharAt(platform::CellIndex(col, row)); }
  uint8_t AttrAt(int col, int row) const { return screen.AttrAt(platform::CellIndex(col, row)); }
  std::string RowText(int row, int from_col, int count) const {
    return screen.RowText(row).substr(from_col - 1, count);
  }
  // Bells rung so far, whether presented yet or not.
  int Bells() {
    display.bells += screen.TakeBells();
    return display.bells;
  }
  // The fake TNC echoes every byte sent to it at once.
  void EchoEverything() {
    serial.responder = [this](uint8_t b) { serial.ring.Store(b); };
  }

  testing::FakeClock clock;
  testing::FakeKeyboard keys;
  testing::FakeSerialPort serial;
  platform::TextScreen screen;
  BellCountingDisplay display;
  platform::Console console{screen, display, keys, clock};
  Zol z{console, serial};
};

}  // namespace zol::terminal
