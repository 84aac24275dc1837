// TerminalDisplay: shows the text screen model on the real terminal. Every
// cell is written as the Unicode glyph of its code-page-437 byte in its PC
// colours, and only cells that differ from what the terminal shows
// (screen_writer.h); a full repaint follows the start, a resize, a resumed
// job and Ctrl-L. A terminal smaller than 80x25 shows only a notice saying
// so, until it is big enough.
//
// The bytes are made from the terminal's terminfo strings and written
// directly rather than through curses' own screen update, which resets the
// attributes after every update and so costs more bytes than the change.
//
// Built once at start-up over the TerminalSession; Console calls Present
// from the main loop's thread.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/screen_writer.h"
#include "platform/terminal_session.h"

namespace zol::platform {

class TerminalDisplay final : public Display {
 public:
  explicit TerminalDisplay(TerminalSession& session);

  // Nothing (but taking the bells) once the session has given the terminal back.
  void Present(TextScreen& screen) override;
  // The next Present repaints every cell and checks the terminal's size.
  void ForceFullRepaint() { full_repaint_ = true; }

 private:
  TerminalSession& session_;
  ScreenWriter writer_;
  std::string out_;
  bool full_repaint_ = true;
  bool too_small_ = false;
};

}  // namespace zol::platform
