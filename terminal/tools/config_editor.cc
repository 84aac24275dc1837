#include "terminal/tools/config_editor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/clamp_config.h"
#include "config/colours.h"
#include "config/station_config.h"
#include "platform/forms/messages.h"
#include "platform/key_input.h"
#include "platform/screen.h"
#include "terminal/core/line_input.h"
#include "terminal/core/regions.h"
#include "terminal/session/tool_hooks.h"
#include "terminal/session/transmit.h"
#include "terminal/tnc/clock_zone.h"
#include "terminal/tools/write_config_file.h"

namespace zol::terminal {

namespace {

namespace scan = platform::scan;
using config::StationConfig;

constexpr uint8_t kEscape = 27;
constexpr uint8_t kValueAttr = 0x0F;  // values and prompts: white on black
constexpr std::array<int16_t, 8> kBaudRates{110, 150, 300, 600, 1200, 2400, 4800, 9600};

// Writes `text` from (col, row) in white on black, never past `width`
// columns nor past the screen's right edge.
void PutText(Zol& z, int col, int row, std::string_view text, int width) {
  const int last = std::min(col + width - 1, platform::kScreenCols);
  for (int c = col, i = 0; c <= last && i < static_cast<int>(text.size()); ++c, ++i) {
    z.screen.SetCell(platform::CellIndex(c, row), static_cast<uint8_t>(text[i]), kValueAttr);
  }
}

void BlankPlace(Zol& z, int col, int row, int width) {
  PutText(z, col, row, std::string(static_cast<size_t>(width), ' '), width);
}

// A number right-aligned in `width` (a wider number is written whole, up to
// the screen's edge).
void PutNumber(Zol& z, int col, int row, int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) {
    text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  }
  PutText(z, col, row, text, std::max(width, static_cast<int>(text.size())));
}

// The places of the three file names: where each starts and how many columns
// it may use on the form (the long names are shown cut at their place).
struct TextPlace {
  int col, row, width;
};
constexpr TextPlace kMsgFilePlace{58, 17, 23};
constexpr TextPlace kLogFilePlace{23, 19, 16};
constexpr TextPlace kNtsFilePlace{57, 19, 24};

void PutFileName(Zol& z, const TextPlace& p, std::string_view name) {
  BlankPlace(z, p.col, p.row, p.width);
  PutText(z, p.col, p.row, name, p.width);
}

void ShowSample(Zol& z, int region) {
  const config::RegionColours& c = z.cfg.Colours[static_cast<size_t>(region)];
  const uint8_t attr = static_cast<uint8_t>(((c.Background & 7) << 4) | (c.Foreground & 15));
  for (int col = kSampleCol; col < kSampleCol + kSampleWidth; ++col) {
    z.screen.SetAttr(platform::CellIndex(col, SampleRow(region)), attr);
  }
}

void ShowXmtRows(Zol& z) {
  PutNumber(z, 36, 5, z.cfg.XmtStartLine, 2);
  PutNumber(z, 44, 5, z.cfg.XmtEndLine, 2);
}
void ShowRcvRows(Zol& z) {
  PutNumber(z, 36, 7, z.cfg.RcvStartLine, 2);
  PutNumber(z, 44, 7, z.cfg.RcvEndLine, 2);
}
void ShowPort(Zol& z) {
  const int16_t port = z.cfg.TransmitPort;
  PutText(z, 74, 5, port == 1 || port == 2 ? "COM" + std::to_string(port) : "    ", 4);
}

// Clears the prompt line and leaves the cursor at its start, in white on black.
void ClearPromptLine(Zol& z) {
  platform::TextScreen& s = z.screen;
  s.FullScreenWindow();
  s.SetTextAttr(kValueAttr);
  s.GotoXY(kPromptCol, kPromptRow);
  s.Write(std::string(kPromptWidth, ' '));
  s.GotoXY(kPromptCol, kPromptRow);
}

// Reads one key; an extended key comes back as 0 with its scan code.
struct Key {
  uint8_t byte = 0;
  uint8_t scan = 0;
};
Key ReadOneKey(Zol& z) {
  Key k;
  k.byte = z.console.ReadKey();
  if (k.byte == 0) k.scan = z.console.ReadKey();
  return k;
}

// The first word of `line` (after any leading blanks) as a whole number,
// optionally signed; nothing when it is not one. Numbers too long for any
// field come back as a value outside every range.
std::optional<long> FirstNumber(std::string_view line) {
  size_t i = line.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  const size_t end = std::min(line.find(' ', i), line.size());
  std::string_view word = line.substr(i, end - i);
  bool negative = false;
  if (word.front() == '+' || word.front() == '-') {
    negative = word.front() == '-';
    word.remove_prefix(1);
  }
  if (word.empty()) return std::nullopt;
  long value = 0;
  for (char c : word) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = std::min(value * 10 + (c - '0'), 1000000L);
  }
  return negative ? -value : value;
}

// The prompt row's last column: what is typed stays on the part of the row
// that ClearPromptLine blanks, so nothing of it outlives the prompt.
constexpr int kPromptLastCol = kPromptCol + kPromptWidth - 1;

// The columns left on the prompt row from the cursor to its end.
size_t PromptRoom(const Zol& z) {
  return static_cast<size_t>(std::max(1, kPromptLastCol - z.screen.CursorCol() + 1));
}

// Asks with `prompt` until the first word of a typed line is a whole number
// in [low, high]. Empty lines are passed over.
int AskNumber(Zol& z, std::string_view prompt, int low, int high) {
  for (;;) {
    ClearPromptLine(z);
    z.screen.Write(prompt);
    std::string line;
    while (line.empty()) line = ReadLine(z, PromptRoom(z));
    const std::optional<long> n = FirstNumber(line);
    if (n && *n >= low && *n <= high) return static_cast<int>(*n);
  }
}

// One typed line of up to `max` characters where the prompt row may have
// less room: the line is edited as ReadLine edits it (Backspace, Esc clears,
// Enter ends), and when it is longer than the room its end is shown.
std::string ReadLongLine(Zol& z, size_t max) {
  platform::TextScreen& s = z.screen;
  const int row = s.CursorRow();
  const int start_col = s.CursorCol();
  const size_t room = PromptRoom(z);
  if (room >= max) return ReadLine(z, max);
  const uint8_t attr = s.TextAttr();
  std::string line;
  auto show = [&] {
    const size_t from = line.size() >= room ? line.size() - room + 1 : 0;
    for (size_t i = 0; i < room; ++i) {
      const size_t at = from + i;
      const uint8_t c = at < line.size() ? static_cast<uint8_t>(line[at]) : ' ';
      s.SetCell(platform::CellIndex(start_col + static_cast<int>(i), row), c, attr);
    }
    const size_t cursor = std::min(line.size() - from, room - 1);
    s.GotoXY(start_col + static_cast<int>(cursor), row);
  };
  for (;;) {
    const Key k = ReadOneKey(z);
    if (k.byte == 0) continue;
    if (k.byte == '\r') break;
    if (k.byte == 8) {
      if (!line.empty()) line.pop_back();
    } else if (k.byte == kEscape) {
      line.clear();
    } else if (k.byte >= 32 && k.byte != 127 && line.size() < max) {
      line.push_back(static_cast<char>(k.byte));
    }
    show();
  }
  return line;
}

// Asks with `prompt` for a text; what is typed beyond `max` is dropped.
std::string AskText(Zol& z, std::string_view prompt, size_t max) {
  ClearPromptLine(z);
  z.screen.Write(prompt);
  return ReadLongLine(z, max);
}

// The rows a window may take: the key-help line (row 25) is no window's.
constexpr int kLastWindowRow = platform::kScreenRows - 1;

// A window's start and end rows, each asked until it is a screen row and the
// end is not before the start; the form shows each answer at once.
void AskWindowRows(Zol& z, std::string_view start_prompt, std::string_view end_prompt,
                   int16_t& start, int16_t& end, void (*show)(Zol&)) {
  start = static_cast<int16_t>(AskNumber(z, start_prompt, 1, kLastWindowRow));
  show(z);
  end = static_cast<int16_t>(AskNumber(z, end_prompt, start, kLastWindowRow));
  show(z);
}

void StepBaudRate(int16_t& rate) {
  const auto* it = std::find(kBaudRates.begin(), kBaudRates.end(), rate);
  if (it == kBaudRates.end()) return;
  ++it;
  rate = it == kBaudRates.end() ? kBaudRates.front() : *it;
}

// The items typed as one whole number: the prompt, the range and the value's
// place on the form.
struct NumberItem {
  char letter;
  int16_t StationConfig::*field;
  std::string_view prompt;
  int low, high;
  int col, row, width;
};
constexpr NumberItem kNumberItems[] = {
    // Row 25 is the key-help line, which would hide the status text.
    {'I', &StationConfig::StatusLine, "Status line : ", 1, kLastWindowRow, 36, 9, 2},
    {'J', &StationConfig::AuxLine, "Auxiliary line : ", 1, platform::kScreenRows, 36, 13, 2},
    {'M', &StationConfig::CwXmtWpm, "Initial CW WPM [5..80] : ", 5, 80, 74, 9, 2},
    {'N', &StationConfig::CwTurnOffDelay,
     "CW automatic turn-off delay (1/10s of secs) [1..25] : ", 1, 25, 74, 11, 2},
    {'O', &StationConfig::XmtTurnOnDelay,
     "RTTY automatic turn-on delay (1/10s of secs) [1..10] : ", 1, 10, 74, 13, 2},
    {'P', &StationConfig::XmtTurnOffDelay,
     "RTTY automatic turn-off delay (1/10s of secs) [1..50] : ", 1, 50, 74, 15, 2},
    {'Q', &StationConfig::TimeZone, "Local Time Zone [-11..+11] : ", -11, 11, 26, 17, 3},
};

void ShowNumberItem(Zol& z, const NumberItem& item) {
  PutNumber(z, item.col, item.row, z.cfg.*item.field, item.width);
}

// Carries out the change of one menu letter ('A' to 'T').
void EditParameter(Zol& z, char letter) {
  StationConfig& cfg = z.cfg;
  for (const NumberItem& item : kNumberItems) {
    if (item.letter != letter) continue;
    cfg.*item.field = static_cast<int16_t>(AskNumber(z, item.prompt, item.low, item.high));
    ShowNumberItem(z, item);
    return;
  }
  switch (letter) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
      EditColours(z, letter);
      break;
    case 'G':
      AskWindowRows(z, "Transmit start line : ", "Transmit end line : ", cfg.XmtStartLine,
                    cfg.XmtEndLine, ShowXmtRows);
      break;
    case 'H':
      AskWindowRows(z, "Receive start line : ", "Receive end line : ", cfg.RcvStartLine,
                    cfg.RcvEndLine, ShowRcvRows);
      break;
    case 'K':
      if (cfg.TransmitPort == 1 || cfg.TransmitPort == 2) {
        cfg.TransmitPort = static_cast<int16_t>(3 - cfg.TransmitPort);
      }
      ShowPort(z);
      break;
    case 'L':
      StepBaudRate(cfg.InterfaceBaudRate);
      PutNumber(z, 74, 7, cfg.InterfaceBaudRate, 4);
      break;
    case 'R':
      cfg.InitialMsgFile =
          AskText(z, "On program startup read line buffers from : ", config::kFileNameMax);
      PutFileName(z, kMsgFilePlace, cfg.InitialMsgFile);
      break;
    case 'S':
      cfg.LogPathFile = AskText(z, "Default LOG File : ", config::kFileNameMax);
      PutFileName(z, kLogFilePlace, cfg.LogPathFile);
      break;
    case 'T':
      cfg.NtsDatabaseFile = AskText(z, "Default NTS file : ", config::kNtsFileNameMax);
      PutFileName(z, kNtsFilePlace, cfg.NtsDatabaseFile);
      break;
    default:
      break;
  }
}

// The menu cycle, until Esc.
void MenuCycle(Zol& z) {
  for (;;) {
    ClearPromptLine(z);
    z.screen.Write("<ESC> done ... Select Parameter...");
    for (;;) {
      const Key k = ReadOneKey(z);
      if (k.byte == kEscape) return;
      const char letter = static_cast<char>(std::toupper(k.byte));
      if (k.byte == 0 || letter < 'A' || letter > 'T') continue;
      z.screen.WriteChar(static_cast<uint8_t>(letter));
      EditParameter(z, letter);
      break;
    }
  }
}

bool AskSave(Zol& z) {
  ClearPromptLine(z);
  z.screen.Write("Save to Disk <Y/N> ...");
  for (;;) {
    const Key k = ReadOneKey(z);
    if (k.byte == 'Y' || k.byte == 'y') return true;
    if (k.byte == 'N' || k.byte == 'n') return false;
  }
}

}  // namespace

void DrawConfigForm(Zol& z) {
  platform::TextScreen& s = z.screen;
  s.FullScreenWindow();
  s.Restore(z.images.ConfigForm);
  for (int region = 0; region < config::kRegionCount; ++region) ShowSample(z, region);
  s.SetTextAttr(kValueAttr);
  const StationConfig& cfg = z.cfg;
  ShowXmtRows(z);
  ShowRcvRows(z);
  for (const NumberItem& item : kNumberItems) ShowNumberItem(z, item);
  ShowPort(z);
  PutNumber(z, 74, 7, cfg.InterfaceBaudRate, 4);
  PutFileName(z, kMsgFilePlace, cfg.InitialMsgFile);
  PutFileName(z, kLogFilePlace, cfg.LogPathFile);
  PutFileName(z, kNtsFilePlace, cfg.NtsDatabaseFile);
}

void EditColours(Zol& z, char letter) {
  const int region = letter - 'A';
  if (region < 0 || region >= config::kRegionCount) return;
  platform::TextScreen& s = z.screen;
  s.Write("  ");
  s.PutGlyph(17);
  s.Write(" ");
  s.PutGlyph(16);
  s.Write(" forgnd,  ");
  s.PutGlyph(30);
  s.Write(" ");
  s.PutGlyph(31);
  s.Write(" bckgnd ..");

  config::RegionColours& c = z.cfg.Colours[static_cast<size_t>(region)];
  for (;;) {
    const Key k = ReadOneKey(z);
    if (k.byte == kEscape) return;
    if (k.byte != 0) continue;
    // Values from a hand-edited file may lie outside the ranges: the low bits count.
    const int fg = c.Foreground & 15;
    const int bg = c.Background & 7;
    switch (k.scan) {
      case scan::kRight:
        c.Foreground = static_cast<int16_t>((fg + 1) % 16);
        break;
      case scan::kLeft:
        c.Foreground = static_cast<int16_t>((fg + 15) % 16);
        break;
      case scan::kUp:
        c.Background = static_cast<int16_t>((bg + 1) % 8);
        break;
      case scan::kDown:
        c.Background = static_cast<int16_t>((bg + 7) % 8);
        break;
      default:
        continue;
    }
    ShowSample(z, region);
  }
}

void ConfigEditor(Zol& z) {
  TurnToReceive(z);
  // Only a clock that carries the shift has it taken out and put back.
  const bool shifted = z.time_zone_applied;
  if (shifted) RemoveTimeZone(z);
  SaveTerminalScreen(z);
  DrawConfigForm(z);
  MenuCycle(z);

  // What the form lets through is in range; this catches what a hand-edited
  // file brought in and the editor kept (an empty log or NTS name, a window
  // whose rows were not edited), so that what is saved is what runs.
  config::ClampConfig(z.cfg);
  if (AskSave(z)) {
    const WriteConfigResult saved =
        WriteConfigFile(z.kit, z.files, z.cfg, z.cfg.AuxLine, z.derived.Attr(ScreenRegion::Prompt));
    // The terminal screen comes back at once: a file that could not be
    // written must be told before it does.
    if (!saved.Name.empty() && !saved.Written) {
      ClearPromptLine(z);
      forms::MessageAndWait(
          z.console, "Cannot write " + saved.Name + "; the changes hold for this run. Press a key");
    }
  }

  if (shifted) ApplyTimeZone(z);
  config::ApplyColours(z.cfg, z.derived, z.images, z.saves.Terminal);
  RestoreTerminalScreen(z);
  ResetScreen(z);
}

void OpenConfigEditor(Zol& z) { ConfigEditor(z); }

}  // namespace zol::terminal
