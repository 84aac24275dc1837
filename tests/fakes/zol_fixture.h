// ZolHarness: the one Zol over fakes (a fake clock, a scripted keyboard, a
// console over a display that shows nothing, a scripted serial port, files
// in memory (`memory`) behind a file system that fails when a test arms a
// fault (`files`), with the kit's work areas (`db`) on it) for the tests of
// the terminal's parts. Use it as a base of a test fixture:
//
//   class MyTest : public ::testing::Test, protected testing::ZolHarness {};
//
// The port starts open, the scroll-back empty and the receive cursor at the
// top of the receive window; the terminal state is as Zol makes it (zeroed)
// until a test calls AsAfterStartUp(). UseDistinctColours() gives every
// region colours of its own, so that an attribute byte tells which region's
// colours a cell carries. The display counts the bells it would ring and
// records what one row showed each time the console presented the screen,
// so a test can see texts that are shown only for a while (a notice, a
// prompt) and put back afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/station_config.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_keyboard.h"
#include "fakes/fake_serial_port.h"
#include "fakes/faulty_file_system.h"
#include "fakes/memory_file_system.h"
#include "fakes/throwing_halt.h"
#include "platform/console.h"
#include "platform/dbase/workspace.h"
#include "platform/display.h"
#include "platform/screen.h"
#include "terminal/core/zol.h"

namespace zol::testing {

class RowWatchDisplay final : public platform::Display {
 public:
  void Present(platform::TextScreen& screen) override {
    bells += screen.TakeBells();
    ++presents;
    if (watch_row < 1) return;
    std::string text = screen.RowText(watch_row);
    if (shown.empty() || shown.back() != text) shown.push_back(std::move(text));
  }
  // True when some presented frame had `text` in the watched row.
  bool Showed(const std::string& text) const {
    for (const std::string& row : shown) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }

  int watch_row = 0;               // the row to record; 0 records nothing
  std::vector<std::string> shown;  // its distinct texts, in the order shown
  int presents = 0;
  int bells = 0;  // bells presented so far
};

struct ZolHarness {
  // The fake clock starts at `clock_start` (FakeClock's own start unless given).
  explicit ZolHarness(const platform::DateTime& clock_start = FakeClock().Now())
      : clock(clock_start) {
    serial.is_open = true;
    z.ts.ReceiveCursor = {1, z.cfg.RcvStartLine};
    z.message_file = z.cfg.InitialMsgFile;
    z.scrollback.Create();
  }

  // Every region in colours of its own (and the derived attributes with them).
  void UseDistinctColours() {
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
  }

  // The terminal state as the start-up leaves it with the default
  // configuration (without any I/O): PACKET on VHF, duplex.
  void AsAfterStartUp() {
    z.ts.TxKeyed = z.ts.Paused = z.ts.ExitRequested = z.ts.Invert = false;
    z.ts.CaptureOn = z.ts.AutoTR = z.ts.StopWait = false;
    z.ts.PacketCall.clear();
    z.ts.Mode = terminal::OperatingMode::Packet;
    z.ts.Tr = terminal::TrState::Duplex;
    z.ts.Port = terminal::PacketPort::Vhf;
    z.ts.Amtor = terminal::AmtorState::Standby;
    z.ts.SpeedIndex = 0;
    z.ts.ShiftIndex = 0;
    z.ts.CwXmtSpeedText = std::to_string(z.cfg.CwXmtWpm);
    z.ts.LastShownTime = "     ";
    z.message_file = z.cfg.InitialMsgFile;
  }

  // The cells of a row from column col, as text.
  std::string RowFrom(int row, int col, size_t length) const {
    return screen.RowText(row).substr(static_cast<size_t>(col - 1), length);
  }
  uint8_t Attr(config::ScreenRegion r) const { return z.derived.Attr(r); }
  uint8_t CharAt(int col, int row) const { return screen.CharAt(platform::CellIndex(col, row)); }
  uint8_t AttrAt(int col, int row) const { return screen.AttrAt(platform::CellIndex(col, row)); }
  // Bells rung so far, whether presented yet or not.
  int Bells() {
    display.bells += screen.TakeBells();
    return display.bells;
  }
  // The port echoes every byte sent to it at once (a TNC for the tests that
  // need no more).
  void EchoEverything() {
    serial.responder = [this](uint8_t b) { serial.ring.Store(b); };
  }

  FakeClock clock;
  FakeKeyboard keys;
  RowWatchDisplay display;
  platform::TextScreen screen;
  platform::Console console{screen, display, keys, clock};
  FakeSerialPort serial;
  MemoryFileSystem memory;
  FaultyFileSystem files{memory};
  ThrowingHalt halt;
  dbase::Workspace db{files, clock, halt};
  terminal::Zol z{console, serial, files, db};
};

}  // namespace zol::testing
