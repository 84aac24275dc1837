// The one-line file-name prompt of the terminal's file keys (Alt-F5,
// Shift-F5, F6, Alt-C, F7): a text and a 24-character field on a fixed row
// in the Prompt colours; "?" ends the input and opens the file picker on
// "*.*" in its window at columns 10-25, rows 5-22. Called by the message
// buffer and capture tools inside the key dispatch; main loop's thread only.
#pragma once

#include <string>
#include <string_view>

#include "terminal/core/zol.h"

namespace zol::terminal {

inline constexpr size_t kFileNameField = 24;

struct FileNameAnswer {
  std::string Name;        // trimmed, at most 24 characters; empty after Esc in the picker
  bool Cancelled = false;  // the prompt was left with Esc or Ctrl-Q
};

// Shows `text` at (col, row) with the field holding `name` and reads it.
FileNameAnswer FileNamePrompt(Zol& z, int col, int row, std::string_view text, std::string name);

}  // namespace zol::terminal
