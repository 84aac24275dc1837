// PtyProgram: runs a program on a pseudo-terminal of its own and reads its
// output through a terminal emulator (libvterm), for end-to-end tests of
// ZOL's full-screen programs: start a program with environment and working
// folder, type bytes and keys, wait until the screen shows a text, read a
// row or a cell's colours, resize, send a signal, wait for the exit.
//
// The program's output is only read while a Wait... or Pump call runs, so a
// test should wait for what it expects before looking. One test thread.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace zol::e2e {

struct LaunchOptions {
  std::string path;               // the executable
  std::vector<std::string> args;  // after argv[0]
  // Set in the program's environment on top of the test's own; TERM is
  // xterm-256color and LANG C.UTF-8 (with LC_ALL and LC_CTYPE empty, so LANG
  // decides) unless given here.
  std::vector<std::pair<std::string, std::string>> env;
  std::string cwd;  // empty: the test's own
  int cols = 80;
  int rows = 25;
  // The emulator reads UTF-8; false: bytes of one character each, as a
  // terminal set to a character set of 8 bits reads them. libvterm itself
  // then shows a byte A0h-FFh as the ASCII character of its low seven bits
  // (E9h as "i"), as a terminal of seven-bit ASCII would.
  bool utf8 = true;
  // With utf8 false: bytes A0h-FFh are the Latin-1 characters of the same
  // number (E9h is e-acute) and 80h-9Fh control bytes, as on a terminal set
  // to Latin-1; what is shown of UTF-8 is then its Latin-1 misreading
  // (e-acute's C3h A9h as "Ã©").
  bool latin1 = false;
};

// One cell as the emulator shows it. Colours are palette indices 0-15
// (curses order: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta,
// 6 cyan, 7 white, 8-15 bright), or -1 for the terminal's default colour.
struct ScreenCell {
  char32_t glyph = U' ';
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
};

struct ExitStatus {
  bool exited = false;    // ended with an exit code
  int code = -1;          // when exited
  int signal = 0;         // the signal that ended it, else 0
  bool timed_out = true;  // still running at the time-out
};

// The escape sequences an xterm sends for keys, for Send().
namespace keys {
inline constexpr std::string_view kF1 = "\x1bOP", kF2 = "\x1bOQ", kF3 = "\x1bOR", kF4 = "\x1bOS",
                                  kF5 = "\x1b[15~", kF6 = "\x1b[17~", kF7 = "\x1b[18~",
                                  kF8 = "\x1b[19~", kF9 = "\x1b[20~", kF10 = "\x1b[21~",
                                  kShiftF5 = "\x1b[15;2~", kAltF5 = "\x1b[15;3~";
inline constexpr std::string_view kUp = "\x1b[A", kDown = "\x1b[B", kRight = "\x1b[C",
                                  kLeft = "\x1b[D", kHome = "\x1b[H", kEnd = "\x1b[F",
                                  kIns = "\x1b[2~", kDel = "\x1b[3~", kPgUp = "\x1b[5~",
                                  kPgDn = "\x1b[6~", kShiftTab = "\x1b[Z";
inline constexpr std::string_view kEnter = "\r", kBackspace = "\x7f", kTab = "\t", kEsc = "\x1b";
// Alt with a letter or digit: Esc and the key.
inline std::string Alt(char key) { return std::string("\x1b") + key; }
inline std::string Ctrl(char letter) { return std::string(1, static_cast<char>(letter & 0x1F)); }
}  // namespace keys

class PtyProgram {
 public:
  // The default liveness limit of the waits: everything they wait for
  // normally comes in well under a second, but a loaded machine running
  // sanitized builds in parallel can hold a program off the processor, and
  // a disk busy with those builds hold its file flushes, for many seconds.
  // A passing wait returns as soon as its condition holds; the limit only
  // keeps a failing test from hanging.
  static constexpr int kWaitLimitMs = 60000;

  // Starts the program; null with `error` set when it cannot.
  static std::unique_ptr<PtyProgram> Start(const LaunchOptions& launch, std::string& error);
  // Kills the program if it still runs.
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Types bytes (use keys:: for special keys). A lone Esc needs a pause
  // after it to be told from a sequence: SendEsc waits 100 ms after it.
  void Send(std::string_view bytes);
  void SendEsc();

  // Reads what the program has written already, then its output for `ms`
  // milliseconds more.
  void Pump(int ms);
  // Reads output until `done` holds (checked after each read) or the
  // time-out; returns whether it held.
  bool WaitUntil(const std::function<bool()>& done, int timeout_ms = kWaitLimitMs);
  // Until the screen shows `utf8_text` anywhere (within one row).
  bool WaitForText(std::string_view utf8_text, int timeout_ms = kWaitLimitMs);
  // Until nothing has arrived for `quiet_ms`: for benchmarks that count the
  // bytes of a whole burst of output. Tests wait for what they expect
  // instead; a quiet period proves nothing on a loaded machine.
  void WaitQuiet(int quiet_ms, int timeout_ms = kWaitLimitMs);

  // Row 1-25 (1-based) as UTF-8, every column, trailing blanks removed.
  std::string RowText(int row) const;
  // The whole screen, rows joined by newlines.
  std::string ScreenText() const;
  // The same, with the cells of `row` from `first_col` to `last_col` read as
  // blanks: for comparing screens that hold a field that changes by itself
  // (a clock).
  std::string ScreenTextMasking(int row, int first_col, int last_col) const;
  ScreenCell Cell(int col, int row) const;  // 1-based
  // The cursor's 1-based column and row, and whether it is visible.
  int CursorCol() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursor_visible_; }

  // Bytes the program has written to the terminal so far, and the bytes themselves.
  size_t BytesReceived() const { return bytes_received_; }
  const std::string& Output() const { return output_; }

  // Changes the terminal's size (the program gets SIGWINCH).
  void Resize(int cols, int rows);
  void Signal(int sig);
  // Reads output until the program ends or the time-out.
  ExitStatus WaitExit(int timeout_ms = kWaitLimitMs);

  // The pseudo-terminal's settings now, and as they were before the program started.
  termios Settings() const;
  const termios& InitialSettings() const { return initial_; }

  pid_t Pid() const { return pid_; }

 private:
  PtyProgram() = default;
  bool ReadOnce(int wait_ms);
  std::string RowTextMasking(int row, int first_col, int last_col) const;

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;  // kept open so the settings can be read after the program ends
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  termios initial_{};
  size_t bytes_received_ = 0;
  std::string output_;
  bool latin1_ = false;
  bool cursor_visible_ = true;
  bool reaped_ = false;
  ExitStatus status_;
  int cursor_col_ = 1, cursor_row_ = 1;

  friend struct PtyCallbacks;
};

// Empty when the two settings agree in every flag and control character,
// else which fields differ.
std::string CompareSettings(const termios& a, const termios& b);

// Where the build puts a test program (build/tests/NAME) and a program
// (build/bin/NAME), for launch.path.
std::string TestProgramPath(std::string_view name);
std::string ProgramPath(std::string_view name);

}  // namespace zol::e2e
