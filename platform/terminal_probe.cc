#include "platform/terminal_probe.h"

#include <langinfo.h>
#include <locale.h>
#include <term.h>
#include <wchar.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <utility>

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

// The name of the locale the terminal runs in, as the C library picks it.
std::string LocaleName() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "C";
}

bool NameSaysUtf8(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
}

// The bytes of `cp` in the current thread's locale; empty when its character
// set lacks it. In a set of one byte per character, 80h-9Fh are control
// characters to the terminal, so they never stand for a glyph.
std::string InThreadLocale(char32_t cp) {
  char buf[MB_LEN_MAX];
  mbstate_t state{};
  const size_t n = wcrtomb(buf, static_cast<wchar_t>(cp), &state);
  if (n == static_cast<size_t>(-1) || n == 0) return {};
  if (n == 1 && static_cast<unsigned char>(buf[0]) < 0xA0) return {};
  return std::string(buf, n);
}

// The character of byte b in the current thread's locale, if it is one.
std::optional<char32_t> ByteInThreadLocale(uint8_t b) {
  const char c = static_cast<char>(b);
  wchar_t wc = 0;
  mbstate_t state{};
  if (mbrtowc(&wc, &c, 1, &state) != 1) return std::nullopt;
  return static_cast<char32_t>(wc);
}

// The keys of the current thread's locale, where its set has one byte per
// character and characters among the bytes 80h-FFh.
std::optional<OneByteKeys> KeysInThreadLocale() {
  if (MB_CUR_MAX != 1) return std::nullopt;
  for (int b = 0xA0; b <= 0xFF; ++b) {
    if (ByteInThreadLocale(static_cast<uint8_t>(b))) return OneByteKeysOf(ByteInThreadLocale);
  }
  return std::nullopt;
}

// How glyphs are written and keys read, with the line-drawing strings and
// the enabling sequence where the line-drawing set is used.
void ChooseGlyphs(TerminalAnswers& a) {
  TerminalStrings& s = a.strings;
  const std::string smacs = Capability("smacs");
  const std::string rmacs = Capability("rmacs");
  const std::string acsc = smacs.empty() || rmacs.empty() ? std::string() : Capability("acsc");
  LocaleCharset charset = ReadLocaleCharset(acsc);
  if (charset.utf8) return;
  s.glyphs = std::move(charset.glyphs);
  a.key_charset = std::move(charset.keys);
  if (!acsc.empty()) {
    s.enter_line_drawing = smacs;
    s.exit_line_drawing = rmacs;
    a.enter_sequence += Capability("enacs");
  }
}

}  // namespace

LocaleCharset ReadLocaleCharset(std::string_view acsc) {
  LocaleCharset charset;
  const locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) {
    // A locale that is not installed: its name tells the character set, and
    // of a set other than UTF-8 nothing but ASCII is known.
    if (NameSaysUtf8(LocaleName())) return charset;
    charset.utf8 = false;
    charset.glyphs = NarrowGlyphs([](char32_t) { return std::string(); }, acsc);
    return charset;
  }
  if (std::string(nl_langinfo_l(CODESET, loc)) != "UTF-8") {
    charset.utf8 = false;
    const locale_t before = uselocale(loc);
    charset.glyphs = NarrowGlyphs(InThreadLocale, acsc);
    charset.keys = KeysInThreadLocale();
    uselocale(before);
  }
  freelocale(loc);
  return charset;
}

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
  ChooseGlyphs(a);
  // The line-drawing set is left too, so that the shell's text is text again.
  a.restore_sequence = s.exit_line_drawing + s.attributes_off + s.show_cursor;
  // Without an alternate screen ZOL's screen stays; the shell goes on below it.
  a.restore_sequence += rmcup.empty() ? s.move_to(24, 0) + "\r\n" : rmcup;
  return true;
}

void ReleaseTerminal() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

}  // namespace zol::platform
