#include "terminal/tools/message_buffers.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/dos_path.h"
#include "platform/screen_cells.h"
#include "terminal/core/regions.h"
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

// Opens a file of the given DOS name for writing, created or emptied.
bool CreateTextFile(std::ofstream& out, const std::string& name) {
  const std::filesystem::path path = platform::ResolveDosName(name);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  out.open(path, std::ios::binary | std::ios::trunc);
  return out.is_open();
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

bool WriteLine(std::ostream& out, const std::string& text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.write("\r\n", 2);
  return static_cast<bool>(out);
}

}  // namespace

MessageTexts ParseMessageText(std::istream& in) {
  MessageTexts texts;
  size_t n = 0;
  std::string* line = &texts[0];
  while (n < texts.size()) {
    const int c = in.get();
    if (c == std::char_traits<char>::eof() || c == kCtrlZ) break;
    if (c == '\r' || c == '\n') {
      if (c == '\r' && in.peek() == '\n') in.get();
      if (++n < texts.size()) line = &texts[n];
      continue;
    }
    if (line->size() < kMessageMax) line->push_back(static_cast<char>(c));
  }
  return texts;
}

bool WriteMessageText(std::ostream& out, const MessageTexts& texts) {
  for (const std::string& t : texts) {
    if (!WriteLine(out, t)) return false;
  }
  out.flush();
  return static_cast<bool>(out);
}

void LoadMessageFile(Zol& z) {
  const std::filesystem::path path = platform::ResolveDosName(z.message_file);
  std::error_code ec;
  std::ifstream in;
  if (!z.message_file.empty() && !std::filesystem::is_directory(path, ec)) {
    in.open(path, std::ios::binary);
  }
  if (!in.is_open()) {
    z.message_file.clear();
    for (std::string& m : z.messages) m.clear();
    return;
  }
  z.messages = ParseMessageText(in);
}

void EditMessageBuffers(Zol& z) {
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
  const forms::FormColours kit_colours = kit.Colours();
  kit.SetColours(forms::PromptColours(z.derived.Attr(ScreenRegion::Xmt)));
  for (int n = 0; n < 10; ++n) {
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
  z.message_file = a.Name;
  return !z.message_file.empty();
}

}  // namespace

void SelectMessageFile(Zol& z) {
  if (AskMessageFile(z)) LoadMessageFile(z);
  RepaintStatusLine(z);
}

void SaveMessageFile(Zol& z) {
  if (AskMessageFile(z)) {
    std::ofstream out;
    if (!CreateTextFile(out, z.message_file) || !WriteMessageText(out, z.messages)) {
      ShowWriteError(z);
    }
  }
  RepaintStatusLine(z);
}

void SaveReceiveHistory(Zol& z) {
  TurnToReceiveIfTransmitting(z);
  const FileNameAnswer a =
      FileNamePrompt(z, kPromptCol, z.cfg.AuxLine, kHistoryPromptText, kHistoryFileName);
  if (!a.Cancelled && !a.Name.empty()) {
    std::ofstream out;
    bool ok = CreateTextFile(out, a.Name);
    // Oldest first, also after the history has wrapped.
    for (int n = 1; ok && n <= z.scrollback.Count(); ++n) {
      const std::string& line = z.scrollback.Ordinal(n);
      if (!line.empty()) ok = WriteLine(out, line);
    }
    if (ok) ok = static_cast<bool>(out.flush());
    if (!ok) ShowWriteError(z);
  }
  RepaintStatusLine(z);
}

}  // namespace zol::terminal
