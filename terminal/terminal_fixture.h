// A terminal over fakes for the terminal's unit tests: a fake clock, a
// scripted keyboard, a fake serial port that can play the TNC's echo, and the
// screen model. The region colours are all different, so that a test can
// tell from an attribute byte which region's colours a cell carries.
// Tests only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fakes/fake_clock.h"
#include "fakes/fake_keyboard.h"
#include "fakes/fake_serial_port.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/screen.h"
#include "terminal/zol.h"

namespace zol::terminal {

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
