#include "terminal/tools/file_transmit.h"

#include <array>
#include <memory>
#include <string>

#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/screen_cells.h"
#include "platform/status.h"
#include "terminal/core/regions.h"
#include "terminal/core/zol.h"
#include "terminal/session/keyboard_dispatch.h"
#include "terminal/session/tool_hooks.h"
#include "terminal/session/transmit.h"
#include "terminal/tnc/status_line.h"
#include "terminal/tools/file_name_prompt.h"

namespace zol::terminal {
namespace {

constexpr int kPromptCol = 25;
constexpr int kNotFoundWaitMs = 3000;
constexpr uint8_t kBel = 7;
constexpr uint8_t kCtrlZ = 26;

void ClearAuxFromPrompt(Zol& z) {
  SelectRegionColours(z, ScreenRegion::Aux);
  if (platform::IsScreenRow(z.cfg.AuxLine))
    platform::ClearRowFrom(z.screen, kPromptCol, z.cfg.AuxLine);
}

// Esc, the exit, or the TNC's device gone (the rest of the file has nowhere
// to go; what is typed already waits for the line's return).
bool SendingStopped(const Zol& z) {
  return z.ts.EscPressed || z.ts.ExitRequested || z.serial.DeviceGone();
}

// Types b and sends the oldest waiting character. A type-ahead filled by
// text typed before the send gives up its oldest character first, so that
// no byte of the file is refused.
void TypeAndSend(Zol& z, uint8_t b) {
  if (z.typeahead.Full() && !SendNextTyped(z)) return;
  TypeChar(z, b);
  if (!z.typeahead.Empty()) (void)SendNextTyped(z);
}

// The notice of a file that cannot be sent, with a bell, for three seconds.
void ShowFileError(Zol& z, const std::string& name) {
  ClearAuxFromPrompt(z);
  z.screen.WriteChar(kBel);
  if (platform::IsScreenRow(z.cfg.AuxLine)) {
    platform::WriteCellsAt(z.screen, kPromptCol, z.cfg.AuxLine, "File I/O Error " + name);
  }
  z.console.Delay(kNotFoundWaitMs);
}

// Sends the file's bytes; stops at Ctrl-Z, at the file's end, at Esc. False
// when reading the file failed on the way.
[[nodiscard]] bool SendBytes(Zol& z, platform::File& file) {
  std::array<char, kFileBlockBytes> block;
  LineEndFolder line_ends;
  for (int64_t offset = 0;;) {
    const platform::Result<size_t> got = file.ReadAt(offset, block.data(), block.size());
    if (!got.Ok()) return false;
    if (*got == 0) return true;
    offset += static_cast<int64_t>(*got);
    for (size_t i = 0; i < *got; ++i) {
      PollKeyboard(z);  // keys typed between the bytes (PACKET has no echo wait)
      if (SendingStopped(z)) return true;
      const uint8_t b = line_ends.Fold(static_cast<uint8_t>(block[i]));
      if (b == kCtrlZ) return true;
      if (IsSentFileByte(b)) TypeAndSend(z, b);
    }
    if (*got < block.size()) return true;
  }
}

}  // namespace

void SendTextFile(Zol& z) {
  const FileNameAnswer a = FileNamePrompt(z, kPromptCol, z.cfg.AuxLine, "Text File (or ?) ", "");
  ClearAuxFromPrompt(z);
  const int row = z.cfg.AuxLine;
  if (!a.Cancelled && !a.Name.empty()) {
    const std::string& name = a.Name;
    if (platform::IsScreenRow(row)) {
      platform::WriteCellsAt(z.screen, kPromptCol, row, "FILE XMT : " + name + "   <ESC> to abort");
    }
    platform::Result<std::unique_ptr<platform::File>> file =
        z.files.Open(platform::ResolveDosName(z.files, name), platform::OpenMode::kRead);
    if (!file.Ok()) {
      ShowFileError(z, name);
    } else {
      z.ts.EscPressed = false;
      // What was sent before a read error is gone already; the notice says
      // that the rest of the file was not.
      if (!SendBytes(z, **file)) ShowFileError(z, name);
      z.ts.EscPressed = false;
    }
  }
  ClearAuxFromPrompt(z);
  // The send may have changed the transmit state, and the clearing took the
  // capture indicator off the auxiliary row.
  RepaintStatusLine(z);
}

}  // namespace zol::terminal
