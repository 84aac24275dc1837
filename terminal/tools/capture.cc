#include "terminal/tools/capture.h"

#include <memory>
#include <string>

#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/screen_cells.h"
#include "platform/status.h"
#include "terminal/core/regions.h"
#include "terminal/core/zol.h"
#include "terminal/session/tool_hooks.h"
#include "terminal/tnc/status_line.h"
#include "terminal/tools/file_name_prompt.h"

namespace zol::terminal {
namespace {

constexpr int kPromptCol = 20;
constexpr int kUnableWaitMs = 1000;
constexpr int kWriteErrorWaitMs = 3000;
constexpr uint8_t kBel = 7;

// A text on the status row from column 20, in the Status colours, with bells.
void ShowOnStatusRow(Zol& z, const std::string& text, int bells, int wait_ms) {
  SelectRegionColours(z, ScreenRegion::Status);
  const int row = z.cfg.StatusLine;
  if (platform::IsScreenRow(row)) {
    platform::ClearRowFrom(z.screen, kPromptCol, row);
    platform::WriteCellsAt(z.screen, kPromptCol, row, text);
  }
  for (int i = 0; i < bells; ++i) z.screen.WriteChar(kBel);
  z.console.Delay(wait_ms);
}

// One line and its CR LF, in one write: a line is in the file whole, or
// (a disk that filled during the write) as far as it went, and capture ends.
[[nodiscard]] bool WriteCaptured(Zol& z, std::string_view line) {
  CaptureFile& c = z.capture;
  std::string bytes(line);
  bytes += "\r\n";
  if (!c.File || !c.File->WriteAt(c.Size, bytes.data(), bytes.size()).Ok()) return false;
  c.Size += static_cast<int64_t>(bytes.size());
  return true;
}

// Flushes and closes the file: true when everything captured was kept.
[[nodiscard]] bool FinishCapture(Zol& z) {
  CaptureFile& c = z.capture;
  if (!c.File) return true;
  platform::Status s = c.File->Sync();
  const platform::Status closed = c.File->Close();
  if (s.Ok()) s = closed;
  c.File.reset();
  c.Size = 0;
  return s.Ok();
}

// A write that failed (a full disk): capture ends with a message, the
// terminal goes on. What was captured before stays in the file.
void EndCaptureAfterWriteError(Zol& z) {
  static_cast<void>(FinishCapture(z));  // the failure is being told already
  z.ts.CaptureOn = false;
  ShowOnStatusRow(z, "File I/O Error " + z.capture.Name, 1, kWriteErrorWaitMs);
  RepaintStatusLine(z);
}

}  // namespace

void OpenCapture(Zol& z) {
  const FileNameAnswer a =
      FileNamePrompt(z, kPromptCol, z.cfg.StatusLine, "Capture File (or ?) ", kCaptureFileName);
  if (a.Cancelled || a.Name.empty()) {
    RepaintStatusLine(z);  // the prompt covered the status row
    return;
  }
  CaptureFile& c = z.capture;
  static_cast<void>(FinishCapture(z));  // none is open while capture is off
  c.Name = a.Name;
  platform::Result<std::unique_ptr<platform::File>> opened =
      z.files.Open(platform::ResolveDosName(z.files, c.Name), platform::OpenMode::kCreateOrEmpty);
  if (!opened.Ok()) {
    ShowOnStatusRow(z, "Unable to open " + c.Name, 3, kUnableWaitMs);
  } else {
    c.File = std::move(*opened);
    c.Size = 0;
    z.ts.CaptureOn = true;
  }
  RepaintStatusLine(z);
}

void CaptureLine(Zol& z, std::string_view line) {
  if (!z.ts.CaptureOn) return;
  if (!WriteCaptured(z, line)) EndCaptureAfterWriteError(z);
}

void CloseCapture(Zol& z) {
  if (!z.ts.CaptureOn) return;
  // The unfinished line is captured as a line of its own.
  if (!WriteCaptured(z, z.scrollback.Current()) || !FinishCapture(z)) {
    EndCaptureAfterWriteError(z);
    return;
  }
  z.ts.CaptureOn = false;
  RepaintStatusLine(z);
}

}  // namespace zol::terminal
