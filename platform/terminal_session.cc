/*
 * Takes over the terminal on standard input and output, and gives it back on a normal end, on
 * exit() or after a fault. Take saves the settings, opens the wake pipe, installs the handlers and
 * arms the crash path before it probes or changes the terminal; Restore disarms that path first,
 * then undoes the rest. Handlers and session meet in g_signals: a handler sets a flag and writes
 * to the pipe, and TerminationRequested and TakeFullRepaint read the flags later.
 */
#include "platform/terminal_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/ending_signals.h"
#include "platform/screen.h"
#include "platform/terminal_probe.h"
#include "platform/termios_serial_port.h"

namespace zol::platform {

namespace {

constexpr int kIgnoredSignals[] = {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE};
constexpr int kRepaintSignals[] = {SIGWINCH, SIGCONT};

// The process-wide record the signal handlers work on (see the header).
struct SignalRecord {
  volatile sig_atomic_t termination = 0;
  volatile sig_atomic_t repaint = 0;
  volatile sig_atomic_t resumed = 0;
  volatile sig_atomic_t armed = 0;  // the crash handler has something to give back
  int tty_fd = -1;
  int out_fd = -1;
  int wake_write = -1;
  termios saved{};  // as the user's shell left the terminal
  termios raw{};    // as ZOL runs it
  char restore[256] = {};
  volatile size_t restore_len = 0;
  // Indexed by signal number, so a signal may stand in just one of the lists: installed twice, its
  // entry would hold ZOL's own handler.
  struct sigaction previous[kSignalTableSize] = {};
  TerminalSession* active = nullptr;
  bool atexit_registered = false;
};
SignalRecord g_signals;

// Runs inside handlers, so errno is kept for the code they interrupt. The pipe does not block:
// when it is full the write fails, but the reader already has bytes to wake it.
void Wake() {
  const int saved_errno = errno;
  if (g_signals.wake_write >= 0) {
    const char c = 1;
    [[maybe_unused]] ssize_t r = write(g_signals.wake_write, &c, 1);
  }
  errno = saved_errno;
}

void OnStop(int) {
  g_signals.termination = 1;
  Wake();
}

void OnRepaint(int sig) {
  if (sig == SIGCONT) g_signals.resumed = 1;
  g_signals.repaint = 1;
  Wake();
}

// Async-signal-safe: write and tcsetattr only.
void GiveTerminalBackNow() {
  if (!g_signals.armed) return;
  // Cleared before the work, so that a second fault during it does not start it again.
  g_signals.armed = 0;
  const size_t len = g_signals.restore_len;
  size_t done = 0;
  while (done < len) {
    const ssize_t n = write(g_signals.out_fd, g_signals.restore + done, len - done);
    // A failed write gives up on the sequence only; the settings below are still put back.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  tcsetattr(g_signals.tty_fd, TCSANOW, &g_signals.saved);
}

void OnCrash(int sig) {
  GiveTerminalBackNow();
  // The serial devices get their settings back too (and lose our locks).
  RestoreSerialDevicesFromSignal();
  // Let the signal do what it would have done without ZOL (a core dump, or
  // the sanitizer's report): the previous handler, or the default.
  struct sigaction previous = g_signals.previous[sig];
  // Left ignored, the raised signal would be dropped and the process would go on after the fault.
  if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
  sigaction(sig, &previous, nullptr);
  // The signal is blocked while its own handler runs, so this one stays pending and takes effect
  // when OnCrash returns.
  raise(sig);
}

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, &g_signals.previous[sig]);
}

void InstallHandlers() {
  for (int sig : EndRequestSignals()) Install(sig, OnStop, SA_RESTART);
  for (int sig : kRepaintSignals) Install(sig, OnRepaint, SA_RESTART);
  for (int sig : kIgnoredSignals) Install(sig, SIG_IGN, 0);
  for (int sig : kFaultSignals) Install(sig, OnCrash, 0);
}

void RestoreHandlers() {
  auto put_back = [](const auto& sigs) {
    for (int sig : sigs) sigaction(sig, &g_signals.previous[sig], nullptr);
  };
  put_back(EndRequestSignals());
  put_back(kRepaintSignals);
  put_back(kIgnoredSignals);
  put_back(kFaultSignals);
}

void SetRestoreSequence(const std::string& seq) {
  const size_t n = std::min(seq.size(), sizeof g_signals.restore);
  // A length of zero during the copy keeps a crash handler from writing a half-replaced sequence.
  g_signals.restore_len = 0;
  std::memcpy(g_signals.restore, seq.data(), n);
  g_signals.restore_len = n;
}

// exit() does not destroy local objects, so a session owned by one is reached through `active`,
// which is null once restored.
void RestoreAtExit() {
  if (g_signals.active != nullptr) g_signals.active->Restore();
}

// Continues after short writes and EINTR; on another error the rest is dropped without a report.
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::Start(std::string& error) {
  // Tested before a session is built, because the destructor of a refused one would close the
  // active session's end of the wake pipe.
  if (g_signals.active != nullptr) {
    error = "ZOL already holds this terminal.";
    return nullptr;
  }
  std::unique_ptr<TerminalSession> session(new TerminalSession());
  if (!session->Take(error)) return nullptr;
  return session;
}

std::string TerminalSession::NoTerminalReason() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return "";
  return "ZOL needs a terminal: start it in a terminal window or on a console, "
         "with its input and output not redirected.";
}

bool TerminalSession::Take(std::string& error) {
  in_fd_ = STDIN_FILENO;
  out_fd_ = STDOUT_FILENO;
  error = NoTerminalReason();
  if (!error.empty()) return false;
  if (tcgetattr(in_fd_, &g_signals.saved) != 0) {
    error = std::string("ZOL cannot read the terminal's settings: ") + std::strerror(errno);
    return false;
  }
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("ZOL cannot set up its signal handling: ") + std::strerror(errno);
    return false;
  }
  wake_read_ = pipe_fds[0];
  g_signals.wake_write = pipe_fds[1];
  g_signals.tty_fd = in_fd_;
  g_signals.out_fd = out_fd_;
  g_signals.termination = 0;
  g_signals.resumed = 0;
  // Makes the first TakeFullRepaint return true, so the display starts with a full paint.
  g_signals.repaint = 1;
  // Gives the crash handler something to write while the probe runs; the sequence from the probe's
  // answers replaces it afterwards.
  SetRestoreSequence(FallbackRestoreSequence());
  InstallHandlers();
  g_signals.armed = 1;

  TerminalAnswers answers;
  if (!ProbeTerminal(out_fd_, answers, error)) {
    g_signals.armed = 0;
    RestoreHandlers();
    return false;
  }
  strings_ = std::make_unique<TerminalStrings>(std::move(answers.strings));
  key_charset_ = std::move(answers.key_charset);
  SetRestoreSequence(answers.restore_sequence);

  // Raw input for the key decoder: no signal keys, no flow control, no CR/LF
  // translation, no literal-next, eight bits; output processing stays as the
  // user had it.
  termios t = g_signals.saved;
  t.c_iflag &= ~(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK);
  t.c_lflag &= ~(ISIG | ICANON | ECHO | ECHONL | IEXTEN);
  t.c_cflag = (t.c_cflag & ~CSIZE) | CS8;
  // With VMIN 1 and VTIME 0 a blocking read returns as soon as one byte is there, and has no
  // timeout.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(in_fd_, TCSANOW, &t);
  g_signals.raw = t;
  Write(answers.enter_sequence);

  active_ = true;
  g_signals.active = this;
  // An atexit hook cannot be withdrawn, so it is registered once per process and serves later
  // sessions too.
  if (!g_signals.atexit_registered) {
    g_signals.atexit_registered = true;
    std::atexit(RestoreAtExit);
  }
  return true;
}

TerminalSession::~TerminalSession() {
  // Must precede the closes: until Restore has put the old handlers back, a signal may still write
  // to the pipe. After a failed Take it does nothing, and only the pipe is left to close.
  Restore();
  if (wake_read_ >= 0) close(wake_read_);
  if (g_signals.wake_write >= 0) close(g_signals.wake_write);
  wake_read_ = -1;
  g_signals.wake_write = -1;
}

void TerminalSession::Restore() {
  if (!active_) return;
  g_signals.armed = 0;
  Write(std::string_view(g_signals.restore, g_signals.restore_len));
  // TCSADRAIN lets the restore sequence written above go out before the settings change.
  tcsetattr(in_fd_, TCSADRAIN, &g_signals.saved);
  ReleaseTerminal();
  RestoreHandlers();
  active_ = false;
  g_signals.active = nullptr;
  std::fflush(stdout);
  WriteAll(out_fd_, after_restore_);
  after_restore_.clear();
}

void TerminalSession::Write(std::string_view bytes) { WriteAll(out_fd_, bytes); }

void TerminalSession::PrintAfterRestore(std::string_view text) {
  if (active_) {
    after_restore_ += text;
  } else {
    std::fflush(stdout);
    WriteAll(out_fd_, text);
  }
}

bool TerminalSession::TerminationRequested() const { return g_signals.termination != 0; }

void TerminalSession::RequestTermination() {
  g_signals.termination = 1;
  Wake();
}

void TerminalSession::DrainWake() {
  char buf[64];
  // Relies on the non-blocking read end: 70 pending bytes are read as 64, then 6, and the next
  // read fails and ends the loop.
  while (read(wake_read_, buf, sizeof buf) > 0) {
  }
}

void TerminalSession::RequestFullRepaint() { g_signals.repaint = 1; }

bool TerminalSession::TakeFullRepaint() {
  if (!g_signals.repaint) return false;
  // Cleared before the work, so a signal arriving from here on asks for another repaint instead of
  // being lost. Several signals before one call count as one request.
  g_signals.repaint = 0;
  if (g_signals.resumed) {
    g_signals.resumed = 0;
    if (active_) tcsetattr(in_fd_, TCSANOW, &g_signals.raw);
  }
  return true;
}

void TerminalSession::Size(int& cols, int& rows) const {
  winsize ws{};
  // Some terminals report a size of zero; if either value is 0, both fall back, so 80 by 0 gives
  // kScreenCols by kScreenRows.
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols = ws.ws_col;
    rows = ws.ws_row;
  } else {
    cols = kScreenCols;
    rows = kScreenRows;
  }
}

}  // namespace zol::platform
