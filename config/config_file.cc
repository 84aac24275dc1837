#include "config/config_file.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "platform/dos_path.h"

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

std::string RightAligned(std::string_view s, size_t width) {
  std::string out;
  if (s.size() < width) out.assign(width - s.size(), ' ');
  out += s;
  return out;
}

class FieldWriter {
 public:
  void Number(std::string_view label, int16_t value) {
    Line(label, RightAligned(std::to_string(value), 5));
  }
  void Text(std::string_view label, const std::string& value, size_t, TextLayout layout) {
    Line(label, layout == TextLayout::kRightIn5 ? RightAligned(value, 5) : value);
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

// ---------------------------------------------------------------------------
// Clamping.

constexpr int kLastScreenRow = platform::kScreenRows;  // 25
constexpr int kLastWindowRow = kLastScreenRow - 1;     // row 25 is the key-help line
constexpr int kMaxDelayTenths = 600;                   // one minute
constexpr int kMinCwWpm = 5;
constexpr int kMaxCwWpm = 80;
constexpr std::array<int16_t, 8> kBaudRates = {110, 150, 300, 600, 1200, 2400, 4800, 9600};

class Clamper {
 public:
  void Set(std::string_view name, int16_t& field, int value, std::string_view why) {
    if (value == field) return;
    notes_.push_back(std::string(name) + " " + std::to_string(field) + " " + std::string(why) +
                     "; using " + std::to_string(value));
    field = static_cast<int16_t>(value);
  }

  // Below `lo` the field takes its default (0 is what the reader gives for a
  // missing or unreadable number); above `hi` it takes `hi`.
  void Range(std::string_view name, int16_t& field, int lo, int hi, int16_t def,
             std::string_view why) {
    if (field < lo) Set(name, field, def, why);
    if (field > hi) Set(name, field, hi, why);
  }

  void Window(std::string_view what, int16_t& start, int16_t& end, int16_t def_start,
              int16_t def_end, std::string_view start_name, std::string_view end_name) {
    Range(start_name, start, 1, kLastWindowRow, def_start, "is not a row of 1-24");
    Range(end_name, end, 1, kLastWindowRow, def_end, "is not a row of 1-24");
    if (start > end) {
      notes_.push_back(std::string(what) + " rows " + std::to_string(start) + "-" +
                       std::to_string(end) + " start after they end; using " + std::to_string(end) +
                       "-" + std::to_string(start));
      std::swap(start, end);
    }
  }

  void Text(std::string_view name, std::string& field, size_t max, std::string_view def) {
    if (field.size() > max) {
      notes_.push_back(std::string(name) + " is longer than " + std::to_string(max) +
                       " characters; cut to " + std::to_string(max));
      field.resize(max);
    }
    if (def.empty()) return;
    const bool blank = std::all_of(field.begin(), field.end(),
                                   [](char c) { return static_cast<unsigned char>(c) <= 32; });
    if (blank) {
      notes_.push_back(std::string(name) + " is empty; using " + std::string(def));
      field = def;
    }
  }

  void SwitchChar(std::string_view name, char& field, char def) {
    if (static_cast<unsigned char>(field) >= 32) return;
    notes_.push_back(std::string(name) + " is missing or a control character; using " +
                     std::string(1, def));
    field = def;
  }

  std::vector<std::string> Take() { return std::move(notes_); }

 private:
  std::vector<std::string> notes_;
};

// ---------------------------------------------------------------------------
// Colours.

uint8_t Attribute(const RegionColours& c) {
  return static_cast<uint8_t>(((c.Background & 0x07) << 4) | (c.Foreground & 0x0F));
}

void ColourAllCells(platform::ScreenImage& image, uint8_t attr) {
  for (size_t i = 1; i < image.size(); i += 2) image[i] = attr;
}

void ColourRows(platform::ScreenImage& image, int first, int last, uint8_t attr) {
  if (first > last) return;
  first = std::max(first, 1);
  last = std::min(last, platform::kScreenRows);
  for (int row = first; row <= last; ++row) {
    for (int col = 1; col <= platform::kScreenCols; ++col) {
      image[2 * platform::CellIndex(col, row) + 1] = attr;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------

void ParseConfigText(StationConfig& cfg, std::string_view text) {
  VisitFields(cfg, FieldReader(text));
}

bool ReadConfigFile(StationConfig& cfg, std::string_view name) {
  const fs::path path = platform::ResolveDosName(name);
  std::error_code ec;
  if (name.empty() || fs::is_directory(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  ParseConfigText(cfg, text);
  return true;
}

std::string FormatConfigText(const StationConfig& cfg) {
  FieldWriter w;
  VisitFields(cfg, w);
  return w.Take();
}

bool WriteConfigText(const StationConfig& cfg, const fs::path& path) {
  std::error_code ec;
  fs::path target = path;
  // Replacing a symbolic link would cut it; write where it points instead.
  if (fs::is_symlink(target, ec)) {
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (ec) return false;
    target = resolved;
  }
  if (target.filename().empty() || fs::is_directory(target, ec)) return false;

  // A unique name in the same folder, so the final rename cannot cross file
  // systems and two writers cannot share a temporary file.
  std::random_device rd;
  const fs::path tmp = target.parent_path() / ("." + target.filename().string() + ".tmp" +
                                               std::to_string(rd() % 1000000u));
  const std::string text = FormatConfigText(cfg);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(tmp, ec);
      return false;
    }
  }
  const fs::file_status old = fs::status(target, ec);
  if (!ec && fs::exists(old)) fs::permissions(tmp, old.permissions(), ec);
  fs::rename(tmp, target, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

std::vector<std::string> ClampConfig(StationConfig& cfg) {
  const StationConfig def;
  Clamper c;

  static constexpr std::array<std::string_view, kRegionCount> kRegionNames = {
      "Xmt", "Rcv", "Status", "Prompt", "Aux", "Help"};
  for (int r = 0; r < kRegionCount; ++r) {
    RegionColours& rc = cfg.Colours[r];
    const std::string name(kRegionNames[r]);
    c.Set(name + " background", rc.Background, rc.Background & 0x07, "is not a colour of 0-7");
    c.Set(name + " foreground", rc.Foreground, rc.Foreground & 0x0F, "is not a colour of 0-15");
  }

  c.Range("Status_line", cfg.StatusLine, 1, kLastScreenRow, def.StatusLine, "is not a screen row");
  c.Range("Aux_line", cfg.AuxLine, 1, kLastScreenRow, def.AuxLine, "is not a screen row");
  c.Window("Receive window", cfg.RcvStartLine, cfg.RcvEndLine, def.RcvStartLine, def.RcvEndLine,
           "Rcv_start_line", "Rcv_end_line");
  c.Window("Transmit window", cfg.XmtStartLine, cfg.XmtEndLine, def.XmtStartLine, def.XmtEndLine,
           "Xmt_start_line", "Xmt_end_line");

  if (cfg.TransmitPort != 1 && cfg.TransmitPort != 2) {
    c.Set("Transmit port", cfg.TransmitPort, def.TransmitPort, "is not port 1 or 2");
  }
  if (std::find(kBaudRates.begin(), kBaudRates.end(), cfg.InterfaceBaudRate) == kBaudRates.end()) {
    c.Set("Interface baud rate", cfg.InterfaceBaudRate, def.InterfaceBaudRate,
          "is not one of 110, 150, 300, 600, 1200, 2400, 4800, 9600");
  }

  // Below 1 is what a missing number gives: the default. 1-4 is a slow
  // speed the TNC does not send: the slowest it does.
  if (cfg.CwXmtWpm < 1) c.Set("CW Xmt WPM", cfg.CwXmtWpm, def.CwXmtWpm, "is not a speed");
  c.Range("CW Xmt WPM", cfg.CwXmtWpm, kMinCwWpm, kMaxCwWpm, kMinCwWpm, "is outside 5-80");

  c.Range("CW turn-off delay", cfg.CwTurnOffDelay, 0, kMaxDelayTenths, def.CwTurnOffDelay,
          "is outside 0-600 tenths of a second");
  c.Range("Xmt turn-on delay", cfg.XmtTurnOnDelay, 0, kMaxDelayTenths, def.XmtTurnOnDelay,
          "is outside 0-600 tenths of a second");
  c.Range("Xmt turn-off delay", cfg.XmtTurnOffDelay, 0, kMaxDelayTenths, def.XmtTurnOffDelay,
          "is outside 0-600 tenths of a second");

  // The clock shift corrects the date by one day at most, so the zone stays
  // within a day; whole days are dropped, keeping the hour of the day.
  c.Set("Time Zone", cfg.TimeZone, cfg.TimeZone % 24, "is more than 23 hours");

  c.Text("Packet MARK freq", cfg.PacketMarkFreq, kFreqTextMax, {});
  c.Text("Packet SPACE freq", cfg.PacketSpaceFreq, kFreqTextMax, {});
  c.Text("Initial msg file", cfg.InitialMsgFile, kFileNameMax, {});
  c.Text("Log Path/File", cfg.LogPathFile, kFileNameMax, def.LogPathFile);
  c.Text("NTS database file", cfg.NtsDatabaseFile, kNtsFileNameMax, def.NtsDatabaseFile);

  c.SwitchChar("HF switch char", cfg.HfSwitchChar, def.HfSwitchChar);
  c.SwitchChar("VHF switch char", cfg.VhfSwitchChar, def.VhfSwitchChar);
  return c.Take();
}

void ApplyColours(const StationConfig& cfg, DerivedConfig& derived, ImageStore& images,
                  platform::ScreenImage& terminal_save) {
  for (int r = 0; r < kRegionCount; ++r) derived.RegionAttr[r] = Attribute(cfg.Colours[r]);
  const auto attr = [&](ScreenRegion r) { return derived.Attr(r); };

  for (platform::ScreenImage& page : images.HelpPage)
    ColourAllCells(page, attr(ScreenRegion::Help));

  ColourRows(terminal_save, 1, 1, attr(ScreenRegion::Status));
  ColourRows(terminal_save, cfg.XmtStartLine, cfg.XmtEndLine, attr(ScreenRegion::Xmt));
  ColourRows(terminal_save, cfg.RcvStartLine, cfg.RcvEndLine, attr(ScreenRegion::Rcv));
  ColourRows(terminal_save, 24, 25, attr(ScreenRegion::Aux));

  derived.XmtStartCell = (cfg.XmtStartLine - 1) * platform::kScreenCols - 1;
}

std::vector<fs::path> ImageSearchDirs() {
  std::vector<fs::path> dirs;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) {
    dirs.push_back((exe.parent_path() / ".." / "share" / "zol").lexically_normal());
  }
#ifdef ZOL_INSTALLED_DATA_DIR
  const fs::path installed(ZOL_INSTALLED_DATA_DIR);
  if (std::find(dirs.begin(), dirs.end(), installed.lexically_normal()) == dirs.end()) {
    dirs.push_back(installed);
  }
#endif
  return dirs;
}

fs::path FindImageFile(const std::vector<fs::path>& dirs) {
  return platform::FindDataFile(kImageFileName, dirs);
}

void LoadImageBytes(ImageStore& images, std::string_view bytes) {
  std::array<platform::ScreenImage*, kImageRecordCount> records = {
      &images.HelpPage[0], &images.HelpPage[1], &images.HelpPage[2], &images.ConfigForm};
  for (int i = 0; i < kImageRecordCount; ++i) {
    platform::ScreenImage& rec = *records[i];
    const size_t at = static_cast<size_t>(i) * kImageRecordSize;
    if (bytes.size() >= at + kImageRecordSize) {
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kImageRecordSize, rec.begin());
    } else {
      rec.fill(0);
    }
  }
}

bool LoadImageFile(ImageStore& images, const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes(kImageRecordCount * kImageRecordSize, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return false;
  bytes.resize(static_cast<size_t>(in.gcount()));
  LoadImageBytes(images, bytes);
  return true;
}

}  // namespace zol::config
