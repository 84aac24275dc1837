// The window of a pick list, of the file picker and of BROWSE: its corners
// on the whole screen (the frame, when there is one, is drawn on them), the
// frame and the title. The tools set it before each use.
#pragma once

#include <string>

#include "platform/screen.h"

namespace zol::forms {

enum class Frame { None, Single, Double };

struct PickWindow {
  int Left = 1, Top = 1, Right = platform::kScreenCols, Bottom = platform::kScreenRows;
  Frame FrameStyle = Frame::Single;
  std::string Title;

  // The rectangle inside the frame (the whole window without one).
  int InnerLeft() const { return Left + (FrameStyle == Frame::None ? 0 : 1); }
  int InnerTop() const { return Top + (FrameStyle == Frame::None ? 0 : 1); }
  int InnerRight() const { return Right - (FrameStyle == Frame::None ? 0 : 1); }
  int InnerBottom() const { return Bottom - (FrameStyle == Frame::None ? 0 : 1); }
  int InnerWidth() const { return InnerRight() - InnerLeft() + 1; }
  int InnerHeight() const { return InnerBottom() - InnerTop() + 1; }
};

// The window brought onto the screen: corners in order, at least one inner
// row and column, clipped to 80x25.
PickWindow ClampWindow(const PickWindow& w);

// Blanks the window in `attr` and draws its frame with the title centred in
// the top border (" Files "), cut to fit.
void DrawWindow(platform::TextScreen& screen, const PickWindow& w, uint8_t attr);

}  // namespace zol::forms
