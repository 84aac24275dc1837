/*
 * Keeps the ten message buffers in step with their text file and saves the receive history.
 * Parsing and formatting are plain text functions; the key entry points wrap them in a prompt, a
 * file operation and a repaint of the status line. z.message_file and z.messages are the shared
 * state, which the prompt, the loader and the edit form change in place. The entry points turn a
 * transmitting terminal to receive before they draw anything.
 */
#include "terminal/tools/message_buffers.h"

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/forms/form_colours.h"
#include "platform/forms/form_kit.h"
#include "platform/screen_cells.h"
#include "platform/status.h"
#include "terminal/core/regions.h"
#include "terminal/session/tool_hooks.h"
#include "terminal/session/transmit.h"
#include "terminal/tnc/status_line.h"
#include "terminal/tools/file_name_prompt.h"

namespace zol::terminal {
namespace {

constexpr int kPromptCol = 20;
constexpr int kErrorWaitMs = 2000;
constexpr const char* kMessagePromptText = "Message File (or ?) ";
constexpr const char* kHistoryPromptText = "FileName <ESC> or ? : ";
constexpr const char* kHistoryFileName = "RCVBUFFR.TXT";
constexpr char kCtrlZ = 26;

void TurnToReceiveIfTransmitting(Zol& z) {
  if (z.ts.Tr == TrState::Transmit) TurnToReceive(z);
}

// Makes `text` the whole content of the file of that DOS name, or leaves
// the file as it was.
[[nodiscard]] bool WriteTextFile(Zol& z, const std::string& name, std::string_view text) {
  return platform::ReplaceWholeFile(z.files, platform::ResolveDosName(z.files, name), text).Ok();
}

// The terminal's short error on the auxiliary row: "ERROR" for two seconds.
void ShowWriteError(Zol& z) {
  SelectRegionColours(z, ScreenRegion::Prompt);
  const int row = z.cfg.AuxLine;
  if (platform::IsScreenRow(row)) {
    platform::ClearRowFrom(z.screen, kPromptCol, row);
    platform::WriteCellsAt(z.screen, kPromptCol, row, "ERROR");
  }
  z.console.Delay(kErrorWaitMs);
}

}  // namespace

MessageTexts ParseMessageText(std::string_view text) {
  MessageTexts texts;
  size_t n = 0;
  std::string* line = &texts[0];
  for (size_t i = 0; i < text.size() && n < texts.size(); ++i) {
    const char c = text[i];
    if (c == kCtrlZ) break;
    if (c == '\r' || c == '\n') {
      // A CR LF pair counts as one line end; without the skip "a\r\nb" would put b in buffer 2
      // instead of buffer 1.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      // The tenth line end makes n 10, which ends the loop; the test keeps line from pointing past
      // the array.
      if (++n < texts.size()) line = &texts[n];
      continue;
    }
    // Further characters of a long line are dropped but still read, so its line end is found and
    // the next line goes to the next buffer.
    if (line->size() < kMessageMax) line->push_back(c);
  }
  return texts;
}

std::string FormatMessageText(const MessageTexts& texts) {
  std::string out;
  for (const std::string& t : texts) out += t + "\r\n";
  return out;
}

void LoadMessageFile(Zol& z) {
  // Starting as a failure lets an empty file name take the same path as a file that cannot be
  // read.
  platform::Result<std::string> text = platform::Status::Errno(ENOENT);
  if (!z.message_file.empty()) {
    text = platform::ReadFileStart(z.files, platform::ResolveDosName(z.files, z.message_file),
                                   platform::kTextFileReadLimit);
  }
  if (!text.Ok()) {
    z.message_file.clear();
    for (std::string& m : z.messages) m.clear();
    return;
  }
  z.messages = ParseMessageText(*text);
}

void EditMessageBuffers(Zol& z) {
  // Must come before the screen is saved: turning to receive repaints the status line, and a later
  // turn would be undone by the restore.
  TurnToReceiveIfTransmitting(z);
  SaveTerminalScreen(z);
  FullScreenWindow(z);
  SelectRegionColours(z, ScreenRegion::Xmt);
  z.screen.ClrScr();
  platform::WriteCellsAt(z.screen, 1, 1, "Contents of message file: " + z.message_file);
  for (int n = 0; n < 10; ++n) {
    platform::WriteCellsAt(z.screen, 1, 3 + 2 * n, "Buffer # " + std::to_string(n));
  }
  forms::FormKit& kit = z.kit;
  // The form kit is shared, so its colours are kept here and put back once the form has ended.
  const forms::FormColours kit_colours = kit.Colours();
  kit.SetColours(forms::PromptColours(z.derived.Attr(ScreenRegion::Xmt)));
  for (int n = 0; n < 10; ++n) {
    // The fields are bound to the buffers themselves, so there is no copying back after Read.
    // Buffer 4, for example, has its label on row 11 and its field on row 12.
    std::string& m = z.messages[static_cast<size_t>(n)];
    if (m.size() > kMessageMax) m.resize(kMessageMax);
    kit.SayGet(1, 4 + 2 * n, "", m, static_cast<int>(kMessageMax), forms::TextStore::Trimmed);
  }
  kit.Read();
  kit.SetColours(kit_colours);
  RestoreTerminalScreen(z);
}

namespace {

// Asks for the message file, offering the current one; what is answered
// becomes the current message file. True when that names a file to act on.
bool AskMessageFile(Zol& z) {
  TurnToReceiveIfTransmitting(z);
  const FileNameAnswer a =
      FileNamePrompt(z, kPromptCol, z.cfg.AuxLine, kMessagePromptText, z.message_file);
  if (a.Cancelled) return false;
  // An empty answer that was not cancelled still clears the current name, but the false result
  // keeps the callers from loading or writing, so the buffers stay.
  z.message_file = a.Name;
  return !z.message_file.empty();
}

}  // namespace

void SelectMessageFile(Zol& z) {
  if (AskMessageFile(z)) LoadMessageFile(z);
  RepaintStatusLine(z);
}

void SaveMessageFile(Zol& z) {
  // The new name stays current even when the write fails.
  if (AskMessageFile(z) && !WriteTextFile(z, z.message_file, FormatMessageText(z.messages))) {
    ShowWriteError(z);
  }
  // Runs on every path, Esc included, because the prompt and the error text were drawn over the
  // auxiliary row.
  RepaintStatusLine(z);
}

void SaveReceiveHistory(Zol& z) {
  TurnToReceiveIfTransmitting(z);
  const FileNameAnswer a =
      FileNamePrompt(z, kPromptCol, z.cfg.AuxLine, kHistoryPromptText, kHistoryFileName);
  if (!a.Cancelled && !a.Name.empty()) {
    // Oldest first, also after the history has wrapped; empty lines left out.
    std::string text;
    for (int n = 1; n <= z.scrollback.Count(); ++n) {
      const std::string& line = z.scrollback.Ordinal(n);
      if (!line.empty()) text += line + "\r\n";
    }
    if (!WriteTextFile(z, a.Name, text)) ShowWriteError(z);
  }
  RepaintStatusLine(z);
}

}  // namespace zol::terminal
