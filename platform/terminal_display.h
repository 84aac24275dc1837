// TerminalDisplay: shows the text screen model on the real terminal through
// ncursesw. Every cell is written as the Unicode glyph of its code-page-437
// byte in its PC colours (pc_palette.h); no byte of the model ever reaches
// the terminal raw, so a received Esc shows as its arrow glyph. Only cells
// that differ from the image shown last are written (render_plan.h); a full
// repaint follows the start, a resize, a resumed job and Ctrl-L. A terminal
// smaller than 80x25 shows only a notice saying so, until it is big enough.
//
// Built once at start-up over the TerminalSession; Console calls Present
// from the main loop's thread.
#pragma once

#include <vector>

#include "platform/display.h"
#include "platform/render_plan.h"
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
  void CheckSize();
  void ShowNotice();

  TerminalSession& session_;
  ScreenImage shown_{};
  std::vector<CellRun> runs_;
  bool full_repaint_ = true;
  bool too_small_ = false;
  int cursor_shown_ = -1;  // -1 unknown, else 0 hidden, 1 visible
};

}  // namespace zol::platform
