// ZOLINIT's command-line sending on a fake port and clock: the bytes and
// pauses of SendCommand, the drain's 2 ms / 100 ms timing, and a line that
// refuses bytes or never goes quiet.
#include "zolinit/init_channel.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_serial_port.h"

namespace zol::zolinit {
namespace {

using testing::FakeClock;
using testing::FakeSerialPort;

class InitChannelTest : public ::testing::Test {
 protected:
  FakeClock clock;
  FakeSerialPort port;
  InitChannel ch{port, clock};
};

TEST_F(InitChannelTest, SendCommandEndsWithCrAndPausesOnlyAfterALoneCtrlC) {
  std::vector<int64_t> sent_at;
  port.responder = [&](uint8_t) { sent_at.push_back(clock.MonotonicMs()); };
  SendCommand(ch, "\x03");
  EXPECT_EQ(port.TakeSent(), "\x03\r");
  EXPECT_EQ(sent_at, (std::vector<int64_t>{0, 200}));

  sent_at.clear();
  SendCommand(ch, "\x03X");  // not a lone Ctrl-C: no pause
  SendCommand(ch, "");
  EXPECT_EQ(port.TakeSent(), "\x03X\r\r");
  EXPECT_EQ(sent_at, (std::vector<int64_t>{200, 200, 200, 200}));

  const std::string long_text(85, 'A');
  SendCommand(ch, long_text);
  EXPECT_EQ(port.TakeSent(), std::string(80, 'A') + "\r");
  SendText(ch, "*");
  EXPECT_EQ(port.TakeSent(), "*");
}

struct DrainCase {
  const char* name;
  std::string waiting;  // in the ring when the drain starts
  int64_t arrival_ms;   // a later arrival (-1: none)
  std::string arriving;
  int64_t expected_end_ms;
  friend void PrintTo(const DrainCase& c, std::ostream* os) { *os << c.name; }
};

class DrainTimingTest : public InitChannelTest, public ::testing::WithParamInterface<DrainCase> {};

TEST_P(DrainTimingTest, TwoMillisecondsPerCharacterAndAHundredOfQuiet) {
  const DrainCase& c = GetParam();
  port.Receive(c.waiting);
  if (c.arrival_ms >= 0) clock.At(c.arrival_ms, [&] { port.Receive(c.arriving); });
  DrainReplies(ch);
  EXPECT_EQ(clock.MonotonicMs(), c.expected_end_ms);
  EXPECT_FALSE(port.ReceiveAvailable());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrainTimingTest,
    ::testing::Values(DrainCase{"QuietLine", "", -1, "", 100},
                      DrainCase{"ThreeWaiting", "abc", -1, "", 3 * 2 + 100},
                      // Bytes that come in the quiet wait are taken, 2 ms each, and the
                      // quiet wait starts again.
                      DrainCase{"ArrivalInTheQuietWait", "ab", 60, "xy", 4 + 100 + 4 + 100},
                      DrainCase{"ArrivalAsTheQuietWaitEnds", "ab", 104, "late", 104 + 8 + 100}),
    [](const ::testing::TestParamInfo<DrainCase>& info) { return info.param.name; });

TEST_F(InitChannelTest, ADrainOfALineThatNeverGoesQuietEndsAtItsLimit) {
  std::function<void()> chatter = [&] {
    port.Receive("z");
    clock.After(1, chatter);
  };
  clock.At(0, chatter);
  clock.Advance(0);
  DrainReplies(ch);
  // Five seconds, to within the one character (2 ms) being read then.
  EXPECT_GE(clock.MonotonicMs(), 5000);
  EXPECT_LE(clock.MonotonicMs(), 5000 + 2);
  EXPECT_FALSE(port.ReceiveAvailable());
}

TEST_F(InitChannelTest, ARefusedByteSkipsEverythingAfterIt) {
  port.send_ok = false;
  SendCommand(ch, "ABAUD 9600");
  EXPECT_TRUE(ch.line_dead);
  EXPECT_EQ(port.TakeSent(), "A");
  port.Receive("reply");
  DrainReplies(ch);
  SendCommand(ch, "\x03");
  EXPECT_EQ(clock.MonotonicMs(), 0);  // neither the drain nor the pause waited
  EXPECT_EQ(port.TakeSent(), "");
}

}  // namespace
}  // namespace zol::zolinit
