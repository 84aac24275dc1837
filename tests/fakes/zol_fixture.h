// ZolHarness: a Zol over fakes (a fake clock, a scripted keyboard, a console
// over a display that shows nothing, a scripted serial port), for tests of
// the terminal's parts. Use it as a base of a test fixture:
//
//   class MyTest : public ::testing::Test, protected testing::ZolHarness {};
//
// The port starts open and the receive cursor at the top of the receive
// window; the terminal state is as Zol makes it (zeroed) until a test calls
// AsAfterStartUp(). RowWatchDisplay records what one row showed each time
// the console presented the screen, so a test can see texts that are shown
// only for a while (a notice, a prompt) and put back afterwards.
#pragma once

#include <string>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_keyboard.h"
#include "fakes/fake_serial_port.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/screen.h"
#include "terminal/core/zol.h"

namespace zol::testing {

class RowWatchDisplay final : public platform::Display {
 public:
  void Present(platform::TextScreen& screen) override {
    screen.TakeBells();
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
};

struct ZolHarness {
  // The fake clock starts at `clock_start` (FakeClock's own start unless given).
  explicit ZolHarness(const platform::DateTime& clock_start = FakeClock().Now())
      : clock(clock_start) {
    serial.is_open = true;
    z.ts.ReceiveCursor = {1, z.cfg.RcvStartLine};
    z.message_file = z.cfg.InitialMsgFile;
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

  FakeClock clock;
  FakeKeyboard keys;
  RowWatchDisplay display;
  platform::TextScreen screen;
  platform::Console console{screen, display, keys, clock};
  FakeSerialPort serial;
  terminal::Zol z{console, serial};
};

}  // namespace zol::testing
