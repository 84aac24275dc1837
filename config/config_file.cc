#include "config/config_file.h"

#include <algorithm>
#include <array>

#include "platform/dos_path.h"
#include "platform/text_fields.h"

namespace zol::config {
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// The 32 fields in file order, with their labels. The reader, the writer and
// ZOLINIT all walk this one list, so the order cannot drift between them.

enum class TextLayout { kRightIn5, kAsIs };

// Calls v.Number(label, int16_t&), v.Text(label, std::string&, max, layout)
// and v.Char(label, char&) for each field in file order.
template <class Config, class Visitor>
void VisitFields(Config& c, Visitor&& v) {
  static constexpr std::array<std::string_view, 12> kColourLabels = {
      "Xmt background .....", "Xmt foreground .....", "Rcv background .....",
      "Rcv foreground .....", "Status background ..", "Status foreground ..",
      "Prompt background ..", "Prompt foreground ..", "Aux background .....",
      "Aux foreground .....", "Help background ....", "Help foreground ....",
  };
  for (int r = 0; r < kRegionCount; ++r) {
    v.Number(kColourLabels[2 * r], c.Colours[r].Background);
    v.Number(kColourLabels[2 * r + 1], c.Colours[r].Foreground);
  }
  v.Number("Status_line ........", c.StatusLine);
  v.Number("Rcv_start_line .....", c.RcvStartLine);
  v.Number("Rcv_end_line .......", c.RcvEndLine);
  v.Number("Aux_line ...........", c.AuxLine);
  v.Number("Xmt_start_line .....", c.XmtStartLine);
  v.Number("Xmt_end_line .......", c.XmtEndLine);
  v.Number("Transmit port ......", c.TransmitPort);
  v.Number("Interface baud rate.", c.InterfaceBaudRate);
  v.Text("Packet MARK freq....", c.PacketMarkFreq, kFreqTextMax, TextLayout::kRightIn5);
  v.Text("Packet SPACE freq...", c.PacketSpaceFreq, kFreqTextMax, TextLayout::kRightIn5);
  v.Number("CW Xmt WPM .........", c.CwXmtWpm);
  v.Number("CW turn-off delay...", c.CwTurnOffDelay);
  v.Number("Xmt turn-on delay...", c.XmtTurnOnDelay);
  v.Number("Xmt turn-off delay..", c.XmtTurnOffDelay);
  v.Number("Time Zone ..........", c.TimeZone);
  v.Text("Initial msg file ...", c.InitialMsgFile, kFileNameMax, TextLayout::kAsIs);
  v.Text("Log Path/File.......", c.LogPathFile, kFileNameMax, TextLayout::kAsIs);
  v.Text("NTS database file...", c.NtsDatabaseFile, kNtsFileNameMax, TextLayout::kAsIs);
  v.Char("HF switch char .....", c.HfSwitchChar);
  v.Char("VHF switch char ....", c.VhfSwitchChar);
}

// ---------------------------------------------------------------------------
// Reading: a cursor over the text that behaves like a DOS text file read
// field by field. Line ends are CR LF, LF or CR; Ctrl-Z is the end of file.

constexpr char kCtrlZ = 26;

class TextCursor {
 public:
  explicit TextCursor(std::string_view text) : text_(text.substr(0, text.find(kCtrlZ))) {}

  bool AtEof() const { return pos_ >= text_.size(); }
  bool AtEol() const { return AtEof() || text_[pos_] == '\r' || text_[pos_] == '\n'; }

  // Up to n characters of the current line; the line end is not taken.
  std::string_view ReadInLine(size_t n) {
    const size_t start = pos_;
    while (pos_ - start < n && !AtEol()) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // Everything up to and including the next line end.
  void SkipLine() {
    while (!AtEol()) ++pos_;
    if (AtEof()) return;
    if (text_[pos_++] == '\r' && !AtEof() && text_[pos_] == '\n') ++pos_;
  }

  // Characters with codes up to 32, line ends included.
  void SkipBlanks() {
    while (!AtEof() && static_cast<unsigned char>(text_[pos_]) <= 32) ++pos_;
  }

  // The characters up to the next one with code 32 or less.
  std::string_view ReadWord() {
    const size_t start = pos_;
    while (!AtEof() && static_cast<unsigned char>(text_[pos_]) > 32) ++pos_;
    return text_.substr(start, pos_ - start);
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// A signed decimal that fits 16 bits ("+" allowed); anything else fails, as a
// number too large for the field is not a value the field can hold.
bool ParseInt16(std::string_view word, int16_t& out) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  if (i == word.size()) return false;
  int32_t value = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    value = value * 10 + (word[i] - '0');
    if (value > 32768) return false;
  }
  if (negative) value = -value;
  if (value > 32767) return false;
  out = static_cast<int16_t>(value);
  return true;
}

class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : in_(text) {}

  void Number(std::string_view, int16_t& field) {
    field = 0;
    if (failed_) return;
    in_.ReadInLine(kLabelWidth);
    in_.SkipBlanks();
    if (in_.AtEof()) return;  // not found: 0, and the rest is past the end too
    if (!ParseInt16(in_.ReadWord(), field)) {
      field = 0;
      failed_ = true;
      return;
    }
    in_.SkipLine();
  }

  void Text(std::string_view, std::string& field, size_t max, TextLayout) {
    field.clear();
    if (failed_) return;
    in_.ReadInLine(kLabelWidth);
    field = in_.ReadInLine(max);
    in_.SkipLine();
  }

  void Char(std::string_view, char& field) {
    field = 0;
    if (failed_) return;
    in_.ReadInLine(kLabelWidth);
    const std::string_view c = in_.ReadInLine(1);
    if (!c.empty()) field = c[0];
    in_.SkipLine();
  }

 private:
  TextCursor in_;
  bool failed_ = false;
};

// ---------------------------------------------------------------------------
// Writing.

class FieldWriter {
 public:
  void Number(std::string_view label, int16_t value) {
    Line(label, platform::RightAligned(std::to_string(value), 5));
  }
  void Text(std::string_view label, const std::string& value, size_t, TextLayout layout) {
    Line(label, layout == TextLayout::kRightIn5 ? platform::RightAligned(value, 5) : value);
  }
  void Char(std::string_view label, char value) {
    Line(label, value == 0 ? std::string() : std::string(1, value));
  }
  std::string Take() { return std::move(out_); }

 private:
  void Line(std::string_view label, const std::string& value) {
    out_ += label;
    out_ += value;
    out_ += "\r\n";
  }
  std::string out_;
};

}  // namespace

// ---------------------------------------------------------------------------

void ParseConfigText(StationConfig& cfg, std::string_view text) {
  VisitFields(cfg, FieldReader(text));
}

platform::Status ReadConfigFile(platform::FileSystem& files, StationConfig& cfg,
                                std::string_view name) {
  if (name.empty()) return platform::Status::Errno(ENOENT);
  const platform::Result<std::string> text = platform::ReadFileStart(
      files, platform::ResolveDosName(files, name), platform::kTextFileReadLimit);
  if (!text.Ok()) return text.GetStatus();
  ParseConfigText(cfg, *text);
  return {};
}

std::string FormatConfigText(const StationConfig& cfg) {
  FieldWriter w;
  VisitFields(cfg, w);
  return w.Take();
}

platform::Status WriteConfigText(platform::FileSystem& files, const StationConfig& cfg,
                                 const fs::path& path) {
  return platform::ReplaceWholeFile(files, path, FormatConfigText(cfg));
}

}  // namespace zol::config
