// The terminal's file keys (Alt-F5, Shift-F5, F6, Alt-C, F7) ask for their
// file through the forms' one file-name prompt (platform/forms/
// file_name_prompt.h), in the Prompt colours, which stay selected after it.
// Called by the message buffer, capture and file transmit tools inside the
// key dispatch; main loop's thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/forms/file_name_prompt.h"
#include "terminal/core/zol.h"

namespace zol::terminal {

using forms::FileNameAnswer;

// Shows `text` at (col, row) with the field offering `name` and reads it;
// Esc cancels.
FileNameAnswer FileNamePrompt(Zol& z, int col, int row, std::string_view text, std::string name);

}  // namespace zol::terminal
