/*
 * Drives TerminalKeyboard through a pipe in the terminal's place and a fake clock that tests
 * advance by hand, so its timing rules can be checked exactly. Tests send raw bytes, then ask
 * KeyPressed and ReadKey as a main loop would. The last test puts the keyboard and a fake serial
 * port behind PollEventWaiter.
 */
#include "platform/terminal_keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/serial_port.h"

#include "fakes/fake_clock.h"
#include "platform/event_waiter.h"
#include "platform/key_input.h"

namespace zol::platform {
namespace {

// A pipe standing in for the terminal.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(fds_), 0); }
  ~Pipe() {
    CloseWrite();
    close(fds_[0]);
  }
  int ReadFd() const { return fds_[0]; }
  int WriteFd() const { return fds_[1]; }
  void Send(std::string_view s) {
    ASSERT_EQ(write(fds_[1], s.data(), s.size()), ssize_t(s.size()));
  }
  void CloseWrite() {
    // The -1 mark lets a test close this end early: the destructor's call then does nothing,
    // rather than closing a number since reused.
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// Reads every key, as the console does after a wait: the keyboard then
// looks at the terminal at once.
std::string Drain(TerminalKeyboard& k) {
  std::string out;
  for (;;) {
    // Without this, a false from KeyPressed could mean only that the look was skipped, with bytes
    // still in the pipe.
    k.TimePassed();
    if (!k.KeyPressed()) return out;
    while (k.KeyPressed()) out.push_back(static_cast<char>(k.ReadKey()));
  }
}

TEST(TerminalKeyboardTest, DecodesWhatArrives) {
  Pipe tty;
  testing::FakeClock clock;
  TerminalKeyboard keys(tty.ReadFd(), clock);
  EXPECT_FALSE(keys.KeyPressed());
  tty.Send("a\x1bOP\x03\xc3\xa9");
  // The length is given because the text holds a zero byte: Esc O P is F1, which arrives as 0 and
  // then scan code 3Bh, a semicolon.
  EXPECT_EQ(Drain(keys), std::string("a\0;\x03\x82", 5));
  EXPECT_EQ(keys.PollFd(), tty.ReadFd());
}

TEST(TerminalKeyboardTest, BusyPassesLookAtTheTerminalNowAndThenAndAtOnceAfterAWait) {
  Pipe tty;
  testing::FakeClock clock;
  TerminalKeyboard keys(tty.ReadFd(), clock);
  EXPECT_FALSE(keys.KeyPressed());  // the first question looks
  tty.Send("a");
  // Starts at 1 because the loop does not count its last call: 31 calls say no, the 32nd looks,
  // and 1 + 31 = 32.
  int questions = 1;
  while (!keys.KeyPressed()) ++questions;
  EXPECT_EQ(questions, TerminalKeyboard::kPassesPerLook);
  EXPECT_EQ(keys.ReadKey(), 'a');

  tty.Send("b");
  EXPECT_FALSE(keys.KeyPressed());  // busy: not looked at yet
  keys.TimePassed();
  ASSERT_TRUE(keys.KeyPressed());
  EXPECT_EQ(keys.ReadKey(), 'b');
}

TEST(TerminalKeyboardTest, LoneEscWaitsForItsDelayOnTheClock) {
  Pipe tty;
  testing::FakeClock clock;
  TerminalKeyboard keys(tty.ReadFd(), clock);
  tty.Send("\x1b");
  EXPECT_FALSE(keys.KeyPressed());
  EXPECT_EQ(keys.PendingTimeoutMs(), KeyDecoder::kEscDelayMs);
  clock.Advance(KeyDecoder::kEscDelayMs);
  // At the deadline the timeout is 0, and the next KeyPressed ticks the decoder, which turns the
  // held Esc into key 27.
  EXPECT_EQ(keys.PendingTimeoutMs(), 0);
  ASSERT_TRUE(keys.KeyPressed());
  EXPECT_EQ(keys.ReadKey(), 27);
  EXPECT_EQ(keys.PendingTimeoutMs(), -1);
}

TEST(TerminalKeyboardTest, LargeInputIsReadInPieces) {
  Pipe tty;
  testing::FakeClock clock;
  TerminalKeyboard keys(tty.ReadFd(), clock);
  const std::string text(1000, 'x');
  tty.Send(text);
  EXPECT_EQ(Drain(keys), text);
}

TEST(TerminalKeyboardTest, HangUpStopsPolling) {
  Pipe tty;
  testing::FakeClock clock;
  TerminalKeyboard keys(tty.ReadFd(), clock);
  tty.Send("q");
  // The hang-up does not lose the q: ReadAvailable reads waiting input first, and only a later
  // look finds the end.
  tty.CloseWrite();
  EXPECT_EQ(Drain(keys), "q");
  EXPECT_FALSE(keys.KeyPressed());
  EXPECT_TRUE(keys.HungUp());
  EXPECT_EQ(keys.PollFd(), -1);
}

class FakeWakingPort final : public SerialPort {
 public:
  bool OpenPort(int, int, char, int, int) override { return true; }
  std::string OpenFailureReason() const override { return {}; }
  void ClosePort() override {}
  bool SendByte(uint8_t) override { return true; }
  bool ReceiveAvailable() override { return false; }
  uint8_t ReceiveByte() override { return 0; }
  int WakeFd() const override { return wake.ReadFd(); }
  void ClearWake() override {
    char c;
    // This pipe blocks, so ClearWake must be called only when a byte is waiting.
    if (read(wake.ReadFd(), &c, 1) == 1) ++cleared;
  }
  Pipe wake;
  int cleared = 0;
};

TEST(PollEventWaiterTest, ReturnsForAKeyAndClearsTheSerialWake) {
  Pipe tty;
  testing::FakeClock clock;
  TerminalKeyboard keys(tty.ReadFd(), clock);
  PollEventWaiter waiter(keys, nullptr);
  waiter.Wait(0);  // nothing waits: returns at once
  tty.Send("k");
  waiter.Wait(-1);  // would block for ever without the key
  EXPECT_TRUE(keys.KeyPressed());

  FakeWakingPort port;
  waiter.SetSerialPort(&port);
  port.wake.Send("w");
  waiter.Wait(-1);
  EXPECT_EQ(port.cleared, 1);
  // With the port detached, its waiting byte must neither be polled nor cleared, so the count
  // stays 1.
  waiter.SetSerialPort(nullptr);
  port.wake.Send("w");
  waiter.Wait(0);
  EXPECT_EQ(port.cleared, 1);
}

}  // namespace
}  // namespace zol::platform
