#include "terminal/tools/file_transmit.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/dos_path.h"
#include "platform/screen_cells.h"
#include "terminal/core/regions.h"
#include "terminal/session/keyboard_dispatch.h"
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

// Sends the file's bytes; stops at Ctrl-Z, at the file's end, at Esc.
void SendBytes(Zol& z, std::ifstream& in) {
  std::array<char, kFileBlockBytes> block;
  LineEndFolder line_ends;
  while (true) {
    in.read(block.data(), block.size());
    const size_t got = static_cast<size_t>(in.gcount());
    if (got == 0) return;
    for (size_t i = 0; i < got; ++i) {
      PollKeyboard(z);  // keys typed between the bytes (PACKET has no echo wait)
      if (SendingStopped(z)) return;
      const uint8_t b = line_ends.Fold(static_cast<uint8_t>(block[i]));
      if (b == kCtrlZ) return;
      if (IsSentFileByte(b)) TypeAndSend(z, b);
    }
    if (got < block.size()) return;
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
    std::ifstream in;
    if (platform::DosFileExists(name)) {
      in.open(platform::ResolveDosName(name), std::ios::binary);
    }
    if (!in.is_open()) {
      ClearAuxFromPrompt(z);
      z.screen.WriteChar(kBel);
      if (platform::IsScreenRow(row))
        platform::WriteCellsAt(z.screen, kPromptCol, row, "File I/O Error " + name);
      z.console.Delay(kNotFoundWaitMs);
    } else {
      z.ts.EscPressed = false;
      SendBytes(z, in);
      z.ts.EscPressed = false;
    }
  }
  ClearAuxFromPrompt(z);
  // The send may have changed the transmit state, and the clearing took the
  // capture indicator off the auxiliary row.
  RepaintStatusLine(z);
}

}  // namespace zol::terminal
