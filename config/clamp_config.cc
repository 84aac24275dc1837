#include "config/clamp_config.h"

#include <algorithm>
#include <array>

#include "platform/screen.h"

namespace zol::config {
namespace {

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

}  // namespace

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

  // Row 25 is the key-help line, drawn over the status text. A row past it
  // says nothing of where the operator wanted the status line, and the
  // nearest row, 24, is the default auxiliary line, which is drawn over it
  // as well: any row outside 1-24 takes the default, the row the default
  // windows leave free for it.
  if (cfg.StatusLine < 1 || cfg.StatusLine > kLastWindowRow) {
    c.Set("Status_line", cfg.StatusLine, def.StatusLine, "is not a row of 1-24");
  }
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

}  // namespace zol::config
