// A source of key bytes as the PC keyboard gives them: an ordinary byte, or
// the byte 0 followed by the key's scan code (function, Alt and cursor keys).
// The terminal implementation decodes the terminal's escape sequences into
// these bytes (terminal_keyboard.h); tests use a scripted fake.
// Used from the main loop's thread only.
#pragma once

#include <cstdint>

namespace zol::platform {

// Scan codes of the extended keys ZOL uses (the byte after a 0).
namespace scan {
inline constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                         kF8 = 66, kF9 = 67, kF10 = 68;
inline constexpr uint8_t kShiftF5 = 88, kAltF5 = 108;
inline constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                         kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr uint8_t kShiftTab = 15;
// Function keys with Shift (84-93), Ctrl (94-103) and Alt (104-113): F1's
// code plus the key's number - 1.
inline constexpr uint8_t kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
// Cursor-block keys with Ctrl and Alt (the enhanced keyboard's codes).
inline constexpr uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118,
                         kCtrlHome = 119, kCtrlPgUp = 132, kCtrlUp = 141, kCtrlDown = 145,
                         kCtrlIns = 146, kCtrlDel = 147;
inline constexpr uint8_t kAltHome = 151, kAltUp = 152, kAltPgUp = 153, kAltLeft = 155,
                         kAltRight = 157, kAltEnd = 159, kAltDown = 160, kAltPgDn = 161,
                         kAltIns = 162, kAltDel = 163;
// Ctrl-2 (the NUL byte), Alt-Backspace, Alt-Enter, Alt-Tab, Alt-Esc.
inline constexpr uint8_t kNul = 3, kAltBackspace = 14, kAltEnter = 28, kAltTab = 165, kAltEsc = 1;
// Alt with the punctuation keys of the main block.
inline constexpr uint8_t kAltMinus = 130, kAltEquals = 131, kAltLeftBracket = 26,
                         kAltRightBracket = 27, kAltSemicolon = 39, kAltQuote = 40,
                         kAltBackquote = 41, kAltBackslash = 43, kAltComma = 51, kAltPeriod = 52,
                         kAltSlash = 53;
// Alt-1 .. Alt-9 are 120..128, Alt-0 is 129.
inline constexpr uint8_t kAlt1 = 120, kAlt0 = 129;
inline constexpr uint8_t kAltQ = 16, kAltW = 17, kAltE = 18, kAltR = 19, kAltT = 20, kAltY = 21,
                         kAltU = 22, kAltI = 23, kAltO = 24, kAltP = 25, kAltA = 30, kAltS = 31,
                         kAltD = 32, kAltF = 33, kAltG = 34, kAltH = 35, kAltJ = 36, kAltK = 37,
                         kAltL = 38, kAltZ = 44, kAltX = 45, kAltC = 46, kAltV = 47, kAltB = 48,
                         kAltN = 49, kAltM = 50;
}  // namespace scan

class KeyInput {
 public:
  virtual ~KeyInput() = default;
  // Takes in what the keyboard has sent, without blocking; true when a key byte waits.
  virtual bool KeyPressed() = 0;
  // The next key byte. REQUIRES: KeyPressed() returned true.
  virtual uint8_t ReadKey() = 0;
  // A descriptor that becomes readable when keyboard input arrives, for the
  // event wait; -1 when there is none (fakes).
  virtual int PollFd() const { return -1; }
  // Milliseconds until the decoder must look at the input again even without
  // new bytes (a lone Esc waiting for its time-out); -1 for none.
  virtual int PendingTimeoutMs() const { return -1; }
  // The caller has waited (a delay, the event wait): input may have come, so
  // the next KeyPressed looks at once.
  virtual void TimePassed() {}
};

}  // namespace zol::platform
