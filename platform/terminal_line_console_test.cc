// The line console on pipes in place of standard output and input: text from
// a garbled serial line reaches the terminal without its control bytes,
// code-page-437 bytes arrive as their characters in the locale's character
// set, and typed characters are read in it.
#include "platform/terminal_line_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fakes/test_locale.h"

namespace zol::platform {
namespace {

// The locale variables as a test sets them, put back afterwards: LANG as
// given (and LOCPATH when given), LC_ALL and LC_CTYPE unset so LANG decides.
class ScopedLocale {
 public:
  explicit ScopedLocale(const std::string& lang, const std::string& locpath = "") {
    for (const char* var : {"LANG", "LC_ALL", "LC_CTYPE", "LOCPATH"}) {
      const char* value = std::getenv(var);
      saved_.emplace_back(var, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(var);
    }
    setenv("LANG", lang.c_str(), 1);
    if (!locpath.empty()) setenv("LOCPATH", locpath.c_str(), 1);
  }
  ~ScopedLocale() {
    for (const auto& [var, value] : saved_) {
      if (value) {
        setenv(var.c_str(), value->c_str(), 1);
      } else {
        unsetenv(var.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// What `use` writes through a console started now, standard output being a pipe.
std::string WrittenBy(const std::function<void(TerminalLineConsole&)>& use) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const int saved_stdout = dup(STDOUT_FILENO);
  dup2(fds[1], STDOUT_FILENO);
  SystemClock clock;
  std::string error;
  {
    std::unique_ptr<TerminalLineConsole> console = TerminalLineConsole::Start(clock, error);
    EXPECT_NE(console, nullptr) << error;
    if (console) use(*console);
  }
  dup2(saved_stdout, STDOUT_FILENO);
  close(saved_stdout);
  close(fds[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  return out;
}

TEST(TerminalLineConsoleTest, WritesNoEscapeSequencesFromOutsideText) {
  const ScopedLocale utf8("C.UTF-8");
  const std::string out = WrittenBy([](TerminalLineConsole& console) {
    SystemClock clock;
    std::string second_error;
    EXPECT_EQ(TerminalLineConsole::Start(clock, second_error), nullptr);  // one at a time
    console.Write(
        "\x1b[2J\x9b"
        "5mRATE\x07\x01\x7f\r\n\x88\t!");
    console.ClearScreen();  // not a terminal: nothing
  });
  // Esc, 01h and 7Fh are left out; 9Bh (a CSI to some terminals) and 88h are
  // the glyphs code page 437 gives them.
  EXPECT_EQ(out, "[2J\u00a25mRATE\a\r\n\u00ea\t!");
}

// The full-screen display's glyph table, with no line-drawing set: frames in
// ASCII where the locale lacks them, never UTF-8 outside a UTF-8 locale.
TEST(TerminalLineConsoleTest, WritesGlyphsInTheLocalesCharacterSet) {
  // e-acute, sharp s, a double-lined frame, pound, degree, a block.
  const std::string text = "\x82 \xe1 \xc9\xcd\xbb \x9c \xf8 \xdb\r\n";
  struct Case {
    std::string lang, locpath, expected;
  };
  std::vector<Case> cases = {
      {"C.UTF-8", "", "\u00e9 \u00df \u2554\u2550\u2557 \u00a3 \u00b0 \u2588\r\n"},
      {"C", "", "e B +=+ L o #\r\n"},
      // Not installed: known by its name only, so ASCII.
      {"xx_XX.ISO-8859-1", "", "e B +=+ L o #\r\n"},
  };
  const std::string latin1_dir = zol::testing::Latin1LocaleDir();
  if (!latin1_dir.empty()) {
    cases.push_back({zol::testing::kLatin1Locale, latin1_dir, "\xe9 \xdf +=+ \xa3 \xb0 #\r\n"});
  }
  for (const Case& c : cases) {
    const ScopedLocale locale(c.lang, c.locpath);
    EXPECT_EQ(WrittenBy([&](TerminalLineConsole& console) { console.Write(text); }), c.expected)
        << c.lang;
  }
  if (latin1_dir.empty()) GTEST_SKIP() << "the build made no Latin-1 test locale";
}

// In a Latin-1 locale a typed e-acute is the byte E9h, and the key 82h.
TEST(TerminalLineConsoleTest, ReadsTypedCharactersInTheLocalesCharacterSet) {
  const std::string latin1_dir = zol::testing::Latin1LocaleDir();
  if (latin1_dir.empty()) GTEST_SKIP() << "the build made no Latin-1 test locale";
  struct Case {
    std::string lang, locpath, typed, keys;
  };
  const std::vector<Case> cases = {
      {zol::testing::kLatin1Locale, latin1_dir, "\xe9\xf1\xa3x", "\x82\xa4\x9cx"},
      {"C.UTF-8", "", "\xc3\xa9\xc3\xb1\xc2\xa3x", "\x82\xa4\x9cx"},
      // A UTF-8 terminal behind LANG=C: its characters still arrive.
      {"C", "", "\xc3\xa9x", "\x82x"},
  };
  for (const Case& c : cases) {
    const ScopedLocale locale(c.lang, c.locpath);
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    const int saved_stdin = dup(STDIN_FILENO);
    dup2(in[0], STDIN_FILENO);
    close(in[0]);
    ASSERT_EQ(write(in[1], c.typed.data(), c.typed.size()), static_cast<ssize_t>(c.typed.size()));
    close(in[1]);
    std::string keys;
    WrittenBy([&](TerminalLineConsole& console) {
      // The pipe holds everything already: each wait ends at once.
      while (keys.size() < c.keys.size() && !console.InputEnded()) {
        if (console.KeyPressed()) {
          keys.push_back(static_cast<char>(console.ReadKey()));
        } else {
          console.Wait(100);
        }
      }
    });
    dup2(saved_stdin, STDIN_FILENO);
    close(saved_stdin);
    EXPECT_EQ(keys, c.keys) << c.lang;
  }
}

}  // namespace
}  // namespace zol::platform
