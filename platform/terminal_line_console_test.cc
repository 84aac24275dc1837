// The line console's output on a pipe in place of standard output: text from
// a garbled serial line reaches the terminal without its control bytes, and
// code-page-437 bytes arrive as their characters.
#include "platform/terminal_line_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zol::platform {
namespace {

TEST(TerminalLineConsoleTest, WritesNoEscapeSequencesFromOutsideText) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int saved_stdout = dup(STDOUT_FILENO);
  ASSERT_GE(saved_stdout, 0);
  ASSERT_GE(dup2(fds[1], STDOUT_FILENO), 0);

  SystemClock clock;
  std::string error;
  {
    std::unique_ptr<TerminalLineConsole> console = TerminalLineConsole::Start(clock, error);
    ASSERT_NE(console, nullptr) << error;
    std::string second_error;
    EXPECT_EQ(TerminalLineConsole::Start(clock, second_error), nullptr);  // one at a time
    console->Write(
        "\x1b[2J\x9b"
        "5mRATE\x07\x01\x7f\r\n\x88\t!");
    console->ClearScreen();  // not a terminal: nothing
  }
  dup2(saved_stdout, STDOUT_FILENO);
  close(saved_stdout);
  close(fds[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  // Esc, 01h and 7Fh are left out; 9Bh (a CSI to some terminals) and 88h are
  // the glyphs code page 437 gives them.
  EXPECT_EQ(out, "[2J\u00a25mRATE\a\r\n\u00ea\t!");
}

}  // namespace
}  // namespace zol::platform
