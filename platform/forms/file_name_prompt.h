// The one file-name prompt of ZOL: a text and a 24-character field on one
// row, in the prompt's colours, for the terminal's file keys (capture, F6,
// F7, the message files) and the configuration editor's save. The first
// printable key typed replaces the offered name, so a name is typed over it
// whole; a cursor or editing key first edits the offered name instead. "?"
// ends the input and opens the file picker on "*.*" in its window at columns
// 10-25, rows 5-22 (Esc there gives an empty name).
//
// Runs a READ of its own, nested in whatever tool asks; main loop's thread
// only. It leaves the kit's colours as it found them and the kit's pick
// window set to the file picker's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/forms/form_kit.h"

namespace zol::forms {

inline constexpr size_t kFileNameField = 24;

struct FileNameQuestion {
  int col = 1;            // where the text starts, on the whole screen
  int row = 1;            // a row off the screen (a hand-edited configuration) is brought onto it
  std::string_view text;  // for example "Capture File (or ?) "
  std::string offered;    // the name in the field at first, cut to 24 characters
  uint8_t attr = 0x07;    // the prompt's colours
  // Esc (and Ctrl-Q) at the prompt: the question is cancelled, or, when
  // this is set, the offered name is the answer.
  bool esc_keeps_offered = false;
};

struct FileNameAnswer {
  std::string Name;        // trimmed, at most 24 characters; empty after Esc in the picker
  bool Cancelled = false;  // the prompt was left with Esc or Ctrl-Q (never with esc_keeps_offered)
};

// The picker lists the folders of `files`.
FileNameAnswer AskFileName(FormKit& kit, platform::FileSystem& files,
                           const FileNameQuestion& question);

}  // namespace zol::forms
