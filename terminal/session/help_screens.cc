/*
 * Draws the help texts and the exit question over the terminal and puts the terminal back
 * afterwards. The help pages and the exit box share one pattern: SaveTerminalScreen comes first,
 * then the drawing and the key wait, and RestoreTerminalScreen last. The key line of row 25 is no
 * overlay: it is painted in place from the current mode and hands the cursor back to the sent
 * text.
 */
#include "terminal/session/help_screens.h"

#include <algorithm>

#include "platform/screen.h"
#include "platform/screen_cells.h"
#include "terminal/core/regions.h"

namespace zol::terminal {
namespace {

constexpr int kKeyHelpRow = 25;  // whatever Aux_line says
constexpr std::string_view kCwHelp =
    " ^P pause   AS %    AR +     <<< F1 for Help >>>    BT =   SK #   KN (  ^T T/R ";
constexpr std::string_view kAsciiRttyHelp =
    " ^P pause                    <<< F1 for Help >>>                        ^T T/R ";
constexpr std::string_view kAmtorHelp =
    " ALT <K> call station   <L> listen mode   <A> A/B mode  <B> FEC mode B  ^T T/R ";
constexpr std::string_view kPacketHelp =
    " ALT <D>is<K>onnect  <L>calllist  <H>f <V>hf  <I>id  <Z>cmd  <X>exit  <F1> help";
// At 79 characters a text ends in column 79, so column 80 stays the blank that ClearRowFrom left.
static_assert(kCwHelp.size() == 79 && kAsciiRttyHelp.size() == 79 && kAmtorHelp.size() == 79 &&
              kPacketHelp.size() == 79);

constexpr std::string_view kExitQuestion = "Exit to DOS <Y/N> ..";
// The exit box: columns 6-29 of rows 6-8.
constexpr int kBoxLeft = 6, kBoxTop = 6, kBoxRight = 29, kBoxBottom = 8;

}  // namespace

std::string_view KeyHelpText(OperatingMode mode) {
  switch (mode) {
    case OperatingMode::Cw:
      return kCwHelp;
    case OperatingMode::Amtor:
      return kAmtorHelp;
    case OperatingMode::Packet:
      return kPacketHelp;
    case OperatingMode::Ascii:
    case OperatingMode::Rtty:
      break;
  }
  return kAsciiRttyHelp;
}

void ShowKeyHelpLine(Zol& z) {
  platform::TextScreen& s = z.screen;
  SelectRegionColours(z, ScreenRegion::Aux);
  platform::ClearRowFrom(s, 1, kKeyHelpRow);
  const std::string_view text = KeyHelpText(z.ts.Mode);
  for (size_t i = 0; i < text.size(); ++i) {
    platform::PutCellGlyph(s, static_cast<int>(i) + 1, kKeyHelpRow, static_cast<uint8_t>(text[i]));
  }
  // Cells count from 1, so a sent column of 0 is raised to column 1.
  platform::CursorToCell(s, std::max(z.ts.SentCursor.Col, 1), z.ts.SentCursor.Row);
}

void ShowHelpPage(Zol& z, int page) {
  // A page out of range returns before anything is saved or drawn. Page 1 is element 0 of the
  // array.
  if (page < 1 || page > static_cast<int>(z.images.HelpPage.size())) return;
  platform::TextScreen& s = z.screen;
  SaveTerminalScreen(z);
  s.Restore(z.images.HelpPage[page - 1]);
  FullScreenWindow(z);
  SelectRegionColours(z, ScreenRegion::Help);
  platform::CursorToCell(s, 40, 24);
  if (page == 1) {
    // The key stays in the keyboard buffer and acts once the terminal polls again.
    while (!z.console.KeyPressed()) z.console.WaitForEvent(1000);
  } else {
    // Blocks for the first key; the loop then drains what is waiting, so that none of it is typed
    // into the terminal afterwards.
    z.console.ReadKey();
    while (z.console.KeyPressed()) z.console.ReadKey();
  }
  RestoreTerminalScreen(z);
}

void ConfirmExit(Zol& z) {
  platform::TextScreen& s = z.screen;
  SaveTerminalScreen(z);
  SelectRegionColours(z, ScreenRegion::Prompt);
  s.Window(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  s.ClrScr();
  s.GotoXY(1, 2);
  s.Write(kExitQuestion);
  for (;;) {
    const uint8_t k = z.console.ReadKey();
    if (k == 0) {
      // An extended key: its scan code (Alt-2 is 121, "y") is no answer.
      z.console.ReadKey();
      continue;
    }
    if (k == 'Y' || k == 'y') {
      // The flag is just set here; the box is still taken down below.
      z.ts.ExitRequested = true;
      break;
    }
    if (k == 'N' || k == 'n') break;
  }
  RestoreTerminalScreen(z);
}

}  // namespace zol::terminal
