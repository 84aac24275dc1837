// TerminalState: the one record through which the terminal's parts share what
// mode the TNC is in and what the terminal is doing. Created zeroed, filled by
// StartUp, then read and written by the main loop and what it calls; never by
// the serial receive thread.
#pragma once

#include <cstdint>
#include <string>

namespace zol::terminal {

enum class OperatingMode : uint8_t { Ascii = 0, Rtty = 1, Cw = 2, Amtor = 3, Packet = 4 };
enum class TrState : uint8_t { Receive = 0, Transmit = 1, Duplex = 2 };
enum class AmtorState : uint8_t { Standby = 0, Listen = 1, Fec = 2, Calling = 3 };
enum class PacketPort : uint8_t { Hf = 0, Vhf = 1 };

// A column and row on the whole screen, 1-based.
struct ScreenPos {
  int Col = 0;
  int Row = 0;
};

struct TerminalState {
  OperatingMode Mode = OperatingMode::Ascii;
  TrState Tr = TrState::Receive;
  AmtorState Amtor = AmtorState::Standby;
  PacketPort Port = PacketPort::Hf;
  bool TxKeyed = false;
  bool AutoTR = false;
  bool Paused = false;
  bool Invert = false;
  bool CaptureOn = false;
  bool ExitRequested = false;
  bool StopWait = false;
  int16_t SpeedIndex = 0;      // into SpeedTable, 0-8
  int16_t ShiftIndex = 0;      // into ShiftTable, 0-3
  std::string CwXmtSpeedText;  // at most 2 characters
  std::string CwRcvSpeedText;  // at most 2 characters
  std::string Selcall;         // at most 255 characters
  std::string PacketCall;      // at most 255 characters

  // Transmit side.
  ScreenPos TypingCursor;        // where the next typed character is echoed
  ScreenPos SentCursor;          // the last character sent; column 0 = before column 1
  int SentCell = 0;              // cell index of the character being sent
  int16_t TurnOffCountdown = 0;  // tenths of a second left
  uint8_t LastSentChar = 0;
  uint8_t LastKey = 0;      // last key byte read (for an extended key, its scan code)
  bool EscPressed = false;  // PollKeyboard read the Esc key (file transmit clears and watches it)

  // Receive side.
  ScreenPos ReceiveCursor;  // where the receive window writes its next character
  uint8_t LastReceivedChar = 0;

  // Clock: the last time text painted on the status line.
  std::string LastShownTime = "     ";
};

}  // namespace zol::terminal
