// The ten message buffers and their files: the message file (ten DOS text
// lines, line n + 1 for buffer n) loaded at start-up and with Alt-F5, edited
// on a full-screen form with F5 and written back with Shift-F5; and F6,
// which saves the receive history to a text file. Called by the start-up
// (LoadMessageFile) and by the key dispatch; each runs to its end inside the
// call. Main loop's thread only.
//
// The key entry points (EditMessageBuffers, SaveReceiveHistory,
// SaveMessageFile, SelectMessageFile) are declared in tool_hooks.h.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "terminal/core/zol.h"

namespace zol::terminal {

inline constexpr size_t kMessageMax = 80;
using MessageTexts = std::array<std::string, 10>;

// Reads ten buffers from a message file's text: a line longer than 80
// characters gives its first 80, missing lines give empty buffers, lines
// after the tenth are ignored. Lines end with CR LF (a lone CR or LF is
// taken as a line end too); a Ctrl-Z ends the text, as in DOS text files.
MessageTexts ParseMessageText(std::string_view text);
// The file's text: exactly ten lines, each ended by CR LF.
std::string FormatMessageText(const MessageTexts& texts);

// Loads the file named by z.message_file into the buffers; a file that
// cannot be read empties the name and all ten buffers, without a message.
void LoadMessageFile(Zol& z);

}  // namespace zol::terminal
