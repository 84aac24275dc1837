#include "platform/terminal_probe.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>

#include <clocale>
#include <cstring>

namespace zol::platform {

namespace {

bool CodesetIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// A terminfo string capability, or empty when the terminal has none. Padding
// ("$<5>") is for tputs, which a signal handler cannot call; it is dropped.
std::string Capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  std::string s = value;
  for (size_t p = s.find("$<"); p != std::string::npos; p = s.find("$<", p)) {
    const size_t end = s.find('>', p);
    if (end == std::string::npos) break;
    s.erase(p, end - p + 1);
  }
  return s;
}

}  // namespace

bool SelectUtf8Locale() {
  if (std::setlocale(LC_CTYPE, "") != nullptr && CodesetIsUtf8()) return true;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && CodesetIsUtf8()) return true;
  }
  std::setlocale(LC_CTYPE, "");
  return false;
}

const char* FallbackRestoreSequence() { return "\x1b[0m\x1b[?25h\x1b[?1049l"; }

TerminalAnswers ProbeTerminal() {
  TerminalAnswers a;
  a.palette = ChoosePalette(has_colors(), COLORS, COLOR_PAIRS);
  const std::string sgr0 = Capability("sgr0");
  const std::string cnorm = Capability("cnorm");
  const std::string rmcup = Capability("rmcup");
  if (sgr0.empty() && cnorm.empty() && rmcup.empty()) {
    a.restore_sequence = FallbackRestoreSequence();
  } else {
    a.restore_sequence = sgr0 + cnorm + rmcup;
  }
  return a;
}

}  // namespace zol::platform
