#include "platform/terminal_probe.h"

#include <term.h>

#include <cstdlib>

namespace zol::platform {

namespace {

// Padding ("$<5>") is for tputs; ZOL writes the strings itself, so it is dropped.
std::string WithoutPadding(const char* value) {
  std::string s = value;
  for (size_t p = s.find("$<"); p != std::string::npos; p = s.find("$<", p)) {
    const size_t end = s.find('>', p);
    if (end == std::string::npos) break;
    s.erase(p, end - p + 1);
  }
  return s;
}

// A terminfo string capability, or empty when the terminal has none.
std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return WithoutPadding(value);
}

bool Flag(const char* name) { return tigetflag(name) > 0; }

// A parameterised capability as a function; the template is kept by value
// because terminfo's storage goes away with ReleaseTerminal.
std::function<std::string(int)> OneParameter(const std::string& cap) {
  return [cap](int n) { return WithoutPadding(tiparm(cap.c_str(), n)); };
}

}  // namespace

const char* FallbackRestoreSequence() { return "\x1b[0m\x1b[?25h\x1b[?1049l"; }

bool ProbeTerminal(int fd, TerminalAnswers& a, std::string& error) {
  int status = 0;
  if (setupterm(nullptr, fd, &status) != 0) {
    const char* term = std::getenv("TERM");
    error = std::string("ZOL cannot drive this terminal: its type (TERM=") +
            (term != nullptr ? term : "") + ") is unknown.";
    return false;
  }
  const std::string cup = Capability("cup");
  if (cup.empty()) {
    error = "ZOL cannot drive this terminal: it cannot place its cursor.";
    ReleaseTerminal();
    return false;
  }
  TerminalStrings& s = a.strings;
  const std::string setaf = Capability("setaf");
  const std::string setab = Capability("setab");
  const bool colours = !setaf.empty() && !setab.empty();
  s.palette = colours ? ChoosePalette(tigetnum("colors")) : PaletteKind::kMonochrome;
  s.move_to = [cup](int row, int col) { return WithoutPadding(tiparm(cup.c_str(), row, col)); };
  if (colours) {
    s.foreground = OneParameter(setaf);
    s.background = OneParameter(setab);
  }
  s.attributes_off = Capability("sgr0");
  s.bold = Capability("bold");
  s.reverse = Capability("rev");
  s.clear_all = Capability("clear");
  if (s.clear_all.empty()) s.clear_all = s.move_to(0, 0) + Capability("ed");
  s.hide_cursor = Capability("civis");
  s.show_cursor = Capability("cnorm");
  s.ring_bell = Capability("bel");
  if (s.ring_bell.empty()) s.ring_bell = "\a";
  s.last_cell_scrolls = Flag("am") && !Flag("xenl");

  const std::string smcup = Capability("smcup");
  const std::string rmcup = Capability("rmcup");
  a.enter_sequence = smcup;
  a.restore_sequence = s.attributes_off + s.show_cursor;
  // Without an alternate screen ZOL's screen stays; the shell goes on below it.
  a.restore_sequence += rmcup.empty() ? s.move_to(24, 0) + "\r\n" : rmcup;
  return true;
}

void ReleaseTerminal() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

}  // namespace zol::platform
