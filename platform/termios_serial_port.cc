#include "platform/termios_serial_port.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "platform/ending_signals.h"
#include "platform/process_info.h"

namespace zol::platform {
namespace {

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// The table a crash-signal handler reads to put devices back. Each open port
// claims a slot; `fd` is published last (release) and withdrawn first, so the
// handler never sees a half-filled slot. Plain atomics and fixed arrays only:
// nothing here may allocate or lock.
constexpr int kRestoreSlots = 8;

struct RestoreSlot {
  std::atomic<bool> taken{false};
  std::atomic<int> fd{-1};
  termios settings{};
  char lock_file[PATH_MAX] = {};
};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the restore table is read from a signal handler");

RestoreSlot g_restore_slots[kRestoreSlots];

int ClaimRestoreSlot(int fd, const termios& settings, const std::string& lock_file) {
  for (int i = 0; i < kRestoreSlots; ++i) {
    bool expected = false;
    RestoreSlot& slot = g_restore_slots[i];
    if (!slot.taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) continue;
    slot.settings = settings;
    std::snprintf(slot.lock_file, sizeof slot.lock_file, "%s", lock_file.c_str());
    slot.fd.store(fd, std::memory_order_release);
    return i;
  }
  return -1;  // More ports than slots: that port is then restored only by ClosePort.
}

void ReleaseRestoreSlot(int i) {
  if (i < 0) return;
  g_restore_slots[i].fd.store(-1, std::memory_order_release);
  g_restore_slots[i].taken.store(false, std::memory_order_release);
}

// ---------------------------------------------------------------------------

speed_t SpeedConstant(int baud) {
  switch (baud) {
    case 110:
      return B110;
    case 150:
      return B150;
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    default:
      return B9600;
  }
}

std::string ErrnoText(int err) { return std::strerror(err); }

std::string GroupName(gid_t gid) {
  std::vector<char> buf(16384);
  group grp{};
  group* found = nullptr;
  if (getgrgid_r(gid, &grp, buf.data(), buf.size(), &found) == 0 && found != nullptr) {
    return found->gr_name;
  }
  return std::to_string(gid);
}

// The PID a UUCP lock file names: ten-character ASCII, or the old 4-byte
// binary form. 0 when the file holds neither.
pid_t ReadLockPid(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[64];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return 0;
  buf[n] = '\0';
  char* end = nullptr;
  long pid = std::strtol(buf, &end, 10);
  if (end != buf && pid > 0 && pid <= INT_MAX) return static_cast<pid_t>(pid);
  if (n == 4) {
    int32_t binary = 0;
    std::memcpy(&binary, buf, 4);
    if (binary > 0) return binary;
  }
  return 0;
}

// Whether a lock file naming `holder` still means that a program uses the
// device `st` describes: its process runs (not a zombie) and, where /proc
// shows it, has the device open. Programs take the lock before they open the
// device (ZOL too), so a lock younger than kFreshLockAge counts while its
// process runs, open or not. Anything else is stale: a PID the lock's owner
// left behind and the system gave to some other program.
constexpr std::chrono::seconds kFreshLockAge{5};

bool LockHeld(pid_t holder, const std::string& lock_path, const struct stat* device) {
  if (holder <= 0 || !ProcessRuns(holder)) return false;
  if (device == nullptr) return true;
  switch (ProcessHasOpen(holder, *device)) {
    case OpenByProcess::kYes:
    case OpenByProcess::kCannotTell:
      return true;
    case OpenByProcess::kNo:
      break;
  }
  struct stat lock {};
  if (stat(lock_path.c_str(), &lock) != 0) return false;
  const auto written = std::chrono::system_clock::from_time_t(lock.st_mtime);
  const auto age = std::chrono::system_clock::now() - written;
  return age < kFreshLockAge && age > -kFreshLockAge;
}

// Whether `path` names a pseudo-terminal's slave itself (/dev/pts/N, no link
// on the way): the device `fd` opened through it is one, and the path's last
// part is no symbolic link. Linux numbers those slaves under majors 136-143.
bool IsPseudoTerminalNamedItself(const std::string& path, int fd) {
  struct stat opened {};
  struct stat named {};
  if (fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode)) return false;
  const unsigned int major_number = major(opened.st_rdev);
  if (major_number < 136 || major_number > 143) return false;
  return lstat(path.c_str(), &named) == 0 && !S_ISLNK(named.st_mode);
}

// ---------------------------------------------------------------------------
// The reasons OpenPort gives, each saying what the user can do about it.

// The command-line option that names a port's device ("--com1" for COM1).
std::string OptionOf(const std::string& port_name) {
  std::string option = "--" + port_name;
  for (char& c : option) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return option;
}

// The two ways to name a port's device: "--com1 or ZOL_COM1".
std::string WaysToName(const std::string& port_name) {
  return OptionOf(port_name) + " or ZOL_" + port_name;
}

std::string NameThePort(const std::string& port_name) {
  return "Name the TNC's serial port with " + WaysToName(port_name) + ", e.g. " +
         OptionOf(port_name) + " /dev/ttyUSB0.";
}

std::string NoSuchDevice(const std::string& port_name, const std::string& path) {
  return port_name + ": there is no device " + path + ". " + NameThePort(port_name);
}

std::string NoHardware(const std::string& port_name, const std::string& path) {
  return port_name + ": no serial port answers at " + path + ". " + NameThePort(port_name);
}

std::string PermissionDenied(const std::string& port_name, const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    return port_name + ": permission denied on " + path + " (" + ErrnoText(errno) + ").";
  }
  const std::string group = GroupName(st.st_gid);
  std::string text =
      port_name + ": permission denied on " + path + ", which belongs to group " + group + ". ";
  if ((st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP) && st.st_gid != 0) {
    text +=
        "Join that group with \"sudo usermod -aG " + group + " $USER\", then log out and in again.";
  } else {
    text += "Have it given a group you can join, e.g. \"sudo chgrp dialout " + path +
            "; sudo chmod g+rw " + path + "\", then join that group.";
  }
  return text;
}

std::string InUse(const std::string& port_name, const std::string& path, pid_t holder) {
  std::string text = port_name + ": " + path + " is in use";
  if (holder > 0) {
    text += " by process " + std::to_string(holder);
    const std::string name = ProcessName(holder);
    if (!name.empty()) text += " (" + name + ")";
    text +=
        ". Close that program first, or name another device with " + WaysToName(port_name) + ".";
  } else {
    text += " by another program. Close it first, or name another device with " +
            WaysToName(port_name) + ".";
  }
  return text;
}

std::string NotSerial(const std::string& port_name, const std::string& path) {
  return port_name + ": " + path + " is not a serial device. " + NameThePort(port_name);
}

std::string OtherError(const std::string& port_name, const std::string& what,
                       const std::string& path, int err) {
  return port_name + ": cannot " + what + " " + path + ": " + ErrnoText(err) + ".";
}

// Blocks the signals meant for the program as a whole (SIGINT, SIGTERM,
// SIGHUP, SIGWINCH...) while alive, so threads started meanwhile inherit a mask
// that leaves them to the main thread. The faults a thread causes itself stay
// open: blocked, they would kill the process without the crash handler.
class AsyncSignalsBlocked {
 public:
  AsyncSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    for (int sig : kFaultSignals) sigdelset(&all, sig);
    pthread_sigmask(SIG_BLOCK, &all, &old_);
  }
  ~AsyncSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

}  // namespace

int SelectBaudCode(int baud) {
  for (int speed : kBaudCodeTable) {
    if (speed == baud) return speed;
  }
  return kBaudCodeTable.back();
}

std::string UucpLockName(const std::string& device) {
  std::string name = device;
  if (name.starts_with("/dev/")) {
    name.erase(0, 5);
  } else {
    while (name.starts_with("/")) name.erase(0, 1);
  }
  std::replace(name.begin(), name.end(), '/', '_');
  return "LCK.." + name;
}

SerialDevicePaths SerialDevicePaths::FromEnvironment() {
  SerialDevicePaths paths;
  if (const char* com1 = std::getenv("ZOL_COM1"); com1 != nullptr && *com1 != '\0') {
    paths.com1 = com1;
  }
  if (const char* com2 = std::getenv("ZOL_COM2"); com2 != nullptr && *com2 != '\0') {
    paths.com2 = com2;
  }
  return paths;
}

TermiosSerialPort::TermiosSerialPort(SerialDevicePaths paths,
                                     std::chrono::milliseconds send_time_limit)
    : paths_(std::move(paths)),
      send_time_limit_(send_time_limit),
      saved_termios_(std::make_unique<termios>()) {
  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  stop_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  room_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

TermiosSerialPort::~TermiosSerialPort() {
  ClosePort();
  if (wake_fd_ >= 0) close(wake_fd_);
  if (stop_fd_ >= 0) close(stop_fd_);
  if (room_fd_ >= 0) close(room_fd_);
}

bool TermiosSerialPort::Fail(std::string reason) {
  failure_reason_ = std::move(reason);
  if (fd_ >= 0) {
    close(fd_);  // Also drops our flock().
    fd_ = -1;
  }
  ReleaseLockFile();
  device_path_.clear();
  return false;
}

bool TermiosSerialPort::OpenPort(int port, int baud, char parity, int data_bits, int stop_bits) {
  ClosePort();
  ring_.Clear();
  last_open_ = {port, baud, parity, data_bits, stop_bits};
  return OpenDevice();
}

bool TermiosSerialPort::Reopen() {
  if (!DeviceGone()) return IsOpen();
  lost_ = true;  // It stays lost until the device opens again.
  CloseDevice();
  if (!last_open_ || !CanComeBack()) return false;
  return OpenDevice();
}

void TermiosSerialPort::CheckDevice() {
  if (fd_ < 0 || DeviceGone() || !last_open_) return;
  struct stat open_device {};
  struct stat node {};
  if (fstat(fd_, &open_device) != 0) {
    lost_ = true;
    return;
  }
  // The path the user gave, links followed afresh: an adapter unplugged
  // takes its node and its /dev/serial/by-id link with it, and one plugged
  // in again may come back as another device behind the same link.
  if (stat(paths_.PathForPort(last_open_->port).c_str(), &node) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) lost_ = true;
    return;
  }
  if (node.st_rdev != open_device.st_rdev) lost_ = true;  // The name went to another device.
}

bool TermiosSerialPort::OpenDevice() {
  const int port = last_open_->port;
  const int baud = last_open_->baud;
  const char parity = last_open_->parity;
  const int data_bits = last_open_->data_bits;
  const int stop_bits = last_open_->stop_bits;
  failure_reason_.clear();
  const std::string port_name = port == 2 ? "COM2" : "COM1";
  const std::string& user_path = paths_.PathForPort(port);

  if (wake_fd_ < 0 || stop_fd_ < 0 || room_fd_ < 0) {
    return Fail(port_name + ": cannot start the receive side (no file descriptors left).");
  }

  // The lock file is named after the real device, so that a link (the
  // simulator's, or a udev name like /dev/serial/by-id/...) and the device
  // itself share one lock.
  char resolved[PATH_MAX];
  if (realpath(user_path.c_str(), resolved) == nullptr) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) return Fail(NoSuchDevice(port_name, user_path));
    if (err == EACCES) return Fail(PermissionDenied(port_name, user_path));
    return Fail(OtherError(port_name, "open", user_path, err));
  }
  const std::string device = resolved;

  if (!TakeLockFile(device, port_name)) return false;

  fd_ = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    const int err = errno;
    switch (err) {
      case EACCES:
      case EPERM:
        return Fail(PermissionDenied(port_name, device));
      case ENOENT:
        return Fail(NoSuchDevice(port_name, user_path));
      case EIO:
      case ENXIO:
      case ENODEV:
        return Fail(NoHardware(port_name, device));
      case EBUSY: {
        struct stat st {};
        const pid_t holder = stat(device.c_str(), &st) == 0 ? FlockHolder(st) : 0;
        return Fail(InUse(port_name, device, holder));
      }
      case EISDIR:
        return Fail(NotSerial(port_name, device));
      default:
        return Fail(OtherError(port_name, "open", device, err));
    }
  }

  if (flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    struct stat st {};
    const pid_t holder = fstat(fd_, &st) == 0 ? FlockHolder(st) : 0;
    return Fail(InUse(port_name, device, holder));
  }

  if (tcgetattr(fd_, saved_termios_.get()) != 0) return Fail(NotSerial(port_name, device));
  named_pty_ = IsPseudoTerminalNamedItself(user_path, fd_);
  // From now on other opens of the device fail with EBUSY (root's excepted:
  // those meet the flock above).
  ioctl(fd_, TIOCEXCL);

  termios t = *saved_termios_;
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY |
                 INPCK | IMAXBEL);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // Modem lines are ignored (CLOCAL): many TNCs drive DCD with the radio
  // channel's carrier, and a tty that watches DCD would hang up each time the
  // channel went quiet. HUPCL stays as the device had it.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= (data_bits == 7 ? CS7 : CS8) | CREAD | CLOCAL | CRTSCTS;
  if (parity == 'E' || parity == 'e') t.c_cflag |= PARENB;
  if (parity == 'O' || parity == 'o') t.c_cflag |= PARENB | PARODD;
  if (stop_bits == 2) t.c_cflag |= CSTOPB;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  baud_ = SelectBaudCode(baud);
  cfsetispeed(&t, SpeedConstant(baud_));
  cfsetospeed(&t, SpeedConstant(baud_));

  if (tcsetattr(fd_, TCSANOW, &t) != 0) {
    // Some adapters refuse hardware handshake outright rather than ignore it.
    t.c_cflag &= ~CRTSCTS;
    if (tcsetattr(fd_, TCSANOW, &t) != 0) {
      return Fail(OtherError(port_name, "set up", device, errno));
    }
  }
  termios applied{};
  hardware_handshake_ = tcgetattr(fd_, &applied) == 0 && (applied.c_cflag & CRTSCTS) != 0;

  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd_, TIOCMBIS, &lines);  // A pseudo-terminal has no modem lines: nothing to raise.
  tcflush(fd_, TCIFLUSH);        // What came before the port was ours is not for us.

  device_path_ = device;
  line_dead_ = false;
  lost_ = false;
  hung_up_.store(false, std::memory_order_release);
  waiting_for_room_.store(false);
  uint64_t stale;
  (void)!read(room_fd_, &stale, sizeof stale);
  restore_slot_ = ClaimRestoreSlot(fd_, *saved_termios_, lock_file_);
  {
    AsyncSignalsBlocked blocked;
    receiver_ = std::thread(&TermiosSerialPort::ReceiveLoop, this);
  }
  return true;
}

bool TermiosSerialPort::TakeLockFile(const std::string& device, const std::string& port_name) {
  lock_file_.clear();
  struct stat dir {};
  if (paths_.lock_dir.empty() || stat(paths_.lock_dir.c_str(), &dir) != 0 ||
      !S_ISDIR(dir.st_mode) || access(paths_.lock_dir.c_str(), W_OK) != 0) {
    return true;  // No lock folder we may use: flock() and TIOCEXCL protect the port.
  }
  const std::string path = paths_.lock_dir + "/" + UucpLockName(device);
  struct stat device_stat {};
  const bool device_known = stat(device.c_str(), &device_stat) == 0;
  char content[16];
  std::snprintf(content, sizeof content, "%10d\n", static_cast<int>(getpid()));

  // Written under a temporary name and linked into place, so that nobody ever
  // reads a lock file without its PID. The name is the custom one and easy to
  // guess, and the folder is often writable by everyone: it is made new, never
  // opened through whatever stands there (a link planted there would have us
  // empty the file it leads to). What stands there is an earlier process's
  // litter under our PID, or someone else's: it goes, and the name is made
  // new once more; a second refusal leaves the port to flock() alone.
  const std::string temp = paths_.lock_dir + "/LTMP." + std::to_string(getpid());
  constexpr int kNewFile = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(temp.c_str(), kNewFile, 0644);
  if (fd < 0 && errno == EEXIST && unlink(temp.c_str()) == 0)
    fd = open(temp.c_str(), kNewFile, 0644);
  if (fd < 0) return true;
  bool written =
      write(fd, content, std::strlen(content)) == static_cast<ssize_t>(std::strlen(content));
  if (close(fd) != 0 && errno != EINTR) written = false;
  if (!written) {
    unlink(temp.c_str());
    return true;
  }

  for (int attempt = 0; attempt < 2; ++attempt) {
    if (link(temp.c_str(), path.c_str()) == 0) {
      unlink(temp.c_str());
      lock_file_ = path;
      return true;
    }
    if (errno != EEXIST) {
      unlink(temp.c_str());
      return true;  // A folder without hard links: go on with flock() alone.
    }
    const pid_t holder = ReadLockPid(path);
    if (LockHeld(holder, path, device_known ? &device_stat : nullptr)) {
      unlink(temp.c_str());
      return Fail(InUse(port_name, device, holder));
    }
    // Stale: its process is gone or no longer uses the device (or the file
    // names no process at all).
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      const int err = errno;
      unlink(temp.c_str());
      return Fail(port_name + ": " + device + " has a stale lock file " + path +
                  " that cannot be removed (" + ErrnoText(err) + "). Remove it by hand.");
    }
  }
  unlink(temp.c_str());
  return Fail(InUse(port_name, device, ReadLockPid(path)));
}

void TermiosSerialPort::ReleaseLockFile() {
  if (lock_file_.empty()) return;
  // Remove it only while it still names us: a lock broken and retaken by
  // another program is theirs.
  if (ReadLockPid(lock_file_) == getpid()) unlink(lock_file_.c_str());
  lock_file_.clear();
}

void TermiosSerialPort::ClosePort() {
  CloseDevice();
  lost_ = false;
  ring_.Clear();
}

void TermiosSerialPort::CloseDevice() {
  if (fd_ < 0) return;
  if (receiver_.joinable()) {
    const uint64_t one = 1;
    (void)!write(stop_fd_, &one, sizeof one);
    receiver_.join();
    uint64_t count;
    (void)!read(stop_fd_, &count, sizeof count);
  }
  DrainOutput();
  tcsetattr(fd_, TCSANOW, saved_termios_.get());
  ReleaseRestoreSlot(restore_slot_);
  restore_slot_ = -1;
  ioctl(fd_, TIOCNXCL);
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
  ReleaseLockFile();
  device_path_.clear();
  ClearWake();
}

void TermiosSerialPort::DrainOutput() {
  // Let the last commands (the exit settings) reach the TNC, but never wait on
  // a line that does not move.
  const auto deadline = Clock::now() + kCloseDrainLimit;
  for (;;) {
    int queued = 0;
    if (DeviceGone() || ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) return;
    if (Clock::now() >= deadline) break;
    usleep(10000);
  }
  tcflush(fd_, TCOFLUSH);
}

bool TermiosSerialPort::SendByte(uint8_t b) {
  if (fd_ < 0 || DeviceGone()) return false;
  const auto deadline = Clock::now() + send_time_limit_;
  for (;;) {
    const ssize_t n = write(fd_, &b, 1);
    if (n == 1) {
      line_dead_ = false;
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      if (errno == EIO || errno == ENXIO || errno == ENODEV) lost_ = true;  // The device has gone.
      return false;
    }
    if (line_dead_) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      line_dead_ = true;
      return false;
    }
    pollfd p{fd_, POLLOUT, 0};
    poll(&p, 1, static_cast<int>(left) + 1);
  }
}

uint8_t TermiosSerialPort::ReceiveByte() {
  const uint8_t b = ring_.Take();
  WakeIfRoom();
  return b;
}

void TermiosSerialPort::TakeReceived(size_t n) {
  if (n == 0) return;
  ring_.Consume(n);
  WakeIfRoom();
}

void TermiosSerialPort::WakeIfRoom() {
  // The receive thread waits for a good part of the ring to be free, so that
  // a flood moves in large reads rather than a wake-up per byte. Both sides
  // change the flag by read-modify-write, so they are ordered: either the
  // thread set it before this take, and is woken here once the room is
  // there, or it sets it after, and then sees the room this take made.
  if (ring_.Room() >= kRoomToRefill &&
      waiting_for_room_.exchange(false, std::memory_order_acq_rel)) {
    const uint64_t one = 1;
    (void)!write(room_fd_, &one, sizeof one);
  }
}

void TermiosSerialPort::ClearWake() {
  if (wake_fd_ < 0) return;
  // Drain first, then clear. The other order loses a wake: a SignalWake
  // between the two would see the flag clear, write, and have its write
  // drained here, leaving the flag set with nothing to read, so every later
  // SignalWake would stay silent. In this order a SignalWake before the clear
  // stored bytes the caller is about to take (the exchange makes them
  // visible), and one after it finds the flag clear and writes.
  uint64_t count;
  (void)!read(wake_fd_, &count, sizeof count);
  wake_pending_.exchange(false, std::memory_order_acq_rel);
}

void TermiosSerialPort::SignalWake() {
  if (wake_pending_.exchange(true, std::memory_order_acq_rel)) return;
  const uint64_t one = 1;
  (void)!write(wake_fd_, &one, sizeof one);
}

bool TermiosSerialPort::WaitForRoom() {
  waiting_for_room_.exchange(true, std::memory_order_acq_rel);
  if (ring_.Room() >= kRoomToRefill) {
    waiting_for_room_.store(false, std::memory_order_relaxed);
  } else {
    // With the ring full the device is left alone: its bytes wait in the
    // kernel until ReceiveByte makes room and says so.
    pollfd fds[2] = {{stop_fd_, POLLIN, 0}, {room_fd_, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    if (fds[0].revents != 0) return false;
  }
  uint64_t count;
  (void)!read(room_fd_, &count, sizeof count);
  return true;
}

void TermiosSerialPort::ReceiveLoop() {
  uint8_t buf[ReceiveRing::kCapacity];
  pollfd fds[2] = {{stop_fd_, POLLIN, 0}, {fd_, POLLIN, 0}};
  for (;;) {
    size_t room = ring_.Room();
    if (room == 0) {
      if (!WaitForRoom()) return;
      continue;
    }
    fds[0].revents = fds[1].revents = 0;
    const int ready = poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;  // Cannot happen with valid descriptors; never spin on it.
    if (fds[0].revents != 0) return;
    if (fds[1].revents == 0) continue;

    // Only as many as the ring takes; the rest stay queued in the kernel.
    room = ring_.Room();
    const ssize_t n = read(fd_, buf, room);
    if (n > 0) {
      ring_.StoreSome(std::span<const uint8_t>(buf, static_cast<size_t>(n)));
      device_reads_.fetch_add(1, std::memory_order_release);
      bytes_read_.fetch_add(static_cast<uint64_t>(n), std::memory_order_release);
      SignalWake();
      continue;
    }
    const bool hang_up = (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (n < 0 && (errno == EAGAIN || errno == EINTR) && !hang_up) continue;
    break;  // End of file or EIO: the device hung up (an unplugged USB adapter).
  }
  hung_up_.store(true, std::memory_order_release);
  SignalWake();
  // Wait for ClosePort without touching the dead device again.
  for (;;) {
    fds[0].revents = 0;
    if (poll(fds, 1, -1) > 0 && fds[0].revents != 0) return;
  }
}

void RestoreSerialDevicesFromSignal() {
  for (RestoreSlot& slot : g_restore_slots) {
    const int fd = slot.fd.load(std::memory_order_acquire);
    if (fd < 0) continue;
    tcsetattr(fd, TCSANOW, &slot.settings);
    if (slot.lock_file[0] != '\0') unlink(slot.lock_file);
  }
}

}  // namespace zol::platform
