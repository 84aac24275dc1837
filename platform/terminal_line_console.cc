/*
 * Switches the terminal to single-key input, filters and translates what is written to it, and
 * waits for keys, serial data or a signal. Take fills the process-wide record g_line before it
 * installs the handlers, because they work from that record alone. A stop signal sets a flag and
 * writes to a pipe that Wait polls; a fault puts the settings back first. Restore undoes Take,
 * whether called directly, by the destructor or at exit.
 */
#include "platform/terminal_line_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/console.h"
#include "platform/ending_signals.h"
#include "platform/terminal_probe.h"
#include "platform/termios_serial_port.h"

namespace zol::platform {

namespace {

// Ctrl-C asks ZOLINIT to end, as every request-to-end signal does.
constexpr int kInterruptSignal = SIGINT;
constexpr int kIgnoredSignals[] = {SIGQUIT, SIGTSTP, SIGPIPE};

// The process-wide record the signal handlers work on (see the header).
struct LineSignalRecord {
  volatile sig_atomic_t stop = 0;
  volatile sig_atomic_t armed = 0;  // the terminal's settings have been changed
  int wake_write = -1;
  termios saved{};  // as the user's shell left the terminal
  termios mode{};   // as ZOLINIT reads it
  struct sigaction previous[kSignalTableSize] = {};
  TerminalLineConsole* active = nullptr;
  bool atexit_registered = false;
};
LineSignalRecord g_line;

void OnStop(int) {
  const int saved_errno = errno;
  g_line.stop = 1;
  if (g_line.wake_write >= 0) {
    const char c = 1;
    // The pipe does not block, so a full one drops this byte. That loses nothing: the flag is set
    // and the bytes already there wake poll.
    [[maybe_unused]] ssize_t r = write(g_line.wake_write, &c, 1);
  }
  errno = saved_errno;
}

// Async-signal-safe: tcsetattr only.
void GiveTerminalBackNow() {
  if (!g_line.armed) return;
  g_line.armed = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &g_line.saved);
}

void OnCrash(int sig) {
  GiveTerminalBackNow();
  RestoreSerialDevicesFromSignal();
  // The signal is blocked while its own handler runs, so the raised one takes its default course
  // once this handler returns.
  signal(sig, SIG_DFL);
  raise(sig);
}

void RestoreAtExit() {
  if (g_line.active != nullptr) g_line.active->Restore();
}

// Install a signal only once per Take: a second call would save our own handler as the previous
// one, and Restore would put that back.
void Install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, &g_line.previous[sig]);
}

}  // namespace

TerminalLineConsole::TerminalLineConsole(const Clock& clock) : keys_(STDIN_FILENO, clock) {}

std::unique_ptr<TerminalLineConsole> TerminalLineConsole::Start(const Clock& clock,
                                                                std::string& error) {
  if (g_line.active != nullptr) {
    error = "The console is already in use.";
    return nullptr;
  }
  std::unique_ptr<TerminalLineConsole> console(new TerminalLineConsole(clock));
  // Take fails only before it sets active_, so the destructor's Restore then leaves the record and
  // the signals alone.
  if (!console->Take(error)) return nullptr;
  return console;
}

bool TerminalLineConsole::Take(std::string& error) {
  int pipe_fds[2];
  // Non-blocking matters at both ends: OnStop must not hang in a handler, and Wait's draining loop
  // ends when the pipe is empty.
  if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = "Cannot set up the signal handling.";
    return false;
  }
  wake_read_ = pipe_fds[0];
  g_line.wake_write = pipe_fds[1];
  g_line.stop = 0;
  g_line.active = this;
  active_ = true;
  output_is_terminal_ = isatty(STDOUT_FILENO) == 1;
  LocaleCharset charset = ReadLocaleCharset("");
  glyphs_ = std::move(charset.glyphs);
  if (charset.keys) keys_.ReadOneByteCharset(*charset.keys);

  // This fails when standard input is a pipe or a file; armed then stays 0 and no settings are
  // written back later.
  if (tcgetattr(STDIN_FILENO, &g_line.saved) == 0) {
    g_line.mode = g_line.saved;
    // One key answers a question, and is not shown. Signals stay on: Ctrl-C
    // asks the program to end.
    g_line.mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    g_line.mode.c_cc[VMIN] = 1;
    g_line.mode.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &g_line.mode) == 0) g_line.armed = 1;
  }
  Install(kInterruptSignal, OnStop);
  for (int sig : EndRequestSignals()) Install(sig, OnStop);
  for (int sig : kFaultSignals) Install(sig, OnCrash);
  for (int sig : kIgnoredSignals) Install(sig, SIG_IGN);
  // An atexit entry cannot be withdrawn, so one serves every later console through g_line.active.
  if (!g_line.atexit_registered) {
    g_line.atexit_registered = true;
    std::atexit(RestoreAtExit);
  }
  return true;
}

TerminalLineConsole::~TerminalLineConsole() { Restore(); }

void TerminalLineConsole::Restore() {
  if (!active_) return;
  active_ = false;
  GiveTerminalBackNow();
  sigaction(kInterruptSignal, &g_line.previous[kInterruptSignal], nullptr);
  for (int sig : EndRequestSignals()) sigaction(sig, &g_line.previous[sig], nullptr);
  for (int sig : kFaultSignals) sigaction(sig, &g_line.previous[sig], nullptr);
  for (int sig : kIgnoredSignals) sigaction(sig, &g_line.previous[sig], nullptr);
  // The old handlers are back before the pipe closes, so OnStop cannot write to a closed or reused
  // descriptor.
  const int wake_write = g_line.wake_write;
  g_line.wake_write = -1;
  if (wake_write >= 0) close(wake_write);
  if (wake_read_ >= 0) close(wake_read_);
  wake_read_ = -1;
  g_line.active = nullptr;
}

void TerminalLineConsole::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // output has gone away: nothing to tell
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void TerminalLineConsole::Write(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // The cast keeps the table index in 80h-FFh; a signed char would make it negative.
    const auto b = static_cast<uint8_t>(ch);
    if (b >= 0x80) {
      out += glyphs_[b].bytes;
    } else if ((b >= 0x20 && b < 0x7F) || b == '\a' || b == '\b' || b == '\t' || b == '\n' ||
               b == '\r') {
      out.push_back(ch);
    }
  }
  WriteAll(out);
}

void TerminalLineConsole::ClearScreen() {
  if (output_is_terminal_) WriteAll("\x1b[H\x1b[2J");
}

bool TerminalLineConsole::StopRequested() const { return g_line.stop != 0; }

void TerminalLineConsole::Wait(int max_ms) {
  // A signal that comes after this check still ends poll, through the byte OnStop writes.
  if (StopRequested()) return;
  int timeout = std::clamp(max_ms, 0, kLongestWaitMs);
  const int pending = keys_.PendingTimeoutMs();
  // With max_ms 100 and an Esc due in 20 ms, the wait is 20 ms, so the Esc key is not held up.
  if (pending >= 0) timeout = std::min(timeout, pending);
  pollfd fds[3];
  nfds_t n = 0;
  int serial_slot = -1, wake_slot = -1;
  // Slots shift when a source is absent: the serial port is slot 1 after the keyboard, but slot 0
  // once input has ended. Hence the remembered indexes.
  if (keys_.PollFd() >= 0) fds[n++] = {keys_.PollFd(), POLLIN, 0};
  if (serial_ != nullptr && serial_->WakeFd() >= 0) {
    serial_slot = static_cast<int>(n);
    fds[n++] = {serial_->WakeFd(), POLLIN, 0};
  }
  if (wake_read_ >= 0) {
    wake_slot = static_cast<int>(n);
    fds[n++] = {wake_read_, POLLIN, 0};
  }
  // A signal interrupts poll with EINTR: the caller then looks at the flag.
  const int ready = poll(fds, n, timeout);
  // Comes before the return so that the next KeyPressed looks at the terminal even after a timeout
  // or an interrupted poll.
  keys_.TimePassed();
  if (ready <= 0) return;
  if (serial_slot >= 0 && fds[serial_slot].revents != 0) serial_->ClearWake();
  if (wake_slot >= 0 && fds[wake_slot].revents != 0) {
    char buf[16];
    while (read(wake_read_, buf, sizeof buf) > 0) {
    }
  }
}

}  // namespace zol::platform
