/*
 * Runs a program on a pseudo-terminal and feeds what it writes into a libvterm screen, so that a
 * test can ask what a user would see. Start opens the terminal, forks and sets up the emulator.
 * From then on ReadOnce carries bytes from the master into output_ and the screen, and Send and
 * the waiting methods call it to keep the program from blocking. Cell, RowText and the cursor
 * getters show the state as of the last read, so a test pumps or waits before it looks.
 */
#include "e2e/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/cp437.h"

namespace zol::e2e {

namespace {

// From the steady clock, so that setting the system time cannot stretch or cut a deadline.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Gives the palette index, or -1 for the terminal's default colour, which is thus kept apart from
// an explicit black (0).
int ColourIndex(const VTermColor& c, bool is_fg) {
  if (is_fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;  // an RGB colour: not one ZOL uses
}

}  // namespace

// libvterm hands back the PtyProgram as `user`. Start passes the address of the heap object, which
// stays the same when the unique_ptr is returned and moved.
struct PtyCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<PtyProgram*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = val->boolean;
    return 1;
  }
  static int MoveCursor(VTermPos pos, VTermPos, int, void* user) {
    auto* self = static_cast<PtyProgram*>(user);
    // libvterm counts from 0, the tests from 1: its row 4, column 8 is row 5, column 9 here.
    self->cursor_row_ = pos.row + 1;
    self->cursor_col_ = pos.col + 1;
    return 1;
  }
  // Answers the program's queries (device attributes, cursor reports) as a terminal would.
  static void Output(const char* s, size_t len, void* user) {
    auto* self = static_cast<PtyProgram*>(user);
    [[maybe_unused]] ssize_t n = write(self->master_, s, len);
  }
};

namespace {
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,                    // damage
    nullptr,                    // moverect
    PtyCallbacks::MoveCursor,   // movecursor
    PtyCallbacks::SetTermProp,  // settermprop
    nullptr,                    // bell
    nullptr,                    // resize
    nullptr,                    // sb_pushline
    nullptr,                    // sb_popline
};
}  // namespace

// On failure sets `error` and returns null; the destructor then closes whatever had been opened.
std::unique_ptr<PtyProgram> PtyProgram::Start(const LaunchOptions& launch, std::string& error) {
  std::unique_ptr<PtyProgram> p(new PtyProgram());
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(launch.cols);
  ws.ws_row = static_cast<unsigned short>(launch.rows);
  if (openpty(&p->master_, &p->slave_, nullptr, nullptr, &ws) != 0) {
    error = std::string("openpty: ") + std::strerror(errno);
    return nullptr;
  }
  // The program gets the terminal through the dup2 copies, which do not inherit this flag. Without
  // it, the program would also hold the master and a spare slave.
  fcntl(p->master_, F_SETFD, FD_CLOEXEC);
  fcntl(p->slave_, F_SETFD, FD_CLOEXEC);
  // Taken before the program can change anything, as the measure for CompareSettings afterwards.
  tcgetattr(p->slave_, &p->initial_);

  std::vector<std::pair<std::string, std::string>> env = {
      {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", ""}, {"LC_CTYPE", ""}};
  // The child applies the list in order and overwrites, so these entries win: LANG=C here replaces
  // C.UTF-8.
  for (const auto& kv : launch.env) env.push_back(kv);
  std::vector<std::string> argv_store = {launch.path};
  for (const auto& a : launch.args) argv_store.push_back(a);
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    return nullptr;
  }
  if (pid == 0) {
    // The child: the pty becomes its controlling terminal and standard streams.
    setsid();
    // Works only for a session leader without a controlling terminal, so setsid comes first. It is
    // what lets the SIGWINCH caused by Resize reach the program.
    ioctl(p->slave_, TIOCSCTTY, 0);
    dup2(p->slave_, 0);
    dup2(p->slave_, 1);
    dup2(p->slave_, 2);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    if (!launch.cwd.empty() && chdir(launch.cwd.c_str()) != 0) _exit(126);
    // Signals the test runner ignores stay ignored across exec; give the program the defaults.
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP}) signal(sig, SIG_DFL);
    // The signal mask also survives exec; a signal left blocked would not be delivered to the
    // program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  p->pid_ = pid;
  // With a blocking master, Send could wait for the program to read while the program waits for
  // its output to be read.
  fcntl(p->master_, F_SETFL, fcntl(p->master_, F_GETFL) | O_NONBLOCK);

  p->vt_ = vterm_new(launch.rows, launch.cols);
  // Latin-1 is read here and handed on as UTF-8 (ReadOnce): libvterm has
  // no Latin-1 set of its own.
  p->latin1_ = !launch.utf8 && launch.latin1;
  vterm_set_utf8(p->vt_, launch.utf8 || p->latin1_ ? 1 : 0);
  vterm_output_set_callback(p->vt_, PtyCallbacks::Output, p.get());
  p->screen_ = vterm_obtain_screen(p->vt_);
  vterm_screen_set_callbacks(p->screen_, &kScreenCallbacks, p.get());
  // Without this libvterm keeps no second buffer, and the program's picture would stay after it
  // leaves the alternate screen.
  vterm_screen_enable_altscreen(p->screen_, 1);
  vterm_screen_reset(p->screen_, 1);
  return p;
}

PtyProgram::~PtyProgram() {
  // A reaped pid may belong to another process by now, so it is not killed.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (vt_ != nullptr) vterm_free(vt_);
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

void PtyProgram::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      // A write may take only a part: if 6 bytes of 10 went, the last 4 go round again.
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else {
      ReadOnce(5);  // the program is busy: keep its output flowing meanwhile
    }
  }
}

void PtyProgram::SendEsc() {
  Send("\x1b");
  // The pause keeps the next key from following so closely that the program reads Esc and key as
  // one sequence.
  Pump(100);
}

// True when bytes came in. It reads at most 4096 at a time, so callers drain the terminal by
// repeating it with no wait.
bool PtyProgram::ReadOnce(int wait_ms) {
  pollfd pfd{master_, POLLIN, 0};
  if (poll(&pfd, 1, wait_ms) <= 0) return false;
  char buf[4096];
  const ssize_t n = read(master_, buf, sizeof buf);
  if (n <= 0) return false;
  bytes_received_ += static_cast<size_t>(n);
  output_.append(buf, static_cast<size_t>(n));
  if (latin1_) {
    std::string utf8;
    for (ssize_t i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(buf[i]);
      if (b < 0x80) {
        utf8.push_back(static_cast<char>(b));
      } else if (b < 0xA0) {
        // A C1 control byte, as its seven-bit form: 9Bh is Esc [.
        utf8.push_back('\x1b');
        utf8.push_back(static_cast<char>(b - 0x40));
      } else {
        // A0h to FFh take two bytes in UTF-8: e-acute, E9h, becomes C3h A9h.
        utf8.push_back(static_cast<char>(0xC0 | (b >> 6)));
        utf8.push_back(static_cast<char>(0x80 | (b & 0x3F)));
      }
    }
    vterm_input_write(vt_, utf8.data(), utf8.size());
  } else {
    vterm_input_write(vt_, buf, static_cast<size_t>(n));
  }
  vterm_screen_flush_damage(screen_);
  return true;
}

void PtyProgram::Pump(int ms) {
  while (ReadOnce(0)) {
  }
  const int64_t end = NowMs() + ms;
  // ReadOnce returns as soon as something arrives, so it is called again with the time that
  // remains.
  for (int64_t now = NowMs(); now < end; now = NowMs()) ReadOnce(static_cast<int>(end - now));
}

bool PtyProgram::WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  const int64_t end = NowMs() + timeout_ms;
  while (true) {
    // Drained before done() is asked, so that it judges the newest screen; it is asked at least
    // once, even with a timeout of 0.
    while (ReadOnce(0)) {
    }
    if (done()) return true;
    const int64_t now = NowMs();
    if (now >= end) return false;
    // At most 20 ms at a time, since done() may depend on something that brings no terminal
    // output.
    ReadOnce(static_cast<int>(std::min<int64_t>(end - now, 20)));
  }
}

bool PtyProgram::WaitForText(std::string_view utf8_text, int timeout_ms) {
  // Looks row by row, so a text that wraps onto the next row is not found.
  return WaitUntil(
      [&] {
        int rows = 0, cols = 0;
        vterm_get_size(vt_, &rows, &cols);
        for (int r = 1; r <= rows; ++r) {
          if (RowText(r).find(utf8_text) != std::string::npos) return true;
        }
        return false;
      },
      timeout_ms);
}

void PtyProgram::WaitQuiet(int quiet_ms, int timeout_ms) {
  const int64_t end = NowMs() + timeout_ms;
  int64_t last = NowMs();
  // Each arrival restarts the quiet time. Reaching the timeout ends the wait too, without telling
  // the caller.
  while (NowMs() < end && NowMs() - last < quiet_ms) {
    if (ReadOnce(5)) last = NowMs();
  }
}

// The range 0 to -1 is empty, so nothing is masked.
std::string PtyProgram::RowText(int row) const { return RowTextMasking(row, 0, -1); }

std::string PtyProgram::RowTextMasking(int row, int first_col, int last_col) const {
  int rows = 0, cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  std::string out;
  if (row < 1 || row > rows) return out;
  for (int c = 0; c < cols; ++c) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, c}, &cell);
    if (cell.width == 0) continue;  // the right half of a wide character
    const bool masked = c + 1 >= first_col && c + 1 <= last_col;
    // Empty and masked cells become spaces so that later columns keep their place. Trailing spaces
    // go afterwards: "ab" and 78 blank cells read as "ab".
    platform::AppendUtf8(cell.chars[0] == 0 || masked ? U' ' : static_cast<char32_t>(cell.chars[0]),
                         out);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Rows count from 1, so row 0 matches none and no masking is done.
std::string PtyProgram::ScreenText() const { return ScreenTextMasking(0, 0, -1); }

std::string PtyProgram::ScreenTextMasking(int row, int first_col, int last_col) const {
  int rows = 0, cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  std::string out;
  for (int r = 1; r <= rows; ++r) {
    out += (r == row ? RowTextMasking(r, first_col, last_col) : RowText(r)) + "\n";
  }
  return out;
}

ScreenCell PtyProgram::Cell(int col, int row) const {
  VTermScreenCell cell;
  ScreenCell out;
  // Outside the screen the caller gets a default ScreenCell.
  if (vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell) == 0) return out;
  out.glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  out.fg = ColourIndex(cell.fg, true);
  out.bg = ColourIndex(cell.bg, false);
  out.bold = cell.attrs.bold;
  out.reverse = cell.attrs.reverse;
  return out;
}

int PtyProgram::CursorCol() const { return cursor_col_; }
int PtyProgram::CursorRow() const { return cursor_row_; }

void PtyProgram::Resize(int cols, int rows) {
  // The emulator changes size first, so it is ready when the program redraws for the new one.
  vterm_set_size(vt_, rows, cols);
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the program
}

void PtyProgram::Signal(int sig) {
  if (pid_ > 0 && !reaped_) kill(pid_, sig);
}

ExitStatus PtyProgram::WaitExit(int timeout_ms) {
  // waitpid can hand over the status only once, so later calls get the stored one.
  if (reaped_) return status_;
  const int64_t end = NowMs() + timeout_ms;
  while (true) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      status_.timed_out = false;
      status_.exited = WIFEXITED(status);
      status_.code = status_.exited ? WEXITSTATUS(status) : -1;
      status_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      // The last output, such as the sequences that restore the screen, has to be in the emulator
      // before the test looks.
      while (ReadOnce(0)) {
      }
      return status_;
    }
    // The program is not reaped here, so a later call can still wait for it.
    if (NowMs() >= end) return ExitStatus{};
    ReadOnce(10);
  }
}

termios PtyProgram::Settings() const {
  termios t{};
  // The slave is kept open on this side so that the settings can be read even after the program
  // has ended.
  tcgetattr(slave_, &t);
  return t;
}

// Names each field that differs, and returns an empty string when the settings match.
std::string CompareSettings(const termios& a, const termios& b) {
  std::string diff;
  auto flag = [&](const char* name, tcflag_t x, tcflag_t y) {
    if (x != y)
      diff += std::string(name) + " " + std::to_string(x) + " != " + std::to_string(y) + "; ";
  };
  flag("c_iflag", a.c_iflag, b.c_iflag);
  flag("c_oflag", a.c_oflag, b.c_oflag);
  flag("c_cflag", a.c_cflag, b.c_cflag);
  flag("c_lflag", a.c_lflag, b.c_lflag);
  for (int i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) diff += "c_cc[" + std::to_string(i) + "]; ";
  }
  if (cfgetispeed(&a) != cfgetispeed(&b) || cfgetospeed(&a) != cfgetospeed(&b)) diff += "speed; ";
  return diff;
}

// Only builds the path; a program that is not there shows later as exit code 127 from the child in
// Start.
std::string TestProgramPath(std::string_view name) {
  return std::string(ZOL_E2E_TEST_PROGRAM_DIR) + "/" + std::string(name);
}

std::string ProgramPath(std::string_view name) {
  return std::string(ZOL_E2E_PROGRAM_DIR) + "/" + std::string(name);
}

}  // namespace zol::e2e
