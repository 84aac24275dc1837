/*
 * Gathers the notice or changed cells, then any bell, into one reused buffer, sent in a single
 * write.
 */
#include "platform/terminal_display.h"

#include "platform/render_plan.h"

namespace zol::platform {

TerminalDisplay::TerminalDisplay(TerminalSession& session)
    : session_(session), writer_(session.Strings()) {
  out_.reserve(16 * 1024);
}

void TerminalDisplay::Present(TextScreen& screen) {
  const int bells = screen.TakeBells();
  if (!session_.Active()) return;
  if (session_.TakeFullRepaint()) full_repaint_ = true;
  out_.clear();
  if (full_repaint_) {
    int cols = 0, rows = 0;
    session_.Size(cols, rows);
    // Measured only on a full repaint; until the next one, too_small_ keeps holding back cell
    // updates.
    too_small_ = !TerminalBigEnough(cols, rows);
    if (too_small_) writer_.Notice(SmallTerminalNotice(cols, rows), out_);
  }
  if (!too_small_) writer_.Update(screen, full_repaint_, out_);
  full_repaint_ = false;
  // Outside the size check, so bells sound even under the notice.
  if (bells > 0) out_ += writer_.Strings().ring_bell;
  if (!out_.empty()) session_.Write(out_);
}

}  // namespace zol::platform
