/*
 * Simulates the terminal side of a radio controller for a host program: bytes go in through
 * Receive, text comes back through TakeOutput, and a log through TakeNotes. The model has no clock
 * or thread. Callers pass the time in milliseconds, call Tick to let due events happen, and can
 * ask NextEventMs when the next one is. Host bytes either build command lines or, in converse
 * mode, queue characters for the air, while Tick plays scripted received traffic. Command mode,
 * radio mode, the keyed flag and the link state together decide what a byte means and which
 * traffic may be heard.
 */
#include "tools/tncsim/tnc_model.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace zol::tncsim {
namespace {

constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kDel = 127;
constexpr size_t kMaxLine = 255;

// Time limits that face the host's own timing; they are not shortened by
// --speedup. The host pauses 200 ms after a Ctrl-C meant alone.
constexpr int64_t kCtrlCWindowMs = 100;
constexpr int64_t kPowerOnTextDelayMs = 1000;
constexpr int64_t kCommandQuietMs = 1000;  // no traffic in command mode until the host is quiet
constexpr int64_t kCwReportWaitMs = 1000;  // after a CW blank, time for the host's Ctrl-C R

// On-air times (divided by --speedup).
constexpr int64_t kAmtorCharMs = 150;  // three characters per 450 ms block
constexpr int64_t kTrafficStartGapMs = 2000;
constexpr int64_t kTrafficAfterUnkeyGapMs = 1500;
constexpr int64_t kTrafficLineGapMs = 3000;
constexpr int64_t kPacketLineGapMs = 2000;
constexpr int64_t kTrafficWrapGapMs = 10000;
constexpr int64_t kConnectDelayMs = 1000;
constexpr int64_t kAmtorOverWaitMs = 30000;

enum class Kind { OnOff, Number, Text };

// One row of kParams. The current value is kept apart from it, as text in values_ at the same
// index, so a row's position is its identity at run time.
struct ParamEntry {
  const char* name;  // full name, upper case
  size_t min_len;    // the shortest abbreviation accepted
  Kind kind;
  const char* initial;
};

// The parameters the TNC knows. A command word selects the first entry of
// which it is an abbreviation of at least min_len characters.
constexpr std::array<ParamEntry, 20> kParams = {{
    {"ECHO", 1, Kind::OnOff, "ON"},      {"XMITECHO", 2, Kind::OnOff, "OFF"},
    {"XFLOW", 2, Kind::OnOff, "ON"},     {"FLOW", 2, Kind::OnOff, "ON"},
    {"BKONDEL", 2, Kind::OnOff, "ON"},   {"STREAMSW", 3, Kind::Text, "$5D/$5B"},
    {"MARK", 2, Kind::Number, "2125"},   {"SPACE", 2, Kind::Number, "2295"},
    {"SHIFT", 2, Kind::Text, "170"},     {"INVERT", 3, Kind::OnOff, "OFF"},
    {"CRADD", 3, Kind::OnOff, "ON"},     {"LFADD", 2, Kind::OnOff, "ON"},
    {"DIDDLE", 3, Kind::OnOff, "ON"},    {"RBAUD", 2, Kind::Number, "45"},
    {"ASCBAUD", 4, Kind::Number, "110"}, {"8BITCONV", 2, Kind::OnOff, "OFF"},
    {"ABAUD", 2, Kind::Number, "9600"},  {"MYCALL", 2, Kind::Text, "N0CALL"},
    {"MONITOR", 1, Kind::OnOff, "ON"},   {"CWSPEED", 3, Kind::Number, "20"},
}};

// Takes the full upper-case name, not an abbreviation, and gives -1 when there is none.
int IndexOf(std::string_view name) {
  for (size_t i = 0; i < kParams.size(); ++i) {
    if (name == kParams[i].name) return static_cast<int>(i);
  }
  return -1;
}

// These indexes are used on values_ without a range check, so each name here has to match a
// kParams entry exactly. A renamed or removed entry would turn its index into -1.
const int kEcho = IndexOf("ECHO");
const int kXmitEcho = IndexOf("XMITECHO");
const int kStreamSw = IndexOf("STREAMSW");
const int kShift = IndexOf("SHIFT");
const int kInvert = IndexOf("INVERT");
const int kRbaud = IndexOf("RBAUD");
const int kAscBaud = IndexOf("ASCBAUD");
const int kAbaud = IndexOf("ABAUD");
const int kMonitor = IndexOf("MONITOR");
const int kCwSpeed = IndexOf("CWSPEED");

// Order matters: StepShift walks this list from left to right and wraps around.
constexpr std::array<const char*, 4> kShiftSteps = {"170", "425", "850", "MODEM"};
// The speeds ABAUD accepts. The 0 belongs in the list because it is the setting that makes the
// model wait for the autobaud character after a power cycle.
constexpr std::array<int, 13> kHostBauds = {0,    110,  150,   300,   600,   1200,  2400,
                                            4800, 9600, 19200, 38400, 57600, 115200};

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// The whole text must be a number: "12x", " 12" and "+12" all fail, and "-5" passes, so callers
// check the range themselves. A failed call may still have changed `value`, as "12x" leaves 12 in
// it.
bool ParseInt(std::string_view s, int& value) {
  if (s.empty()) return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && ptr == s.data() + s.size();
}

// One switch character of STREAMSW: "$hh" or the character itself.
bool ParseSwitchChar(std::string_view s, char& c) {
  if (s.size() == 1) {
    c = s[0];
    return true;
  }
  // The hex form needs exactly two digits and a printable, non-blank result. "$5D" gives 93, which
  // is ']', while "$20" is refused as below 33 and "$5G" because parsing stops early.
  if (s.size() != 3 || s[0] != '$') return false;
  int value = 0;
  auto [ptr, ec] = std::from_chars(s.data() + 1, s.data() + 3, value, 16);
  if (ec != std::errc() || ptr != s.data() + 3 || value < 33 || value > 126) return false;
  c = static_cast<char>(value);
  return true;
}

bool ParseStreamSwitch(std::string_view s, char& hf, char& vhf) {
  // The search starts at index 1 so that the slash itself can be the first switch character:
  // "//$5B" splits into "/" and "$5B". The part before the separator is for HF, the part after it
  // for VHF.
  const size_t slash = s.find('/', 1);
  if (slash == std::string_view::npos) return false;
  return ParseSwitchChar(s.substr(0, slash), hf) && ParseSwitchChar(s.substr(slash + 1), vhf);
}

std::string SwitchCharText(char c) {
  char buf[8];
  // The unsigned cast keeps a negative char from being widened to eight hex digits, which would
  // not fit the buffer.
  std::snprintf(buf, sizeof buf, "$%02X", static_cast<unsigned char>(c));
  return buf;
}

bool IsWordIn(const std::string& word, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return word == n; });
}

const char* ModeName(RadioMode m) {
  switch (m) {
    case RadioMode::Packet:
      return "PACKET";
    case RadioMode::Rtty:
      return "RTTY";
    case RadioMode::Ascii:
      return "ASCII";
    case RadioMode::Cw:
      return "CW";
    case RadioMode::AmtorArq:
      return "AMTOR ARQ";
    case RadioMode::AmtorListen:
      return "AMTOR LISTEN";
    case RadioMode::AmtorFec:
      return "AMTOR FEC";
  }
  return "?";
}

}  // namespace

// values_ is filled in kParams order, which is what makes the shared index valid. A speedup below
// 1 is raised to 1 because Scaled divides by it.
TncModel::TncModel(TncOptions options) : options_(std::move(options)) {
  options_.speedup = std::max(1, options_.speedup);
  for (const ParamEntry& p : kParams) values_.emplace_back(p.initial);
  if (options_.abaud) values_[kAbaud] = "0";
  // perm_abaud_ is the copy that outlives a power cycle. Changing ABAUD alters values_ alone until
  // PERM copies it here.
  perm_abaud_ = values_[kAbaud];
  awaiting_autobaud_ = perm_abaud_ == "0";
}

std::string TncModel::Parameter(std::string_view name) const {
  const int i = IndexOf(Upper(name));
  return i < 0 ? std::string() : values_[i];
}

std::string TncModel::TakeOutput() {
  std::string out;
  out.swap(output_);
  return out;
}

std::vector<std::string> TncModel::TakeNotes() {
  std::vector<std::string> out;
  out.swap(notes_);
  return out;
}

void TncModel::Emit(std::string_view text) {
  // Text produced while the port is closed is dropped rather than kept for the next opening.
  if (host_open_) output_.append(text);
}

void TncModel::Note(std::string text) { notes_.push_back(std::move(text)); }

void TncModel::Prompt() { Emit(kPrompt); }

// The lower limit of 1 ms keeps scheduled traffic moving forward in time: 150 ms at a speedup of
// 1000 would otherwise become 0, and the traffic loop in Tick relies on each gap being positive.
int64_t TncModel::Scaled(int64_t ms) const { return std::max<int64_t>(1, ms / options_.speedup); }

bool TncModel::IsOn(int index) const { return values_[index] == "ON"; }

// Zero, negative and non-numeric values give the fallback, so results can be used as divisors.
// CWSPEED, for instance, may be set to 0 by the host and then counts as 20 in CharTimeMs.
int TncModel::Number(int index, int fallback) const {
  int value = 0;
  return ParseInt(values_[index], value) && value > 0 ? value : fallback;
}

bool TncModel::IsHfConverse() const { return !command_mode_ && mode_ != RadioMode::Packet; }

bool TncModel::IsAmtor() const {
  return mode_ == RadioMode::AmtorArq || mode_ == RadioMode::AmtorListen ||
         mode_ == RadioMode::AmtorFec;
}

// How long one character takes on the air in the current mode.
int64_t TncModel::CharTimeMs() const {
  switch (mode_) {
    case RadioMode::Rtty:
      return Scaled(7500 / Number(kRbaud, 45));  // 7.5 bits per character
    case RadioMode::Ascii:
      return Scaled(10000 / Number(kAscBaud, 110));
    case RadioMode::Cw:
      return Scaled(10000 / Number(kCwSpeed, 20));  // about 8 dots per character
    case RadioMode::AmtorArq:
    case RadioMode::AmtorListen:
    case RadioMode::AmtorFec:
      return Scaled(kAmtorCharMs);
    case RadioMode::Packet:
      return 0;
  }
  return 0;
}

void TncModel::HostOpened(int64_t now_ms) {
  host_open_ = true;
  if (awaiting_autobaud_) power_on_text_due_ = now_ms + kPowerOnTextDelayMs;
  Note("host opened the port");
}

// Unread output and the pending power-on text go, but mode, link and keying stay. Characters
// already queued for the air still run out in Tick, while traffic stops because ActiveChannel
// requires an open port.
void TncModel::HostClosed(int64_t) {
  host_open_ = false;
  output_.clear();
  power_on_text_due_ = kNever;
  Note("host closed the port");
}

// Puts the session state back to command mode in packet. Among the parameters, ABAUD alone returns
// to its stored value; the others keep what the host last set. With a stored value of 0 the model
// then ignores everything but '*'.
void TncModel::PowerCycle(int64_t now_ms) {
  command_mode_ = true;
  mode_ = RadioMode::Packet;
  keyed_ = false;
  line_.clear();
  ctrl_c_at_ = -1;
  air_.clear();
  link_ = LinkState::Disconnected;
  connect_due_ = kNever;
  cw_report_wait_ = false;
  amtor_over_pending_ = false;
  values_[kAbaud] = perm_abaud_;
  awaiting_autobaud_ = perm_abaud_ == "0";
  power_on_text_due_ = kNever;
  Note(awaiting_autobaud_ ? "power cycle: waiting for the autobaud character" : "power cycle");
  Emit(awaiting_autobaud_ ? kAutobaudText : kSignOn);
  if (!awaiting_autobaud_) Prompt();
  next_traffic_ms_ = now_ms + Scaled(kTrafficStartGapMs);
}

void TncModel::Receive(std::string_view bytes, int64_t now_ms) {
  for (char c : bytes) ReceiveByte(static_cast<uint8_t>(c), now_ms);
}

// Settles a Ctrl-C that no second byte followed in time. It runs before each received byte and on
// each Tick, so the result does not depend on which comes first. With a Ctrl-C at 1000, an 'R' at
// 1099 still belongs to it; at 1100 the window has closed, command mode is entered and the 'R'
// starts a command line.
void TncModel::ExpireCtrlC(int64_t now_ms) {
  if (ctrl_c_at_ < 0 || now_ms < ctrl_c_at_ + kCtrlCWindowMs) return;
  ctrl_c_at_ = -1;
  // Packet converse needs nothing here, since ReceiveByte leaves it as soon as the Ctrl-C arrives.
  if (IsHfConverse()) {
    EnterCommandMode();
    Emit("\r\n");
    Prompt();
  }
}

void TncModel::ReceiveByte(uint8_t b, int64_t now_ms) {
  ExpireCtrlC(now_ms);
  // Recorded even for bytes that are then ignored, because TrafficReadyAt measures the host's
  // silence in command mode from here.
  last_host_byte_ms_ = now_ms;
  if (awaiting_autobaud_) {
    // At an unknown speed only the autobaud character is understood.
    if (b == '*') {
      awaiting_autobaud_ = false;
      power_on_text_due_ = kNever;
      Note("autobaud character received");
      Emit(kSignOn);
      Prompt();
    }
    return;
  }
  if (ctrl_c_at_ >= 0) {
    ctrl_c_at_ = -1;
    const char c = static_cast<char>(std::toupper(b));
    // In command mode only X is taken: the host's own command lines after a
    // Ctrl-C ("I", "R", "SH 170") must not become immediate commands.
    const bool immediate =
        c == 'X' || (!command_mode_ && (c == 'T' || c == 'R' || c == 'I' || c == 'S'));
    if (immediate) {
      Immediate(c, now_ms);
      return;
    }
    // The byte after Ctrl-C was no immediate command, so the Ctrl-C is taken as meant alone.
    // Command mode is entered first and the byte then falls through, becoming the first character
    // of a new command line. A second Ctrl-C falls through too and opens a new window.
    if (IsHfConverse()) {
      EnterCommandMode();
      Emit("\r\n");
      Prompt();
    }
  }
  if (b == kCtrlC) {
    if (!command_mode_ && mode_ == RadioMode::Packet) {
      EnterCommandMode();
      Emit("\r\n");
      Prompt();
    }
    ctrl_c_at_ = now_ms;
    return;
  }
  if (command_mode_) {
    CommandByte(b, now_ms);
  } else {
    ConverseByte(b, now_ms);
  }
}

void TncModel::Immediate(char c, int64_t now_ms) {
  switch (c) {
    case 'T':
      Key(now_ms);
      break;
    case 'R':
      Unkey(now_ms);
      // The report is sent whether or not the transmitter was keyed, so a host that is merely
      // receiving can use Ctrl-C R to ask for the speed.
      if (mode_ == RadioMode::Cw) SendCwSpeedReport(now_ms);
      break;
    case 'I':
      values_[kInvert] = IsOn(kInvert) ? "OFF" : "ON";
      Note("tones " + std::string(IsOn(kInvert) ? "inverted" : "normal"));
      break;
    case 'S':
      StepShift();
      break;
    case 'X':
      EnterCommandMode();
      Emit("\r\n");
      Prompt();
      break;
  }
}

void TncModel::StepShift() {
  // SHIFT also accepts free text, so the current value may not be in the list. Starting from 0
  // makes such a value step to "170", the same place "MODEM" wraps to.
  size_t next = 0;
  for (size_t i = 0; i < kShiftSteps.size(); ++i) {
    if (values_[kShift] == kShiftSteps[i]) next = (i + 1) % kShiftSteps.size();
  }
  values_[kShift] = kShiftSteps[next];
  Note("shift " + values_[kShift]);
}

void TncModel::SendCwSpeedReport(int64_t now_ms) {
  char buf[16];
  // Clamping to 5..99 and padding to two places keep the report at seven characters: 20 gives
  // "-WPM20-" and 5 gives "-WPM 5-".
  std::snprintf(buf, sizeof buf, "-WPM%2d-", std::clamp(rcv_cw_wpm_, 5, 99));
  Emit(buf);
  // With the wait cleared, traffic resumes after this short delay instead of holding until
  // cw_report_deadline_.
  cw_report_wait_ = false;
  DelayTraffic(now_ms, CharTimeMs());  // the report is not cut into by the next word
}

// Does nothing in packet, in AMTOR listen or when already transmitting, so a repeated T leaves the
// queue timing alone.
void TncModel::Key(int64_t now_ms) {
  if (mode_ == RadioMode::Packet || mode_ == RadioMode::AmtorListen || keyed_) return;
  keyed_ = true;
  air_busy_until_ = now_ms;
  // A '+' that ended an earlier transmission must not pair with a '?' that opens this one and be
  // taken for an over.
  last_air_char_ = 0;
  // Remembers that the host has used its turn; Unkey ends the over early on this condition alone.
  if (amtor_over_pending_) host_keyed_in_over_ = true;
  Note(std::string(ModeName(mode_)) + ": transmitting");
}

void TncModel::Unkey(int64_t now_ms) {
  // Characters not yet due are thrown away, and since the echo is made when a character goes out,
  // the host does not see them echoed.
  air_.clear();
  if (!keyed_) return;
  keyed_ = false;
  Note(std::string(ModeName(mode_)) + ": receiving");
  // If the host has not transmitted since the over, the flag stays and amtor_over_deadline_
  // decides when the other station speaks again.
  if (amtor_over_pending_ && host_keyed_in_over_) amtor_over_pending_ = false;
  DelayTraffic(now_ms, Scaled(kTrafficAfterUnkeyGapMs));
}

// Leaves keyed_ and air_ untouched, so text already queued goes on being sent while the host types
// commands. A partly typed line is discarded.
void TncModel::EnterCommandMode() {
  if (!command_mode_) Note("command mode");
  command_mode_ = true;
  line_.clear();
}

void TncModel::EnterConverse(RadioMode mode, int64_t now_ms) {
  // Changing to an HF mode ends a packet link without the "*** DISCONNECTED" text, whereas a
  // change to packet keeps the link or a pending connection.
  if (mode != RadioMode::Packet && link_ != LinkState::Disconnected) {
    link_ = LinkState::Disconnected;
    connect_due_ = kNever;
  }
  mode_ = mode;
  command_mode_ = false;
  keyed_ = false;
  air_.clear();
  line_.clear();
  cw_report_wait_ = false;
  amtor_over_pending_ = false;
  if (mode != RadioMode::Packet) port_ = RadioPort::Hf;
  Note(std::string(ModeName(mode)) + ": converse, receiving");
  next_traffic_ms_ = now_ms + Scaled(kTrafficStartGapMs);  // a new mode, a new station
}

// Also cancels an attempt still under way, by clearing connect_due_. It leaves the prompt to the
// caller.
void TncModel::Disconnect() {
  link_ = LinkState::Disconnected;
  connect_due_ = kNever;
  Note("disconnected");
  Emit("*** DISCONNECTED\r\n");
}

void TncModel::CommandByte(uint8_t b, int64_t now_ms) {
  // Ignoring LF lets a host end its lines with CR or CR LF without producing a second, empty
  // command.
  if (b == kLf) return;
  if (b == kCr) {
    Emit("\r\n");
    // Copied and cleared first, so the command runs with an empty line_ and nothing of it leaks
    // into the next line.
    const std::string line = line_;
    line_.clear();
    ExecuteLine(line, now_ms);
    return;
  }
  if (b == kBackspace || b == kDel) {
    // The answer is one byte, whatever the echo setting: the host waits for it.
    if (!line_.empty()) line_.pop_back();
    Emit("\b");
    return;
  }
  if (b < 32) return;
  // A character beyond the limit is neither stored nor echoed, and the line stays usable.
  if (line_.size() < kMaxLine) {
    line_.push_back(static_cast<char>(b));
    if (IsOn(kEcho)) Emit(std::string(1, static_cast<char>(b)));
  }
}

void TncModel::ConverseByte(uint8_t b, int64_t now_ms) {
  if (mode_ == RadioMode::Packet) {
    if (b == kBackspace || b == kDel) {
      if (!line_.empty()) line_.pop_back();
      Emit("\b");
      return;
    }
    if (b == kLf) return;
    if (IsOn(kEcho)) Emit(b == kCr ? std::string("\r\n") : std::string(1, static_cast<char>(b)));
    if (b != kCr) {
      if (line_.size() < kMaxLine) line_.push_back(static_cast<char>(b));
      return;
    }
    // Packet text is collected to recognise a typed B or BYE; ordinary lines are just discarded at
    // the CR.
    const std::string sent = Upper(Trim(line_));
    line_.clear();
    if (link_ == LinkState::Connected && (sent == "B" || sent == "BYE")) {
      // The station we are connected to answers "bye" by disconnecting.
      Emit("\r\n");
      Disconnect();
      EnterCommandMode();
      Prompt();
    }
    return;
  }
  if (!keyed_) return;  // nothing goes out while receiving
  char c = static_cast<char>(b);
  if (mode_ != RadioMode::Ascii) c = static_cast<char>(std::toupper(b));
  // Characters line up behind each other however fast the host sends them. In RTTY at 166 ms each,
  // bytes arriving at 1000 and 1010 fall due at 1166 and 1332. After a pause the count starts
  // again from now_ms.
  const int64_t due = std::max(now_ms, air_busy_until_) + CharTimeMs();
  air_busy_until_ = due;
  air_.push_back({due, c});
}

void TncModel::ExecuteLine(const std::string& raw, int64_t now_ms) {
  const std::string line = Trim(raw);
  if (line.empty()) {
    Prompt();
    return;
  }
  Note("command: " + line);
  // A stream switch character and a letter choose the radio port.
  char hf = 0, vhf = 0;
  // Tested before the command words, because a switch character would otherwise start an unknown
  // word. With the initial "$5D/$5B", "]A" selects HF and "[A" VHF. Either one sets packet mode
  // but stays in command mode.
  if (line.size() == 2 && std::isalpha(static_cast<unsigned char>(line[1])) &&
      ParseStreamSwitch(values_[kStreamSw], hf, vhf) && (line[0] == hf || line[0] == vhf)) {
    port_ = line[0] == hf ? RadioPort::Hf : RadioPort::Vhf;
    mode_ = RadioMode::Packet;
    Note(std::string(port_ == RadioPort::Hf ? "HF" : "VHF") + " port");
    Prompt();
    return;
  }
  const size_t blank = line.find(' ');
  const std::string word = Upper(line.substr(0, blank));
  const std::string args = blank == std::string::npos ? std::string() : Trim(line.substr(blank));
  // Actions go first and need one of their exact spellings; parameters accept abbreviations.
  if (ExecuteAction(word, args, now_ms)) return;
  for (size_t i = 0; i < kParams.size(); ++i) {
    const std::string_view name = kParams[i].name;
    // The minimum lengths settle clashes between names. "M" is too short for MARK and so reaches
    // MONITOR, while "MA" stops at MARK. A word longer than the name cannot match, since the
    // prefix ends with the name.
    if (word.size() >= kParams[i].min_len && name.substr(0, word.size()) == word) {
      ExecuteParameter(static_cast<int>(i), args);
      return;
    }
  }
  Emit("?bad\r\n");
  Prompt();
}

// The commands that do something rather than set a parameter. Returns false
// when `word` is none of them.
bool TncModel::ExecuteAction(const std::string& word, const std::string& args, int64_t now_ms) {
  if (IsWordIn(word, {"R", "RTTY", "BAUDOT"})) {
    EnterConverse(RadioMode::Rtty, now_ms);
  } else if (IsWordIn(word, {"A", "ASCII"})) {
    EnterConverse(RadioMode::Ascii, now_ms);
  } else if (word == "CW") {
    int wpm = 0;
    if (!args.empty()) {
      // Checked before anything changes, so "CW 3" leaves both the mode and CWSPEED as they were.
      // An accepted speed sets the host's sending speed; the speed of received CW comes from the
      // traffic lines.
      if (!ParseInt(args, wpm) || wpm < 5 || wpm > 99) {
        Emit("?bad\r\n");
        Prompt();
        return true;
      }
      values_[kCwSpeed] = std::to_string(wpm);
    }
    EnterConverse(RadioMode::Cw, now_ms);
  } else if (IsWordIn(word, {"AM", "AMTOR", "ARQ"})) {
    EnterConverse(RadioMode::AmtorArq, now_ms);
    if (!args.empty()) {
      // Calling a station: once linked we are the sending side.
      Note("AMTOR: calling " + Upper(args));
      // Has to follow EnterConverse, which clears keyed_ and sets the mode that Key tests.
      Key(now_ms);
    }
  } else if (IsWordIn(word, {"L", "LAMTOR", "LISTEN"})) {
    EnterConverse(RadioMode::AmtorListen, now_ms);
  } else if (word == "FEC") {
    EnterConverse(RadioMode::AmtorFec, now_ms);
  } else if (IsWordIn(word, {"K", "CONV", "CONVERSE"})) {
    EnterConverse(RadioMode::Packet, now_ms);
  } else if (IsWordIn(word, {"C", "CONNECT"})) {
    if (args.empty()) {
      Emit(link_ == LinkState::Connected ? "Link state is CONNECTED\r\n"
                                         : "Link state is DISCONNECTED\r\n");
      Prompt();
    } else if (link_ != LinkState::Disconnected) {
      Emit("Already connected\r\n");
      Prompt();
    } else {
      // "C N0CALL", "C N0CALL VIA DIGI1,DIGI2" or "C N0CALL V DIGI1".
      std::string rest = Upper(args);
      const size_t blank = rest.find(' ');
      link_text_ = rest.substr(0, blank);
      if (blank != std::string::npos) {
        std::string via = Trim(rest.substr(blank));
        const size_t vblank = via.find(' ');
        const std::string keyword = via.substr(0, vblank);
        // The keyword is optional in effect: "C N0CALL DIGI1" and "C N0CALL V DIGI1" both give
        // "N0CALL VIA DIGI1". A keyword with nothing after it adds no path.
        if (keyword == "VIA" || keyword == "V") {
          via = vblank == std::string::npos ? std::string() : Trim(via.substr(vblank));
        }
        if (!via.empty()) link_text_ += " VIA " + via;
      }
      mode_ = RadioMode::Packet;
      // No prompt follows. Command mode stays on until Tick completes the connection, which leaves
      // time for a D to cancel it.
      link_ = LinkState::Connecting;
      connect_due_ = now_ms + Scaled(kConnectDelayMs);
      Note("connecting to " + link_text_);
    }
  } else if (IsWordIn(word, {"D", "DISC", "DISCONNE", "DISCONNECT"})) {
    if (link_ == LinkState::Disconnected) {
      Emit("Not connected\r\n");
    } else {
      Disconnect();
    }
    Prompt();
  } else if (IsWordIn(word, {"I", "ID"})) {
    Note("identification sent");
    Prompt();
  } else if (word == "PERM") {
    // Stores ABAUD for PowerCycle. A new ABAUD has no effect on the running session, since
    // awaiting_autobaud_ is derived from the stored value at start and at a power cycle.
    perm_abaud_ = values_[kAbaud];
    Note("parameters stored, ABAUD " + perm_abaud_);
    Prompt();
  } else {
    return false;
  }
  return true;
}

// Without an argument it reports the value. Otherwise the new value is checked and put in a
// standard form before it is stored, and a refused one leaves the old value in place.
void TncModel::ExecuteParameter(int index, const std::string& args) {
  const ParamEntry& param = kParams[index];
  if (args.empty()) {
    Emit(std::string(param.name) + " " + values_[index] + "\r\n");
    Prompt();
    return;
  }
  std::string value = Upper(args);
  bool ok = true;
  int number = 0;
  switch (param.kind) {
    case Kind::OnOff:
      if (value == "ON" || value == "YES" || value == "Y") {
        value = "ON";
      } else if (value == "OFF" || value == "NO" || value == "N") {
        value = "OFF";
      } else {
        ok = false;
      }
      break;
    case Kind::Number:
      ok = ParseInt(value, number) && number >= 0 && number <= 65535;
      if (ok && index == kAbaud) {
        ok = std::find(kHostBauds.begin(), kHostBauds.end(), number) != kHostBauds.end();
      }
      if (ok && (index == kRbaud || index == kAscBaud)) ok = number >= 10 && number <= 1200;
      // Writing the number back drops leading zeros, so "0045" is stored as "45".
      if (ok) value = std::to_string(number);
      break;
    case Kind::Text:
      if (index == kStreamSw) {
        char hf = 0, vhf = 0;
        ok = ParseStreamSwitch(value, hf, vhf);
        // Both ways of writing a switch end up in one form: "]/[" is stored as "$5D/$5B".
        if (ok) value = SwitchCharText(hf) + "/" + SwitchCharText(vhf);
      }
      break;
  }
  if (!ok) {
    Emit("?bad\r\n");
    Prompt();
    return;
  }
  // Must come before the assignment, as the answer quotes the old value.
  Emit(std::string(param.name) + " was " + values_[index] + "\r\n");
  values_[index] = value;
  Prompt();
}

// Traffic -------------------------------------------------------------------

int TncModel::ActiveChannel() const {
  if (!host_open_ || awaiting_autobaud_) return -1;
  if (mode_ == RadioMode::Packet) {
    if (link_ == LinkState::Connected) return static_cast<int>(TrafficChannel::Packet);
    if (link_ == LinkState::Disconnected && IsOn(kMonitor)) {
      return static_cast<int>(TrafficChannel::Monitor);
    }
    return -1;
  }
  if (command_mode_ || keyed_) return -1;
  switch (mode_) {
    case RadioMode::Rtty:
      return static_cast<int>(TrafficChannel::Rtty);
    case RadioMode::Ascii:
      return static_cast<int>(TrafficChannel::Ascii);
    case RadioMode::Cw:
      return static_cast<int>(TrafficChannel::Cw);
    default:
      return static_cast<int>(TrafficChannel::Amtor);
  }
}

// The one place that decides when traffic may go out, shared by Tick and NextEventMs so that the
// two agree. Each waiting condition can only push the time later, and kNever means that a host
// action or another event has to come first.
int64_t TncModel::TrafficReadyAt() const {
  const int channel = ActiveChannel();
  if (channel < 0) return kNever;
  const auto& lines = options_.traffic.channels[channel];
  const Cursor& cursor = cursors_[channel];
  // The text of a connected station is played once per connection; Tick rewinds it when the next
  // connection is made.
  const bool loops = options_.loop_traffic && channel != static_cast<int>(TrafficChannel::Packet);
  if (lines.empty() || (cursor.line >= lines.size() && !loops)) return kNever;
  int64_t at = next_traffic_ms_;
  // Nothing is heard in the middle of a command exchange.
  if (command_mode_ && !line_.empty()) return kNever;
  if (command_mode_) at = std::max(at, last_host_byte_ms_ + kCommandQuietMs);
  if (mode_ == RadioMode::Cw && cw_report_wait_) at = std::max(at, cw_report_deadline_);
  if (mode_ == RadioMode::AmtorArq && amtor_over_pending_) at = std::max(at, amtor_over_deadline_);
  return at;
}

void TncModel::DelayTraffic(int64_t now_ms, int64_t gap_ms) {
  // Can only postpone: a longer gap already running is kept.
  next_traffic_ms_ = std::max(next_traffic_ms_, now_ms + gap_ms);
}

// A unit is a whole line for packet and monitor, and a single character for the other channels.
// The cursors are kept per channel and survive mode changes, so a line broken off by the host
// resumes where it stopped.
void TncModel::SendTrafficUnit(int channel, int64_t now_ms) {
  const auto& lines = options_.traffic.channels[channel];
  Cursor& cursor = cursors_[channel];
  if (cursor.line >= lines.size()) cursor.line = 0;  // only reached when looping
  const TrafficChannel ch = static_cast<TrafficChannel>(channel);
  // Getting here means any such wait has ended or run out, so both flags are cleared before this
  // unit can set them again.
  cw_report_wait_ = false;
  amtor_over_pending_ = false;
  // Position 0 marks a line not started. It is rendered once and kept, and always gets at least a
  // blank or CR LF if empty, so there is a character to take below.
  if (cursor.pos == 0) {
    const TrafficLine& line = lines[cursor.line];
    const bool upper =
        ch == TrafficChannel::Rtty || ch == TrafficChannel::Cw || ch == TrafficChannel::Amtor;
    cursor.rendered = upper ? Upper(line.text) : line.text;
    if (ch == TrafficChannel::Cw) {
      // Received CW has no line ends: a word space ends the line.
      if (cursor.rendered.empty() || cursor.rendered.back() != ' ') cursor.rendered += ' ';
      rcv_cw_wpm_ = line.cw_wpm > 0 ? line.cw_wpm : kDefaultCwWpm;
    } else if (ch != TrafficChannel::Amtor || cursor.rendered.size() < 2 ||
               cursor.rendered.compare(cursor.rendered.size() - 2, 2, "+?") != 0) {
      cursor.rendered += "\r\n";
    }
  }
  const bool whole_line = ch == TrafficChannel::Packet || ch == TrafficChannel::Monitor;
  int64_t gap = 0;
  if (whole_line) {
    Emit(cursor.rendered);
    cursor.pos = cursor.rendered.size();
    gap = Scaled(kPacketLineGapMs);
  } else {
    const char c = cursor.rendered[cursor.pos++];
    Emit(std::string(1, c));
    switch (ch) {
      case TrafficChannel::Rtty:
        gap = Scaled(7500 / Number(kRbaud, 45));
        break;
      case TrafficChannel::Ascii:
        gap = Scaled(10000 / Number(kAscBaud, 110));
        break;
      case TrafficChannel::Cw:
        // Uses the received line's own speed rather than CWSPEED. The value is above zero because
        // lines without a speed took the default when rendered.
        gap = Scaled(10000 / rcv_cw_wpm_);
        break;
      default:
        gap = Scaled(kAmtorCharMs);
        break;
    }
    if (ch == TrafficChannel::Cw && c == ' ') {
      // The host asks for the receive speed after each blank it shows.
      cw_report_wait_ = true;
      cw_report_deadline_ = now_ms + kCwReportWaitMs;
    }
    if (ch == TrafficChannel::Amtor && mode_ == RadioMode::AmtorArq && c == '?' &&
        cursor.pos >= 2 && cursor.rendered[cursor.pos - 2] == '+') {
      // Over: the link is the host's until it has sent and handed back.
      amtor_over_pending_ = true;
      // Reset so that only keying after this over counts as the host's answer. If none comes,
      // traffic resumes at the deadline.
      host_keyed_in_over_ = false;
      amtor_over_deadline_ = now_ms + Scaled(kAmtorOverWaitMs);
      Note("AMTOR: over to the host");
    }
  }
  if (cursor.pos >= cursor.rendered.size()) {
    cursor.pos = 0;
    ++cursor.line;
    if (!whole_line) gap = Scaled(kTrafficLineGapMs);
    // Placed last so that the wrap gap replaces the line gap. At a speedup of 10, an RTTY line is
    // followed by 300 ms and the last one by 1000 ms.
    if (cursor.line >= lines.size()) gap = Scaled(kTrafficWrapGapMs);
  }
  next_traffic_ms_ = now_ms + gap;
}

// Time ----------------------------------------------------------------------

void TncModel::Tick(int64_t now_ms) {
  ExpireCtrlC(now_ms);
  if (power_on_text_due_ <= now_ms) {
    power_on_text_due_ = kNever;
    Emit(kAutobaudText);
    Note("power-on text sent");
  }
  if (connect_due_ <= now_ms) {
    connect_due_ = kNever;
    link_ = LinkState::Connected;
    Emit("*** CONNECTED to " + link_text_ + "\r\n");
    Note("connected to " + link_text_);
    // A completed connection takes the host out of command mode by itself and drops a half-typed
    // command.
    command_mode_ = false;
    line_.clear();
    cursors_[static_cast<int>(TrafficChannel::Packet)] = Cursor{};
    next_traffic_ms_ = now_ms + Scaled(kConnectDelayMs);
  }
  while (!air_.empty() && air_.front().due_ms <= now_ms) {
    const char c = air_.front().c;
    air_.pop_front();
    // In the HF modes the echo comes when the character goes out, not when it is typed, so the
    // host can follow the progress of its transmission.
    if (IsOn(kEcho) || IsOn(kXmitEcho)) Emit(std::string(1, c));
    const bool over = IsAmtor() && last_air_char_ == '+' && c == '?';
    last_air_char_ = c;
    if (over) {
      Note("AMTOR: over from the host");
      // Unkey empties air_, which ends this loop; anything the host queued after "+?" is lost.
      Unkey(now_ms);
    }
  }
  // Sends at most one unit per call, since SendTrafficUnit moves next_traffic_ms_ beyond now_ms. A
  // late Tick therefore does not release a burst of missed characters.
  for (int64_t at = TrafficReadyAt(); at <= now_ms; at = TrafficReadyAt()) {
    SendTrafficUnit(ActiveChannel(), now_ms);
  }
}

// The result can lie in the past if Tick is overdue, and is kNever when nothing is scheduled. It
// has to be asked again after each call that changes the model, as a received byte can bring an
// event forward.
int64_t TncModel::NextEventMs() const {
  int64_t next = std::min({power_on_text_due_, connect_due_, TrafficReadyAt()});
  if (ctrl_c_at_ >= 0) next = std::min(next, ctrl_c_at_ + kCtrlCWindowMs);
  if (!air_.empty()) next = std::min(next, air_.front().due_ms);
  return next;
}

}  // namespace zol::tncsim
