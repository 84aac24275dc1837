// TermiosSerialPort: the serial link to the TNC over a Linux tty device.
//
// ZOL and ZOLINIT each build one at start-up from SerialDevicePaths::
// FromEnvironment() and call it only from their main loop's thread. COM1 and
// COM2 are the devices named by ZOL_COM1 and ZOL_COM2 (default /dev/ttyS0 and
// /dev/ttyS1), so a USB adapter or the TNC simulator's pseudo-terminal can
// stand in for either.
//
// While the port is open a receive thread moves bytes from the device into
// the ReceiveRing and wakes the main loop through WakeFd(). That thread
// touches nothing but the ring and the wake descriptor. It reads only as many
// bytes as the ring can take, so when the main loop is busy in a tool the
// rest wait in the kernel (and, with hardware handshake, the kernel holds the
// TNC off with RTS) instead of being dropped. It sleeps in poll(), and with
// the ring full it sleeps until ReceiveByte makes room: an idle port, or one
// whose ring is full, costs no CPU.
//
// The port is opened the way Linux serial programs share a device: a UUCP
// lock file /var/lock/LCK..NAME holding our PID, flock() on the device and
// TIOCEXCL. NAME is the real device's (links such as /dev/serial/by-id/...
// followed), so every program on that device sees the lock. A lock file
// counts only while its process runs and (where /proc shows it) has the
// device open, or was written moments ago; any other is stale and taken
// over. The device's own settings are put back at ClosePort, and also by
// RestoreSerialDevicesFromSignal() when the program dies of a crash signal.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/receive_ring.h"
#include "platform/serial_port.h"

struct termios;

namespace zol::platform {

// The speeds the port opens at, searched in this order; any other speed opens
// at the last one, 9600 (a hand-edited configuration can hold anything).
inline constexpr std::array<int, 8> kBaudCodeTable = {110, 150, 300, 600, 1200, 2400, 4800, 9600};

// The table's speed for `baud`: baud itself when the table holds it, else 9600.
int SelectBaudCode(int baud);

// The UUCP lock file's name for a device (a real path, links followed): the
// path under /dev with each further '/' made '_', so that /dev/ttyUSB0 is
// "LCK..ttyUSB0", as other programs name it, and /dev/pts/3 is "LCK..pts_3",
// which no other device's lock shares. A device outside /dev is named by
// its whole path.
std::string UucpLockName(const std::string& device);

// Where the two ports live and where lock files go.
struct SerialDevicePaths {
  std::string com1 = "/dev/ttyS0";
  std::string com2 = "/dev/ttyS1";
  // The UUCP lock folder. When it is missing or not writable the port is
  // protected by flock() and TIOCEXCL alone.
  std::string lock_dir = "/var/lock";

  // The defaults, with com1/com2 replaced by ZOL_COM1/ZOL_COM2 when set and
  // not empty.
  static SerialDevicePaths FromEnvironment();

  // COM2's path when port is 2, COM1's for any other number.
  const std::string& PathForPort(int port) const { return port == 2 ? com2 : com1; }
};

class TermiosSerialPort final : public SerialPort {
 public:
  // With the ring full, the receive thread reads again only once this much
  // of it is free.
  static constexpr size_t kRoomToRefill = ReceiveRing::kSize / 2;

  // How long SendByte waits for the line to take a byte.
  static constexpr std::chrono::milliseconds kSendTimeLimit{2000};
  // How long ClosePort lets bytes still queued in the kernel go out before it
  // discards them (a dead line would otherwise hold close() for up to 30 s).
  static constexpr std::chrono::milliseconds kCloseDrainLimit{1000};

  explicit TermiosSerialPort(SerialDevicePaths paths,
                             std::chrono::milliseconds send_time_limit = kSendTimeLimit);
  ~TermiosSerialPort() override;  // Closes the port.
  TermiosSerialPort(const TermiosSerialPort&) = delete;
  TermiosSerialPort& operator=(const TermiosSerialPort&) = delete;

  // Opens COM2 when port is 2, COM1 otherwise: raw mode at the table's speed
  // with the given parity ('N', 'E'/'e', 'O'/'o'), data bits (7, else 8) and
  // stop bits (2, else 1), RTS/CTS handshake where the device has it, modem
  // lines ignored, DTR and RTS raised. An open port is closed first. Returns
  // false, with OpenFailureReason() set, when the device is missing, not
  // accessible, in use or not a serial device.
  bool OpenPort(int port, int baud, char parity, int data_bits, int stop_bits) override;
  std::string OpenFailureReason() const override { return failure_reason_; }
  // Stops the receive thread, lets queued output go out (at most
  // kCloseDrainLimit), puts the device's settings back, releases the locks and
  // closes. Nothing when closed.
  void ClosePort() override;
  // Hands one byte to the kernel, waiting at most the send time limit for room
  // (CTS low or a full output queue). After one time-out the line counts as
  // dead: later calls give up at once while it still takes nothing, so a
  // switched-off TNC costs one time-out, not one per byte. False when the
  // byte was not taken, the port is closed or the device has gone.
  bool SendByte(uint8_t b) override;
  bool ReceiveAvailable() override { return ring_.Available(); }
  uint8_t ReceiveByte() override;
  std::span<const uint8_t> ReceivedWaiting() override { return ring_.Waiting(); }
  void TakeReceived(size_t n) override;
  // Readable while received bytes may wait; valid for the port's lifetime.
  int WakeFd() const override { return wake_fd_; }
  // Call before taking the waiting bytes, so none that arrive later is missed.
  void ClearWake() override;

  // The device gone: the receive thread saw the line hang up (a USB adapter
  // unplugged: nothing more will be received), a send met EIO, or
  // CheckDevice found the node gone. Reopen to recover.
  bool DeviceGone() const override { return lost_ || HungUp(); }
  // One stat of the path COM1 or COM2 names (links followed), one fstat of
  // the open device: the path gone, or now naming another device, is the
  // device gone.
  void CheckDevice() override;
  // Stops the receive thread and gives up the lost device: its settings are
  // put back where it still takes them, the locks released, the descriptor
  // closed; bytes already in the ring stay there. Then the path is resolved
  // and opened as by OpenPort, with its settings. While the device is not
  // back, each call costs a failed realpath or open.
  bool Reopen() override;
  bool CanComeBack() const override { return !named_pty_; }

  bool IsOpen() const { return fd_ >= 0; }
  // True once the receive thread has seen the device hang up.
  bool HungUp() const { return hung_up_.load(std::memory_order_acquire); }
  // The device actually opened (after following symbolic links); empty when
  // closed.
  const std::string& DevicePath() const { return device_path_; }
  // The speed the device was set to, and whether hardware handshake took.
  int Baud() const { return baud_; }
  bool HardwareHandshake() const { return hardware_handshake_; }
  // What the receive thread has read from the device since the port was
  // built, in how many reads: its batching made visible to the tests (one
  // read per refill of the ring, not one per byte taken). Any thread; the
  // reads count already holds the read that brought the bytes counted.
  struct ReadCounts {
    uint64_t reads = 0;
    uint64_t bytes = 0;
  };
  ReadCounts DeviceReadCounts() const {
    ReadCounts c;
    c.bytes = bytes_read_.load(std::memory_order_acquire);
    c.reads = device_reads_.load(std::memory_order_acquire);
    return c;
  }

 private:
  // What the last OpenPort asked for, for Reopen.
  struct OpenSettings {
    int port;
    int baud;
    char parity;
    int data_bits;
    int stop_bits;
  };

  bool OpenDevice();
  void CloseDevice();
  bool Fail(std::string reason);
  bool TakeLockFile(const std::string& device, const std::string& port_name);
  void ReleaseLockFile();
  void ReceiveLoop();
  bool WaitForRoom();
  void WakeIfRoom();
  void SignalWake();
  void DrainOutput();

  SerialDevicePaths paths_;
  std::chrono::milliseconds send_time_limit_;
  std::string failure_reason_;
  std::string device_path_;
  std::string lock_file_;  // Our lock file, empty when we hold none.
  int fd_ = -1;
  int baud_ = 0;
  bool hardware_handshake_ = false;
  bool line_dead_ = false;
  bool lost_ = false;       // Main thread only; see DeviceGone.
  bool named_pty_ = false;  // The path opened is a pseudo-terminal itself; see CanComeBack.
  std::optional<OpenSettings> last_open_;
  int restore_slot_ = -1;
  std::unique_ptr<termios> saved_termios_;  // The device's settings found at open.
  ReceiveRing ring_;
  int wake_fd_ = -1;
  int stop_fd_ = -1;
  int room_fd_ = -1;  // The main loop tells a receive thread waiting for room.
  std::atomic<bool> wake_pending_{false};
  std::atomic<bool> waiting_for_room_{false};
  std::atomic<bool> hung_up_{false};
  std::atomic<uint64_t> device_reads_{0};
  std::atomic<uint64_t> bytes_read_{0};
  std::thread receiver_;
};

// Puts back the saved settings of every open TermiosSerialPort device and
// removes their lock files. Async-signal-safe (tcsetattr and unlink only):
// the terminal session's crash-signal handler calls it before the program
// dies. The orderly ways out, SIGTERM and SIGHUP included, call ClosePort
// instead. This reads a small process-wide table that OpenPort fills and
// ClosePort empties: a signal handler has no other way to reach the ports.
void RestoreSerialDevicesFromSignal();

}  // namespace zol::platform
