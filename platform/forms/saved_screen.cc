/*
 * Copies a text screen's picture, window, cursor and colours on construction and puts them back on
 * request.
 */
#include "platform/forms/saved_screen.h"

namespace zol::forms {

SavedScreen::SavedScreen(platform::TextScreen& screen)
    : screen_(screen),
      left_(screen.WindowLeft()),
      top_(screen.WindowTop()),
      right_(screen.WindowRight()),
      bottom_(screen.WindowBottom()),
      cursor_col_(screen.WhereX()),
      cursor_row_(screen.WhereY()),
      cursor_visible_(screen.CursorVisible()),
      attr_(screen.TextAttr()) {
  screen.Save(image_);
}

void SavedScreen::Restore() const {
  screen_.Restore(image_);
  // The window goes before the cursor because the cursor position is counted from the window's
  // corner.
  screen_.Window(left_, top_, right_, bottom_);
  screen_.GotoXY(cursor_col_, cursor_row_);
  screen_.SetCursorVisible(cursor_visible_);
  screen_.SetTextAttr(attr_);
}

}  // namespace zol::forms
