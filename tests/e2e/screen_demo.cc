// A tiny full-screen program over the real platform layer, for the
// end-to-end tests and the display benchmark: it takes the terminal, draws a
// fixed screen of glyphs and colours, and shows the key bytes it reads.
//
// Keys: q ends normally; x ends with a message for the user after the
// terminal is given back; e calls exit(3) at once, as a fatal error report
// would; s crashes with SIGSEGV; b flips one character
// (column 40, row 12) between A and B and changes nothing else. SIGTERM and
// SIGHUP end it through its normal path with exit code 0.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/event_waiter.h"
#include "platform/screen.h"
#include "platform/terminal_display.h"
#include "platform/terminal_keyboard.h"
#include "platform/terminal_session.h"

using namespace zol::platform;

namespace {

void Draw(TextScreen& s) {
  s.SetTextAttr(0x07);
  s.ClrScr();
  s.SetTextAttr(0x1E);  // yellow on blue
  s.GotoXY(1, 1);
  s.Write("ZOL screen demo");
  s.SetTextAttr(0x07);
  s.GotoXY(1, 2);
  // Control bytes, DEL and the upper half, all as glyphs.
  for (uint8_t b :
       {1, 2, 3, 7, 8, 9, 10, 13, 27, 31, 24, 25, 127, 254, 0xC9, 0xCD, 0xBB, 0x82, 0xE1}) {
    s.PutGlyph(b);
  }
  for (int fg = 0; fg < 16; ++fg)
    s.SetCell(CellIndex(1 + fg, 3), static_cast<uint8_t>('A' + fg), static_cast<uint8_t>(fg));
  for (int bg = 0; bg < 8; ++bg) {
    s.SetCell(CellIndex(1 + bg, 4), static_cast<uint8_t>('a' + bg),
              static_cast<uint8_t>(bg << 4 | 15));
  }
  s.SetCell(CellIndex(40, 12), 'A', 0x07);
  s.GotoXY(1, 25);
  s.Write("q quit  x message  s crash  b bench");
  s.GotoXY(1, 5);
  s.Write("KEYS:");
}

void ShowKey(TextScreen& s, std::string& keys, uint8_t k) {
  char hex[4];
  std::snprintf(hex, sizeof hex, " %02X", k);
  keys += hex;
  if (keys.size() > 72) keys.erase(0, keys.size() - 72);
  s.GotoXY(6, 5);
  s.ClrEol();
  s.Write(keys);
}

}  // namespace

int main() {
  std::string error;
  auto session = TerminalSession::Start(error);
  if (!session) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  SystemClock clock;
  TextScreen screen;
  TerminalDisplay display(*session);
  TerminalKeyboard keyboard(session->InputFd(), clock, session.get());
  PollEventWaiter waiter(keyboard, session.get());
  Console console(screen, display, keyboard, clock, &waiter);
  console.SetStopSource(session.get());

  Draw(screen);
  std::string keys;
  try {
    while (true) {
      const uint8_t k = console.ReadKey();
      if (k == 'q') break;
      if (k == 'x') {
        session->PrintAfterRestore("COM1 not installed.\n");
        break;
      }
      if (k == 's') std::raise(SIGSEGV);
      if (k == 'e') std::exit(3);
      if (k == 'b') {
        const int cell = CellIndex(40, 12);
        screen.SetChar(cell, screen.CharAt(cell) == 'A' ? 'B' : 'A');
        console.Present();
        continue;
      }
      ShowKey(screen, keys, k);
    }
  } catch (const Terminated&) {
    session->PrintAfterRestore("screen demo ended by a signal\n");
  }
  session->Restore();
  return 0;
}
