#include "terminal/tnc/line_watch.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_tnc.h"
#include "fakes/zol_fixture.h"
#include "terminal/startup.h"
#include "terminal/tnc/status_line.h"
#include "terminal/tnc/tnc_channel.h"

namespace zol::terminal {
namespace {

class LineWatchTest : public ::testing::Test, protected testing::ZolHarness {
 protected:
  LineWatchTest() {
    AsAfterStartUp();
    z.tnc_ready = true;
    RepaintStatusLine(z);
    display.watch_row = z.cfg.StatusLine;
  }
  std::string StatusRow() const { return screen.RowText(z.cfg.StatusLine); }
  // Main-loop passes until one is idle; how many were busy.
  int PassesUntilIdle() {
    int busy = 0;
    while (busy < 100 && MainLoopPass(z)) ++busy;
    return busy;
  }
};

constexpr const char* kNotice = "COM1 LOST - waiting for the serial device to come back";

TEST_F(LineWatchTest, ALostDeviceIsShownAndRetriedEverySecondUntilTheTypedTextCanGoOut) {
  const std::string healthy = StatusRow();
  ASSERT_EQ(healthy.substr(0, 10), "VHF PACKET");

  serial.gone = true;
  keys.Type("hi\r");
  PassesUntilIdle();
  // Noticed on the first pass, the device given up at once.
  EXPECT_EQ(StatusRow().substr(0, 65).find(kNotice), 0u) << StatusRow();
  EXPECT_EQ(StatusRow().substr(65), healthy.substr(65)) << "the clock keeps its place";
  EXPECT_EQ(serial.reopen_attempts, 1);
  // Everything typed waits; nothing went out, and the loop is idle.
  EXPECT_EQ(z.typeahead.Count(), 3);
  EXPECT_EQ(serial.sent, "");
  EXPECT_FALSE(MainLoopPass(z));
  EXPECT_EQ(IdleWaitMs(z), 1000);

  // About once a second, not more often.
  clock.Advance(999);
  EXPECT_EQ(IdleWaitMs(z), 1);
  EXPECT_FALSE(MainLoopPass(z));
  EXPECT_EQ(serial.reopen_attempts, 1);
  clock.Advance(1);
  EXPECT_FALSE(MainLoopPass(z));
  EXPECT_EQ(serial.reopen_attempts, 2);
  // A key that needs the TNC gives up at once, without "TNC not answering".
  const int64_t before = clock.MonotonicMs();
  SendCommand(z, "D");
  EXPECT_EQ(clock.MonotonicMs(), before);
  EXPECT_FALSE(display.Showed("TNC not answering"));
  EXPECT_EQ(StatusRow().find(kNotice), 0u);
  // The CW speed fields would land inside the notice: they wait too.
  PaintCwXmtSpeed(z);
  EXPECT_EQ(StatusRow().find(kNotice), 0u);

  // Back: the notice goes, the typed text goes out, and nothing else (the
  // TNC kept its state: no set-up).
  serial.comes_back = true;
  clock.Advance(1000);
  PassesUntilIdle();
  EXPECT_EQ(serial.reopen_attempts, 3);
  EXPECT_EQ(StatusRow(), healthy);
  EXPECT_EQ(serial.TakeSent(), "hi\r");
  serial.Receive("ok");
  PassesUntilIdle();
  EXPECT_EQ(screen.RowText(z.cfg.RcvStartLine).substr(0, 2), "ok");
}

TEST_F(LineWatchTest, AWorkingLineIsLookedAtOnceASecond) {
  EXPECT_FALSE(MainLoopPass(z));
  EXPECT_EQ(serial.device_checks, 1);
  for (int i = 0; i < 5; ++i) MainLoopPass(z);
  clock.Advance(999);
  MainLoopPass(z);
  EXPECT_EQ(serial.device_checks, 1);
  EXPECT_EQ(IdleWaitMs(z), 1);
  clock.Advance(1);
  MainLoopPass(z);
  EXPECT_EQ(serial.device_checks, 2);
  EXPECT_EQ(serial.reopen_attempts, 0);
}

TEST_F(LineWatchTest, WithTheDeviceGoneTheExitSkipsTheExitSettingsAndSaysSo) {
  for (bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "device gone" : "device there");
    testing::FakeTnc tnc(serial, clock);
    serial.gone = gone;
    serial.is_open = true;
    z.tnc_ready = true;
    z.exit_messages.clear();
    MainLoopPass(z);
    EXPECT_EQ(ShutDown(z), 0);
    EXPECT_FALSE(serial.is_open);
    if (gone) {
      EXPECT_EQ(tnc.Sent(), "");
      EXPECT_EQ(z.exit_messages, std::vector<std::string>{"COM1 was gone at the end: the TNC did "
                                                          "not get ZOL's exit settings."});
    } else {
      EXPECT_NE(tnc.Sent().find("ECHO OFF\r"), std::string::npos) << tnc.Sent();
      EXPECT_EQ(z.exit_messages, std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace zol::terminal
