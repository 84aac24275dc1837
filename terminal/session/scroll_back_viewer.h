// The scroll-back viewer (PgUp): a modal view of the 1000-line history in
// the receive window, with its keys on the status row. Home and End go to
// the oldest and the newest lines, PgUp and PgDn page, the arrows scroll one
// line, and F finds a text: it asks for it on the status row (offering the
// last one), finds its next older occurrence, newest first, with letters of
// either case matching, shows that line and highlights the match; F again
// right after a find goes on to the next older one. A text with no (further)
// occurrence is reported on the status row. Esc puts the screen back as it
// was.
//
// Called by the key dispatch (PgUp); main loop's thread only. Reception
// waits in the ring while the viewer is up.
#pragma once

#include <optional>
#include <string_view>

#include "terminal/core/scroll_back.h"
#include "terminal/core/zol.h"

namespace zol::terminal {

// A place in the history: line `line` (1-based, as ScrollBack::Ordinal) and
// the 0-based column `col` where a match starts.
struct HistoryPlace {
  int line = 0;
  int col = 0;
  bool operator==(const HistoryPlace&) const = default;
};

// The newest place older than `before` (further left in the same line, or in
// an older line) where `text` stands, ASCII letters of either case matching;
// nothing when no older place has it, or the text is empty. Start from
// HistoryPlace{h.Count() + 1, 0} to search the whole history.
std::optional<HistoryPlace> FindOlder(const ScrollBack& h, std::string_view text,
                                      HistoryPlace before);

// PgUp: the viewer; the screen is as before when it ends.
void ViewScrollBack(Zol& z);
// Draws history lines top.. (numbered as ScrollBack::Ordinal) into the window.
void ShowHistoryPage(Zol& z, int top);

}  // namespace zol::terminal
