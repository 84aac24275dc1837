// A Console over fakes for tests of screen tools: the text screen model, a
// display that shows nothing, a scripted keyboard and a fake clock. Keys are
// queued before the tool runs, or from a clock event while it waits (to look
// at the screen in the middle of a dialogue and then answer it).
#pragma once

#include "fakes/fake_clock.h"
#include "fakes/fake_keyboard.h"
#include "fakes/null_display.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/screen.h"

namespace zol::testing {

struct FakeConsole {
  platform::TextScreen screen;
  testing::NullDisplay display;
  FakeKeyboard keys;
  FakeClock clock;
  platform::Console console{screen, display, keys, clock};

  // Runs `fn` the first time the code under test waits for a key after now.
  void WhenWaiting(std::function<void()> fn) { clock.After(1, std::move(fn)); }
  // The attribute of a cell at a whole-screen (column, row).
  uint8_t AttrAt(int col, int row) const { return screen.AttrAt(platform::CellIndex(col, row)); }
  uint8_t CharAt(int col, int row) const { return screen.CharAt(platform::CellIndex(col, row)); }
  // Columns from..to of a row as text.
  std::string Text(int row, int from, int to) const {
    return screen.RowText(row).substr(static_cast<size_t>(from - 1),
                                      static_cast<size_t>(to - from + 1));
  }
};

}  // namespace zol::testing
