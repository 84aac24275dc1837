#include "terminal/session/keyboard_dispatch.h"

#include <string_view>

#include "platform/key_input.h"
#include "terminal/session/help_screens.h"
#include "terminal/session/receive_window.h"
#include "terminal/session/scroll_back_viewer.h"
#include "terminal/session/tool_hooks.h"
#include "terminal/session/transmit.h"
#include "terminal/tnc/modes.h"
#include "terminal/tnc/status_line.h"
#include "terminal/tnc/tnc_channel.h"

namespace zol::terminal {
namespace {

namespace scan = platform::scan;

constexpr uint8_t kBel = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kCr = 13;
constexpr uint8_t kCtrlP = 16;
constexpr uint8_t kCtrlT = 20;
constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kEsc = 27;

// A set of operating modes, one bit each.
using ModeSet = uint8_t;
constexpr ModeSet Bit(OperatingMode m) { return static_cast<ModeSet>(1u << static_cast<int>(m)); }
constexpr ModeSet kAllModes = 0x1F;
constexpr ModeSet kPacket = Bit(OperatingMode::Packet);
constexpr ModeSet kAmtor = Bit(OperatingMode::Amtor);
constexpr ModeSet kCw = Bit(OperatingMode::Cw);
constexpr ModeSet kAsciiRtty = Bit(OperatingMode::Ascii) | Bit(OperatingMode::Rtty);
constexpr ModeSet kAutoTrModes = kAsciiRtty | kCw;

// An action, then the status line repainted.
template <void (*Action)(Zol&)>
void ThenRepaint(Zol& z) {
  Action(z);
  RepaintStatusLine(z);
}

void ToggleAutoTr(Zol& z) { z.ts.AutoTR = !z.ts.AutoTR; }
void StandbyWithoutCall(Zol& z) { AmtorStandby(z, ""); }
void ConnectToPacketCall(Zol& z) {
  if (!z.ts.PacketCall.empty()) PacketConnect(z);
}

// One row of the extended-key table: the key, the modes it acts in, and what
// it does there. A key may have a row for each group of modes; in a mode no
// row names, it does nothing.
struct ExtendedKey {
  uint8_t scan;
  ModeSet modes;
  void (*action)(Zol&);
};

constexpr ExtendedKey kExtendedKeys[] = {
    {scan::kF1, kAllModes, [](Zol& z) { ShowHelpPage(z, 1); }},
    {scan::kF2, kAllModes,
     [](Zol& z) {
       ResetScreen(z);
       z.ts.StopWait = true;
     }},
    {scan::kF3, kAllModes, ClearTransmitWindow},
    {scan::kF4, kAllModes, ClearReceiveWindow},
    {scan::kF5, kAllModes, EditMessageBuffers},
    {scan::kF6, kAllModes, SaveReceiveHistory},
    {scan::kF7, kAllModes, SendTextFile},
    {scan::kAltF, kAllModes, SendTextFile},
    {scan::kF8, kCw,
     [](Zol& z) {
       CwSpeedFromReceive(z);
       z.ts.StopWait = true;
     }},
    {scan::kF9, kAllModes, OpenCountryList},
    {scan::kF10, kAllModes,
     [](Zol& z) {
       TurnToReceive(z);
       OpenLogbook(z);
     }},
    {scan::kShiftF5, kAllModes, SaveMessageFile},
    {scan::kAltF5, kAllModes, SelectMessageFile},
    // Alt-O as well, for the Linux text console, which keeps Alt-F5 for itself.
    {scan::kAltO, kAllModes, SelectMessageFile},
    {scan::kPgUp, kAllModes, ViewScrollBack},
    {scan::kAltA, kAutoTrModes, ThenRepaint<ToggleAutoTr>},
    {scan::kAltA, kAmtor, ThenRepaint<StandbyWithoutCall>},
    {scan::kAltB, kAsciiRtty, StepSpeed},
    {scan::kAltB, kAmtor, ThenRepaint<AmtorFec>},
    {scan::kAltC, kAllModes,
     [](Zol& z) {
       if (z.ts.CaptureOn) {
         CloseCapture(z);
       } else {
         OpenCapture(z);
       }
     }},
    {scan::kAltD, kPacket, PacketDisconnect},
    {scan::kAltH, kPacket, ThenRepaint<SelectHfPort>},
    {scan::kAltI, kAsciiRtty, ToggleInvert},
    {scan::kAltI, kPacket, PacketIdentify},
    {scan::kAltK, kPacket, ConnectToPacketCall},
    {scan::kAltK, kAmtor, ThenRepaint<PromptSelcall>},
    {scan::kAltL, kPacket, ThenRepaint<OpenCallList>},
    {scan::kAltL, kAmtor, ThenRepaint<AmtorListen>},
    {scan::kAltM, kAllModes,
     [](Zol& z) {
       ModeMenu(z);
       ResetScreen(z);
     }},
    {scan::kAltN, kAllModes, OpenRadiogramViewer},
    {scan::kAltP, kAllModes, OpenConfigEditor},
    {scan::kAltQ, kAllModes, [](Zol& z) { ShowHelpPage(z, 2); }},
    {scan::kAltR, kAllModes, [](Zol& z) { ShowHelpPage(z, 3); }},
    {scan::kAltS, kAsciiRtty, StepShift},
    {scan::kAltV, kPacket, ThenRepaint<SelectVhfPort>},
    {scan::kAltW, kCw,
     [](Zol& z) {
       PromptCwSpeed(z);
       z.ts.StopWait = true;
     }},
    {scan::kAltX, kAllModes, ConfirmExit},
    {scan::kAltY, kAsciiRtty, SendRyTest},
    {scan::kAltZ, kPacket, [](Zol& z) { SendCommand(z, std::string_view(&kCommandModeChar, 1)); }},
};

}  // namespace

void PollKeyboard(Zol& z) {
  TerminalState& ts = z.ts;
  if (z.console.KeyPressed()) {
    const uint8_t k = z.console.ReadKey();
    ts.LastKey = k;
    switch (k) {
      case 0:
        DispatchExtendedKey(z);
        break;
      case kCtrlT:
        ToggleTransmit(z);
        break;
      case kBackspace:
        EraseChar(z);
        break;
      case kBel:
      case kCr:
        TypeChar(z, k);
        break;
      case kCtrlZ:
        if (ts.Mode == OperatingMode::Packet) TypeChar(z, k);
        break;
      case kEsc:
        ts.EscPressed = true;  // types nothing; a file being sent stops
        break;
      default:
        if (k >= ' ' && k <= 'z') TypeChar(z, k);
        break;
    }
    // The byte read here, not the last key byte: an extended key's scan code
    // may also be 16 (Alt-Q), and a nested key may have changed the last key.
    if (k == kCtrlP) TogglePause(z);
  }
  if (HasAutoTR(ts.Mode) && ts.AutoTR && !z.typeahead.Empty()) ts.Tr = TrState::Transmit;
}

void DispatchExtendedKey(Zol& z) {
  const uint8_t sc = z.console.ReadKey();
  z.ts.LastKey = sc;
  if (sc >= scan::kAlt1 && sc <= scan::kAlt0) {
    SendMessageBuffer(z, sc == scan::kAlt0 ? 0 : sc - scan::kAlt1 + 1);
    return;
  }
  const ModeSet mode = Bit(z.ts.Mode);
  for (const ExtendedKey& key : kExtendedKeys) {
    if (key.scan == sc && (key.modes & mode) != 0) {
      key.action(z);
      return;
    }
  }
}

}  // namespace zol::terminal
