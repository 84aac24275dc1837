#include "terminal/tools/capture.h"

#include <filesystem>
#include <system_error>

#include "platform/dos_path.h"
#include "platform/screen_cells.h"
#include "terminal/core/regions.h"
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

bool WriteCaptured(Zol& z, std::string_view line) {
  std::ofstream& f = z.capture.File;
  f.write(line.data(), static_cast<std::streamsize>(line.size()));
  f.write("\r\n", 2);
  f.flush();
  return static_cast<bool>(f);
}

// A write that failed (a full disk): capture ends with a message, the
// terminal goes on.
void EndCaptureAfterWriteError(Zol& z) {
  z.capture.File.close();
  z.capture.File.clear();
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
  c.Name = a.Name;
  c.File.close();
  c.File.clear();
  const std::filesystem::path path = platform::ResolveDosName(c.Name);
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) {
    c.File.open(path, std::ios::binary | std::ios::trunc);
  }
  if (!c.File.is_open()) {
    c.File.clear();
    ShowOnStatusRow(z, "Unable to open " + c.Name, 3, kUnableWaitMs);
  } else {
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
  if (!WriteCaptured(z, z.scrollback.Current())) {
    EndCaptureAfterWriteError(z);
    return;
  }
  z.capture.File.close();
  z.capture.File.clear();
  z.ts.CaptureOn = false;
  RepaintStatusLine(z);
}

}  // namespace zol::terminal
