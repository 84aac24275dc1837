#include "platform/termios_serial_port.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "fakes/pseudo_terminal.h"

namespace zol::platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using ::testing::HasSubstr;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string LockContent(pid_t pid) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%10d\n", static_cast<int>(pid));
  return buf;
}

// The liveness limit of the waits for what the port or its thread does: it
// comes in milliseconds, but a loaded machine may hold a thread off for long.
constexpr int kPatienceMs = 60000;

bool Readable(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeout_ms) == 1 && (p.revents & POLLIN) != 0;
}

// Takes `n` bytes as the main loop does: wait on the wake descriptor, clear
// it, take what is there. Gives up after the patience of silence.
std::string Receive(TermiosSerialPort& port, size_t n) {
  std::string got;
  while (got.size() < n) {
    if (!port.ReceiveAvailable() && !Readable(port.WakeFd(), kPatienceMs)) break;
    port.ClearWake();
    while (got.size() < n && port.ReceiveAvailable()) got += static_cast<char>(port.ReceiveByte());
  }
  return got;
}

// Polls `done` until it holds, for at most the patience; whether it held.
template <typename Pred>
bool Eventually(Pred done) {
  const auto end = std::chrono::steady_clock::now() + milliseconds(kPatienceMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc) &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// A pseudo-terminal as COM1, a missing device as COM2, and a private lock
// folder, all under a fresh temporary folder.
class TermiosSerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Open()) << std::strerror(errno);
    char dir[] = "/tmp/zol-serial-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    chmod(dir, 0755);  // Reachable by the unprivileged child of the permission test.
    paths_.lock_dir = dir_ + "/lock";
    fs::create_directory(paths_.lock_dir);
    paths_.com1 = pty_.SlavePath();
    paths_.com2 = dir_ + "/ttyNONE";
    ASSERT_EQ(tcgetattr(pty_.SlaveFd(), &original_), 0);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A pseudo-terminal /dev/pts/N is locked as LCK..pts_N.
  std::string LockFile() const {
    return paths_.lock_dir + "/LCK..pts_" + fs::path(pty_.SlavePath()).filename().string();
  }
  // COM1 becomes a symbolic link to the pseudo-terminal, as the simulator
  // and udev's /dev/serial/by-id names hand out; returns the link.
  std::string Com1ThroughALink() {
    const std::string link = dir_ + "/ttyTNC";
    fs::create_symlink(pty_.SlavePath(), link);
    paths_.com1 = link;
    return link;
  }
  termios SlaveSettings() const {
    termios t{};
    tcgetattr(pty_.SlaveFd(), &t);
    return t;
  }

  testing::PseudoTerminal pty_;
  std::string dir_;
  SerialDevicePaths paths_;
  termios original_{};
};

TEST(SerialDevicePaths, Port2IsCom2AndEveryOtherNumberCom1) {
  SerialDevicePaths paths{"/dev/a", "/dev/b", ""};
  EXPECT_EQ(paths.PathForPort(1), "/dev/a");
  EXPECT_EQ(paths.PathForPort(2), "/dev/b");
  EXPECT_EQ(paths.PathForPort(3), "/dev/a");
  EXPECT_EQ(paths.PathForPort(0), "/dev/a");
  EXPECT_EQ(paths.PathForPort(-2), "/dev/a");
}

TEST(SerialDevicePaths, EnvironmentNamesThePortsAndEmptyMeansTheDefault) {
  // Each test runs in its own process, so changing the environment is safe.
  setenv("ZOL_COM1", "/dev/ttyUSB0", 1);
  setenv("ZOL_COM2", "", 1);
  SerialDevicePaths paths = SerialDevicePaths::FromEnvironment();
  EXPECT_EQ(paths.com1, "/dev/ttyUSB0");
  EXPECT_EQ(paths.com2, "/dev/ttyS1");
  unsetenv("ZOL_COM1");
  setenv("ZOL_COM2", "/dev/ttyACM0", 1);
  paths = SerialDevicePaths::FromEnvironment();
  EXPECT_EQ(paths.com1, "/dev/ttyS0");
  EXPECT_EQ(paths.com2, "/dev/ttyACM0");
  EXPECT_EQ(paths.lock_dir, "/var/lock");
  unsetenv("ZOL_COM2");
}

TEST(SelectBaudCode, TableSpeedsAreKeptAndAnyOtherOpensAt9600) {
  for (int speed : {110, 150, 300, 600, 1200, 2400, 4800, 9600}) {
    EXPECT_EQ(SelectBaudCode(speed), speed);
  }
  for (int speed : {19200, 0, -1, 1201, 38400, 115200}) {
    EXPECT_EQ(SelectBaudCode(speed), 9600) << speed;
  }
}

TEST_F(TermiosSerialPortTest, CarriesEveryByteValueBothWaysThroughALink) {
  Com1ThroughALink();
  TermiosSerialPort port(paths_);
  ASSERT_TRUE(port.OpenPort(3, 1200, 'N', 8, 1)) << port.OpenFailureReason();
  EXPECT_EQ(port.OpenFailureReason(), "");
  EXPECT_EQ(port.DevicePath(), fs::canonical(pty_.SlavePath()).string());
  // The lock is named after the real device and holds our PID.
  EXPECT_EQ(ReadFile(LockFile()), LockContent(getpid()));

  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // Raw both ways: CR, LF, Ctrl-C, XON/XOFF and DEL pass unchanged.
  for (char c : all) ASSERT_TRUE(port.SendByte(static_cast<uint8_t>(c)));
  std::string sent;
  while (sent.size() < all.size()) {
    const std::string part = pty_.ReadMaster(all.size() - sent.size(), kPatienceMs);
    if (part.empty()) break;
    sent += part;
  }
  EXPECT_EQ(sent, all);

  ASSERT_TRUE(pty_.WriteMaster(all));
  EXPECT_EQ(Receive(port, all.size()), all);
}

TEST_F(TermiosSerialPortTest, FullRingLeavesTheRestWaitingInTheSystemAndLosesNothing) {
  TermiosSerialPort port(paths_);
  ASSERT_TRUE(port.OpenPort(1, 9600, 'N', 8, 1)) << port.OpenFailureReason();
  constexpr size_t kSent = 6000;
  std::string data;
  for (size_t i = 0; i < kSent; ++i) data += static_cast<char>((i * 7) % 251);
  ASSERT_TRUE(pty_.WriteMaster(data));

  auto queued = [&] {
    int n = -1;
    return ioctl(pty_.SlaveFd(), FIONREAD, &n) == 0 ? n : -1;
  };

  // Nothing is taken yet: the receive thread fills the ring (4095 bytes) and
  // leaves the rest in the device's input queue.
  ASSERT_TRUE(Eventually([&] { return port.DeviceReadCounts().bytes == ReceiveRing::kCapacity; }))
      << port.DeviceReadCounts().bytes;
  ASSERT_TRUE(Eventually([&] { return queued() == int{kSent - ReceiveRing::kCapacity}; }))
      << queued();
  const uint64_t fill_reads = port.DeviceReadCounts().reads;

  // Taking bytes leaves the device alone until half the ring is free; the
  // thread then reads once and takes as much as fits: the 1905 waiting bytes
  // fit in the 2048 now free.
  std::string got;
  while (got.size() < TermiosSerialPort::kRoomToRefill) {
    ASSERT_TRUE(port.ReceiveAvailable());
    got += static_cast<char>(port.ReceiveByte());
  }
  ASSERT_TRUE(Eventually([&] { return port.DeviceReadCounts().bytes == kSent; }))
      << port.DeviceReadCounts().bytes;
  EXPECT_EQ(port.DeviceReadCounts().reads, fill_reads + 1);
  EXPECT_EQ(queued(), 0);

  // Taking the rest lets the waiting bytes follow in order.
  got += Receive(port, kSent - got.size());
  EXPECT_EQ(got, data);
}

TEST_F(TermiosSerialPortTest, LongStreamThroughARepeatedlyFullRingArrivesWhole) {
  // The ring fills and empties many times; a lost wake-up of the receive
  // thread would stall the stream.
  TermiosSerialPort port(paths_);
  ASSERT_TRUE(port.OpenPort(1, 9600, 'N', 8, 1));
  std::string data;
  for (size_t i = 0; i < 300000; ++i) data += static_cast<char>((i * 13) % 256);
  bool written = false;
  std::thread tnc([&] { written = pty_.WriteMaster(data); });
  std::string got;
  while (got.size() < data.size()) {
    // Take in bursts smaller than the ring, pausing now and then like a busy main loop.
    const std::string part = Receive(port, std::min<size_t>(1000, data.size() - got.size()));
    if (part.empty()) break;
    got += part;
    if (got.size() % 7000 < 1000) std::this_thread::sleep_for(milliseconds(1));
  }
  tnc.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(got.size(), data.size());
  EXPECT_TRUE(got == data);
}

TEST_F(TermiosSerialPortTest, WakeRacingTheMainLoopsClearIsNeverLost) {
  // The TNC side sends in the smallest pieces, so that the receive thread
  // stores and wakes as often as it can while the main loop clears and
  // waits as fast as it can: the two meet inside ClearWake many thousands of
  // times. A wake lost there leaves bytes in the ring with nothing to say so;
  // the main loop's wait would then run into its deadline (generous: missing
  // it means a lost wake, not a slow machine).
  TermiosSerialPort port(paths_);
  ASSERT_TRUE(port.OpenPort(1, 9600, 'N', 8, 1));
  constexpr size_t kBytes = 120000;
  std::string data;
  for (size_t i = 0; i < kBytes; ++i) data += static_cast<char>((i * 31) % 256);
  std::atomic<bool> written{false}, done{false};
  std::thread tnc([&] {
    bool ok = true;
    for (size_t i = 0; ok && i < kBytes; i += 1 + i % 3) {
      ok = pty_.WriteMaster(std::string_view(data).substr(i, 1 + i % 3));
    }
    written = ok;
    done = true;
  });
  std::string got;
  size_t waits = 0;
  size_t stranded = 0;  // bytes that sat in the ring through a whole deadline
  while (got.size() < kBytes) {
    if (!Readable(port.WakeFd(), kPatienceMs)) {
      // Nothing woke us. Bytes in the ring now were stored without a wake.
      while (port.ReceiveAvailable()) {
        ++stranded;
        got += static_cast<char>(port.ReceiveByte());
      }
      if (stranded > 0 || done) break;
      continue;  // The TNC side itself was slow: wait again.
    }
    ++waits;
    port.ClearWake();
    while (port.ReceiveAvailable()) got += static_cast<char>(port.ReceiveByte());
  }
  tnc.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(stranded, 0u) << "a wake was lost after " << waits << " waits";
  EXPECT_EQ(got.size(), kBytes);
  EXPECT_TRUE(got == data);
}

TEST_F(TermiosSerialPortTest, SetsRawModeSpeedAndFramingAndPutsTheDeviceBackAtClose) {
  struct Case {
    int baud;
    char parity;
    int data_bits, stop_bits;
    speed_t speed;
    bool odd, two_stop;
  };
  const Case cases[] = {
      {1200, 'N', 8, 1, B1200, false, false},
      {19200, 'N', 8, 1, B9600, false, false},
      {0, 'o', 7, 2, B9600, true, true},
      {110, 'E', 8, 2, B110, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    {
      TermiosSerialPort port(paths_);
      ASSERT_TRUE(port.OpenPort(1, c.baud, c.parity, c.data_bits, c.stop_bits))
          << port.OpenFailureReason();
      const termios t = SlaveSettings();
      EXPECT_EQ(cfgetospeed(&t), c.speed);
      EXPECT_EQ(cfgetispeed(&t), c.speed);
      EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
      EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop);
      EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
      EXPECT_EQ(t.c_oflag & OPOST, 0u);
      EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
      EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), tcflag_t{CREAD | CLOCAL});
      EXPECT_EQ(t.c_cc[VMIN], 1);
      EXPECT_EQ(port.HardwareHandshake(), (t.c_cflag & CRTSCTS) != 0);
      if (c.baud == 1200) {
        port.ClosePort();
        EXPECT_TRUE(SameSettings(SlaveSettings(), original_));
        EXPECT_FALSE(fs::exists(LockFile()));
        EXPECT_FALSE(port.IsOpen());
        port.ClosePort();  // Closing a closed port does nothing.
      }
    }
    // The destructor closes as well.
    EXPECT_TRUE(SameSettings(SlaveSettings(), original_));
    EXPECT_FALSE(fs::exists(LockFile()));
  }
}

TEST_F(TermiosSerialPortTest, CrashPathPutsTheDeviceBackAndRemovesTheLock) {
  TermiosSerialPort port(paths_);
  ASSERT_TRUE(port.OpenPort(1, 2400, 'N', 8, 1));
  ASSERT_FALSE(SameSettings(SlaveSettings(), original_));
  ASSERT_TRUE(fs::exists(LockFile()));
  RestoreSerialDevicesFromSignal();
  EXPECT_TRUE(SameSettings(SlaveSettings(), original_));
  EXPECT_FALSE(fs::exists(LockFile()));
}

TEST_F(TermiosSerialPortTest, ReceivedBytesMakeTheWakeDescriptorReadable) {
  TermiosSerialPort port(paths_);
  ASSERT_TRUE(port.OpenPort(1, 9600, 'N', 8, 1));
  ASSERT_GE(port.WakeFd(), 0);
  EXPECT_FALSE(Readable(port.WakeFd(), 0));
  ASSERT_TRUE(pty_.WriteMaster("K"));
  ASSERT_TRUE(Readable(port.WakeFd(), kPatienceMs));
  port.ClearWake();
  EXPECT_FALSE(Readable(port.WakeFd(), 0));
  ASSERT_TRUE(port.ReceiveAvailable());
  EXPECT_EQ(port.ReceiveByte(), 'K');
  // A later byte wakes again.
  ASSERT_TRUE(pty_.WriteMaster("L"));
  EXPECT_TRUE(Readable(port.WakeFd(), kPatienceMs));
  EXPECT_EQ(Receive(port, 1), "L");
}

TEST_F(TermiosSerialPortTest, SendGivesUpWhenTheLineTakesNothingAndRecoversWhenItMoves) {
  TermiosSerialPort port(paths_, milliseconds(50));
  ASSERT_TRUE(port.OpenPort(1, 9600, 'N', 8, 1));
  // The TNC side never reads: the line fills up and a byte is refused.
  int accepted = 0;
  while (accepted < (1 << 22) && port.SendByte('x')) ++accepted;
  ASSERT_LT(accepted, 1 << 22) << "the line never filled";
  EXPECT_GT(accepted, 0);
  EXPECT_FALSE(port.SendByte('y'));  // Still dead: refused again.
  // Once the other side reads, the line takes bytes again.
  size_t drained = 0;
  while (drained < static_cast<size_t>(accepted)) {
    const std::string part = pty_.ReadMaster(1 << 16, 1000);
    if (part.empty()) break;
    drained += part.size();
  }
  EXPECT_EQ(drained, static_cast<size_t>(accepted));
  EXPECT_TRUE(port.SendByte('z'));
  EXPECT_EQ(pty_.ReadMaster(16, kPatienceMs), "z");
}

TEST_F(TermiosSerialPortTest, HangUpStopsTheReceiverAndFailsSends) {
  TermiosSerialPort port(paths_);
  ASSERT_TRUE(port.OpenPort(1, 9600, 'N', 8, 1));
  pty_.WriteMaster("last");
  pty_.CloseMaster();  // The adapter is pulled.
  for (int i = 0; i < 500 && !port.HungUp(); ++i) {
    if (Readable(port.WakeFd(), 10)) port.ClearWake();
  }
  EXPECT_TRUE(port.HungUp());
  EXPECT_FALSE(port.SendByte('x'));
  port.ClosePort();
  EXPECT_FALSE(fs::exists(LockFile()));
}

// With the ring full the receive thread leaves the device alone (a flood
// while a tool is open), so it cannot see the hang-up: the send that meets
// the dead device says so itself.
TEST_F(TermiosSerialPortTest, ASendIntoAGoneDeviceFindsItGoneWhileTheRingIsFull) {
  TermiosSerialPort port(paths_);
  ASSERT_TRUE(port.OpenPort(1, 9600, 'N', 8, 1));
  ASSERT_TRUE(pty_.WriteMaster(std::string(ReceiveRing::kCapacity + 100, 'r')));
  ASSERT_TRUE(Eventually([&] { return port.DeviceReadCounts().bytes == ReceiveRing::kCapacity; }));
  pty_.CloseMaster();
  EXPECT_FALSE(port.SendByte('x'));
  EXPECT_TRUE(port.DeviceGone());
  // What came before the loss is still there to be shown.
  EXPECT_EQ(Receive(port, ReceiveRing::kCapacity), std::string(ReceiveRing::kCapacity, 'r'));
}

// The TNC's device goes away and comes back as a new pseudo-terminal behind
// the same link, as a USB adapter re-plugged comes back under its
// /dev/serial/by-id name.
TEST_F(TermiosSerialPortTest, ALostDeviceIsGivenUpAndTheSamePathOpensAgain) {
  const std::string link = Com1ThroughALink();
  TermiosSerialPort port(paths_);
  ASSERT_TRUE(port.OpenPort(1, 1200, 'O', 8, 2)) << port.OpenFailureReason();
  EXPECT_TRUE(port.CanComeBack()) << "a link is made again by the other end";
  // The once-a-second look at the device node finds it there.
  port.CheckDevice();
  EXPECT_FALSE(port.DeviceGone());
  EXPECT_TRUE(port.Reopen()) << "a line that works needs no reopening";

  ASSERT_TRUE(pty_.WriteMaster("before"));
  // The receive thread has stored it once it has woken us and the device's
  // queue is empty (the six bytes come in one piece).
  ASSERT_TRUE(Readable(port.WakeFd(), kPatienceMs));
  int queued = -1;
  for (int i = 0; i < 500 && queued != 0; ++i) {
    if (i > 0) std::this_thread::sleep_for(milliseconds(2));
    ASSERT_EQ(ioctl(pty_.SlaveFd(), FIONREAD, &queued), 0);
  }
  ASSERT_EQ(queued, 0);
  pty_.CloseMaster();  // Unplugged.
  for (int i = 0; i < 500 && !port.DeviceGone(); ++i) {
    if (Readable(port.WakeFd(), 10)) port.ClearWake();
  }
  ASSERT_TRUE(port.DeviceGone());
  EXPECT_FALSE(port.SendByte('x'));
  fs::remove(link);

  // Gone: the device and its lock are given up; what came before stays.
  EXPECT_FALSE(port.Reopen());
  EXPECT_TRUE(port.DeviceGone());
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(fs::exists(LockFile()));
  EXPECT_THAT(port.OpenFailureReason(), HasSubstr("there is no device " + link));
  EXPECT_EQ(Receive(port, 6), "before");
  EXPECT_FALSE(port.Reopen());

  // Plugged in again: a new device behind the same link.
  testing::PseudoTerminal again;
  ASSERT_TRUE(again.Open());
  fs::create_symlink(again.SlavePath(), link);
  ASSERT_TRUE(port.Reopen()) << port.OpenFailureReason();
  EXPECT_FALSE(port.DeviceGone());
  EXPECT_EQ(port.DevicePath(), fs::canonical(again.SlavePath()).string());
  const std::string lock =
      paths_.lock_dir + "/LCK..pts_" + fs::path(again.SlavePath()).filename().string();
  EXPECT_EQ(ReadFile(lock), LockContent(getpid()));
  termios t{};
  ASSERT_EQ(tcgetattr(again.SlaveFd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B1200);
  EXPECT_EQ(t.c_cflag & (PARODD | CSTOPB), tcflag_t{PARODD | CSTOPB});
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
  ASSERT_TRUE(port.SendByte('y'));
  EXPECT_EQ(again.ReadMaster(8, kPatienceMs), "y");
  ASSERT_TRUE(again.WriteMaster("after"));
  EXPECT_EQ(Receive(port, 5), "after");
  port.ClosePort();
  EXPECT_FALSE(fs::exists(lock));
}

// The once-a-second look finds the device gone though its line has not hung
// up: the by-id link of an unplugged adapter is removed, or a link leads to
// another device now. Until the next Reopen nothing more is sent to the old
// one.
TEST_F(TermiosSerialPortTest, ThePathGoneOrLeadingElsewhereIsTheDeviceGone) {
  testing::PseudoTerminal other;
  ASSERT_TRUE(other.Open());
  struct Case {
    const char* what;
    bool relinked;  // the link names `other` instead of being removed
  };
  const Case cases[] = {{"the link removed", false}, {"the link leads to another device", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string link = Com1ThroughALink();
    TermiosSerialPort port(paths_);
    ASSERT_TRUE(port.OpenPort(1, 9600, 'N', 8, 1)) << port.OpenFailureReason();
    port.CheckDevice();
    ASSERT_FALSE(port.DeviceGone());

    fs::remove(link);
    if (c.relinked) fs::create_symlink(other.SlavePath(), link);
    EXPECT_FALSE(port.DeviceGone()) << "only the look finds it";
    port.CheckDevice();
    EXPECT_TRUE(port.DeviceGone());
    EXPECT_FALSE(port.SendByte('x'));
    EXPECT_EQ(pty_.ReadMaster(8, 0), "") << "sent to a device that counts as gone";

    if (c.relinked) {
      // The same path opens again, on the device it leads to now.
      ASSERT_TRUE(port.Reopen()) << port.OpenFailureReason();
      EXPECT_EQ(port.DevicePath(), fs::canonical(other.SlavePath()).string());
      EXPECT_FALSE(fs::exists(LockFile())) << "the old device's lock is kept";
      ASSERT_TRUE(port.SendByte('y'));
      EXPECT_EQ(other.ReadMaster(8, 5000), "y");
    } else {
      EXPECT_FALSE(port.Reopen());
      EXPECT_FALSE(port.IsOpen());
      EXPECT_FALSE(fs::exists(LockFile()));
    }
    port.ClosePort();
    fs::remove(link);
  }
}

// --- Why a port does not open ---------------------------------------------

TEST_F(TermiosSerialPortTest, MissingDeviceNamesItAndBothWaysToNameTheRightOne) {
  fs::create_symlink(dir_ + "/gone", dir_ + "/dangling");
  struct Case {
    int port;
    std::string path, reason;
  };
  const Case cases[] = {
      {2, paths_.com2,
       "COM2: there is no device " + paths_.com2 +
           ". Name the TNC's serial port with --com2 or ZOL_COM2, e.g. --com2 /dev/ttyUSB0."},
      {1, dir_ + "/dangling",
       "COM1: there is no device " + dir_ +
           "/dangling. Name the TNC's serial port with --com1 or ZOL_COM1, e.g. --com1 "
           "/dev/ttyUSB0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.port == 1) paths_.com1 = c.path;
    TermiosSerialPort port(paths_);
    EXPECT_FALSE(port.OpenPort(c.port, 9600, 'N', 8, 1));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.OpenFailureReason(), c.reason);
  }
  EXPECT_TRUE(fs::is_empty(paths_.lock_dir));
}

TEST_F(TermiosSerialPortTest, FileOrFolderIsNotASerialDevice) {
  const std::string file = dir_ + "/plain";
  std::ofstream(file) << "not a tty";
  for (const std::string& path : {file, dir_}) {
    paths_.com1 = path;
    TermiosSerialPort port(paths_);
    EXPECT_FALSE(port.OpenPort(1, 9600, 'N', 8, 1));
    EXPECT_THAT(port.OpenFailureReason(), HasSubstr("not a serial device"));
    EXPECT_THAT(port.OpenFailureReason(), HasSubstr(path));
  }
  EXPECT_TRUE(fs::is_empty(paths_.lock_dir));
}

TEST_F(TermiosSerialPortTest, PermissionDeniedNamesTheGroupToJoin) {
  const group* dialout = getgrnam("dialout");
  if (dialout == nullptr) GTEST_SKIP() << "no group dialout on this system";
  const std::string device = dir_ + "/ttyLOCKED";
  std::ofstream(device) << "";
  ASSERT_EQ(chmod(device.c_str(), 0660), 0);
  if (getuid() == 0) {
    ASSERT_EQ(chown(device.c_str(), 0, dialout->gr_gid), 0);
  }
  paths_.com1 = device;

  // Root passes every permission check, so the open is tried by a child
  // that has become nobody.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_fds[0]);
    if (getuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (nobody == nullptr || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
          setuid(nobody->pw_uid) != 0) {
        _exit(3);
      }
    }
    TermiosSerialPort port(paths_);
    const bool opened = port.OpenPort(1, 9600, 'N', 8, 1);
    const std::string reason = port.OpenFailureReason();
    (void)!write(pipe_fds[1], reason.data(), reason.size());
    _exit(opened ? 1 : 0);
  }
  close(pipe_fds[1]);
  std::string reason;
  char buf[512];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) reason.append(buf, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot become nobody here";
  if (getuid() != 0 && getgid() == dialout->gr_gid) GTEST_SKIP() << "already in group dialout";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "opened a device it may not use";
  EXPECT_THAT(reason, HasSubstr("permission denied"));
  EXPECT_THAT(reason, HasSubstr(device));
  EXPECT_THAT(reason, HasSubstr("group dialout"));
  EXPECT_THAT(reason, HasSubstr("sudo usermod -aG dialout $USER"));
}

TEST_F(TermiosSerialPortTest, SecondOpenIsRefusedNamingTheHolder) {
  // With lock files, the PID comes from the lock; without, from the flock.
  for (bool lock_files : {true, false}) {
    SCOPED_TRACE(lock_files);
    if (!lock_files) paths_.lock_dir = dir_ + "/no-such-folder";
    TermiosSerialPort first(paths_);
    ASSERT_TRUE(first.OpenPort(1, 9600, 'N', 8, 1)) << first.OpenFailureReason();
    TermiosSerialPort second(paths_);
    EXPECT_FALSE(second.OpenPort(1, 9600, 'N', 8, 1));
    const std::string reason = second.OpenFailureReason();
    EXPECT_THAT(reason, HasSubstr("in use"));
    EXPECT_THAT(reason, ::testing::EndsWith(", or name another device with --com1 or ZOL_COM1."));
    if (lock_files || std::ifstream("/proc/locks")) {
      EXPECT_THAT(reason, HasSubstr("process " + std::to_string(getpid())));
    }
    // The refused open leaves the holder's port and lock alone.
    if (lock_files) {
      EXPECT_EQ(ReadFile(LockFile()), LockContent(getpid()));
    }
    ASSERT_TRUE(first.SendByte('a'));
    EXPECT_EQ(pty_.ReadMaster(8, kPatienceMs), "a");
  }
}

TEST_F(TermiosSerialPortTest, LockOfALiveProcessRefusesAndAStaleOneIsBroken) {
  // A live holder: a child that waits to be killed.
  const pid_t live = fork();
  ASSERT_GE(live, 0);
  if (live == 0) {
    pause();
    _exit(0);
  }
  std::ofstream(LockFile()) << LockContent(live);
  {
    TermiosSerialPort port(paths_);
    EXPECT_FALSE(port.OpenPort(1, 9600, 'N', 8, 1));
    EXPECT_THAT(port.OpenFailureReason(), HasSubstr("in use by process " + std::to_string(live)));
    EXPECT_EQ(ReadFile(LockFile()), LockContent(live));
  }
  kill(live, SIGKILL);
  waitpid(live, nullptr, 0);

  // Now the lock names a process that is gone.
  TermiosSerialPort port(paths_);
  ASSERT_TRUE(port.OpenPort(1, 9600, 'N', 8, 1)) << port.OpenFailureReason();
  EXPECT_EQ(ReadFile(LockFile()), LockContent(getpid()));
  port.ClosePort();
  EXPECT_FALSE(fs::exists(LockFile()));
}

// The lock is first written as LTMP.<PID>, a name anyone may guess, in a
// folder often writable by everyone: what already stands there is never
// written through, whether litter of an earlier process or a planted link.
TEST_F(TermiosSerialPortTest, TheLocksTemporaryNameIsMadeNewAndNeverFollowed) {
  const std::string temp = paths_.lock_dir + "/LTMP." + std::to_string(getpid());
  const std::string victim = dir_ + "/precious.txt";
  struct Case {
    const char* what;
    bool link;  // a link to `victim`, else a file of its own
  };
  for (const Case& c :
       {Case{"a planted link", true}, Case{"litter of an earlier process", false}}) {
    SCOPED_TRACE(c.what);
    std::ofstream(victim) << "73 de N0CALL\n";
    if (c.link) {
      fs::create_symlink(victim, temp);
    } else {
      std::ofstream(temp) << "         1\n";
    }
    TermiosSerialPort port(paths_);
    ASSERT_TRUE(port.OpenPort(1, 9600, 'N', 8, 1)) << port.OpenFailureReason();
    EXPECT_EQ(ReadFile(victim), "73 de N0CALL\n");
    EXPECT_EQ(ReadFile(LockFile()), LockContent(getpid()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    port.ClosePort();
    EXPECT_FALSE(fs::exists(LockFile()));
  }
}

TEST(UucpLockName, NamesTheDeviceUnderDevSoThatNoTwoDevicesShareALock) {
  struct Case {
    const char* device;
    const char* name;
  };
  const Case cases[] = {
      {"/dev/ttyUSB0", "LCK..ttyUSB0"},     {"/dev/ttyS1", "LCK..ttyS1"},
      {"/dev/pts/3", "LCK..pts_3"},         {"/dev/3", "LCK..3"},
      {"/dev/usb/tty/a", "LCK..usb_tty_a"}, {"/tmp/zol/ttyTNC", "LCK..tmp_zol_ttyTNC"},
  };
  for (const Case& c : cases) EXPECT_EQ(UucpLockName(c.device), c.name) << c.device;
}

// A child that holds, or seems to hold, the pseudo-terminal: it closes every
// descriptor it inherited, opens the device when asked, says it is ready and
// waits to be killed; or it ends at once and is left a zombie.
class LockHolder {
 public:
  enum Kind { kOpensTheDevice, kLeavesItAlone, kZombie };
  LockHolder(Kind kind, const std::string& device) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      for (int fd = 3; fd < 1024; ++fd) {
        if (fd != ready[1]) close(fd);
      }
      if (kind == kZombie) _exit(0);
      if (kind == kOpensTheDevice && open(device.c_str(), O_RDWR | O_NOCTTY) < 0) _exit(1);
      (void)!write(ready[1], "r", 1);
      for (;;) pause();
    }
    close(ready[1]);
    char c;
    ready_ = read(ready[0], &c, 1) == 1 || kind == kZombie;
    close(ready[0]);
    if (kind == kZombie) {
      // Ended, not reaped: wait until the system says so.
      siginfo_t info{};
      waitid(P_PID, pid_, &info, WEXITED | WNOWAIT);
    }
  }
  ~LockHolder() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_t Pid() const { return pid_; }
  bool Ready() const { return pid_ > 0 && ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

TEST_F(TermiosSerialPortTest, ALockCountsOnlyWhileItsProcessRunsAndUsesTheDevice) {
  struct Case {
    const char* what;
    LockHolder::Kind holder;
    bool old_lock;  // written a minute ago, not just now
    bool refused;
  };
  const Case cases[] = {
      {"a program that has the device open", LockHolder::kOpensTheDevice, true, true},
      {"a program that has just locked it", LockHolder::kLeavesItAlone, false, true},
      // The lock's owner died long ago and its PID went to some other program.
      {"a PID reused by a program that does not use it", LockHolder::kLeavesItAlone, true, false},
      {"a zombie", LockHolder::kZombie, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LockHolder holder(c.holder, pty_.SlavePath());
    ASSERT_TRUE(holder.Ready());
    std::ofstream(LockFile()) << LockContent(holder.Pid());
    if (c.old_lock) {
      const timeval minute_ago[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
      ASSERT_EQ(utimes(LockFile().c_str(), minute_ago), 0);
    }
    TermiosSerialPort port(paths_);
    if (c.refused) {
      EXPECT_FALSE(port.OpenPort(1, 9600, 'N', 8, 1));
      EXPECT_THAT(port.OpenFailureReason(),
                  HasSubstr("in use by process " + std::to_string(holder.Pid())));
      EXPECT_EQ(ReadFile(LockFile()), LockContent(holder.Pid()));
      fs::remove(LockFile());
    } else {
      ASSERT_TRUE(port.OpenPort(1, 9600, 'N', 8, 1)) << port.OpenFailureReason();
      EXPECT_EQ(ReadFile(LockFile()), LockContent(getpid()));
      port.ClosePort();
      EXPECT_FALSE(fs::exists(LockFile()));
    }
  }
}

TEST_F(TermiosSerialPortTest, APseudoTerminalNamedByItsNumberIsNeverOpenedAgain) {
  const std::string number_path = pty_.SlavePath();
  TermiosSerialPort port(paths_);
  ASSERT_TRUE(port.OpenPort(1, 9600, 'N', 8, 1)) << port.OpenFailureReason();
  EXPECT_FALSE(port.CanComeBack());
  pty_.CloseMaster();
  for (int i = 0; i < 500 && !port.DeviceGone(); ++i) {
    if (Readable(port.WakeFd(), 10)) port.ClearWake();
  }
  ASSERT_TRUE(port.DeviceGone());
  EXPECT_FALSE(port.Reopen());  // gives the device up
  pty_.Release();
  // The system hands the number to the next program that asks for a
  // pseudo-terminal: here the test itself, which asks until it has it.
  std::vector<std::unique_ptr<testing::PseudoTerminal>> others;
  bool number_reused = false;
  for (int i = 0; i < 32 && !number_reused; ++i) {
    others.push_back(std::make_unique<testing::PseudoTerminal>());
    ASSERT_TRUE(others.back()->Open());
    number_reused = others.back()->SlavePath() == number_path;
  }
  if (!number_reused) GTEST_SKIP() << "another program holds " << number_path << " now";
  EXPECT_FALSE(port.Reopen()) << "opened another program's pseudo-terminal";
  EXPECT_FALSE(port.IsOpen());
  EXPECT_TRUE(port.DeviceGone());
  EXPECT_FALSE(fs::exists(LockFile()));
}

TEST_F(TermiosSerialPortTest, TheLockOfAnotherDeviceWithTheSameLastNameDoesNotCount) {
  // /dev/N, were there one, is locked as LCK..N; /dev/pts/N is not that device.
  LockHolder other(LockHolder::kOpensTheDevice, pty_.SlavePath());
  ASSERT_TRUE(other.Ready());
  const std::string others_lock =
      paths_.lock_dir + "/LCK.." + fs::path(pty_.SlavePath()).filename().string();
  std::ofstream(others_lock) << LockContent(other.Pid());
  TermiosSerialPort port(paths_);
  ASSERT_TRUE(port.OpenPort(1, 9600, 'N', 8, 1)) << port.OpenFailureReason();
  EXPECT_EQ(ReadFile(LockFile()), LockContent(getpid()));
  EXPECT_EQ(ReadFile(others_lock), LockContent(other.Pid()));
}

}  // namespace
}  // namespace zol::platform
