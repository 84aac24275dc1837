// TncModel: the multimode TNC that tncsim plays, as a pure state machine.
//
// Bytes from the host go in through Receive(), time goes in through Tick(),
// and what the TNC sends back is collected and taken with TakeOutput(). The
// model does no I/O and reads no clock: every call carries the time in
// milliseconds (any monotonic origin), so tests drive it exactly. tncsim's
// main owns one model and calls it from its single poll loop; nothing runs
// concurrently with it.
//
// What it plays (the texts are exact):
// - Command mode: a line ended by CR (LF ignored, Backspace answered with one
//   byte 8) gets CR LF, an optional reply line and the prompt "cmd:". The
//   command words and parameters are listed in tnc_model.cc. An unknown
//   command gets "?bad" CR LF and the prompt. Replies never hold ":".
// - Converse modes: "R" RTTY, "A" ASCII, "CW [n]", "AM [call]" AMTOR ARQ
//   (standby, or calling and transmitting), "L" AMTOR listen, "FEC", "K" or
//   "CONV" packet converse, "C call [VIA digis]" packet connect.
// - Ctrl-C: in packet converse it goes to command mode at once ("\r\ncmd:").
//   In the other converse modes it is the first of a two-character immediate
//   command when the next byte comes within 100 ms: T transmit, R receive (in
//   CW followed by the speed report "-WPMnn-"), I invert, S step the shift,
//   X command mode with "\r\ncmd:". In command mode only Ctrl-C X is taken
//   (a prompt). A Ctrl-C left alone in an HF converse mode goes to command
//   mode when the 100 ms end.
// - While transmitting in RTTY, ASCII, CW and AMTOR, each character is echoed
//   (upper case except in ASCII) when it has gone out on the air, if ECHO or
//   XMITECHO is on; "+" then "?" sent in AMTOR hands the link over (receive).
// - The other station's traffic (TrafficScript) is heard only while
//   receiving, at the pace of the mode; see tools/tncsim/README.md.
// - With `abaud`, the TNC starts waiting for "*": 1 s after the host opens
//   the port (and at each PowerCycle) it sends its power-on text ending in
//   "PLEASE PRESS * TO SET THE BAUD RATE"; "*" gives the sign-on and the
//   prompt; "ABAUD n" then "PERM" stores the rate, so later power cycles
//   give only the sign-on.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tncsim/traffic_script.h"

namespace zol::tncsim {

inline constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

struct TncOptions {
  bool abaud = false;        // start as a factory-fresh TNC (ABAUD 0)
  int speedup = 1;           // divides the on-air and traffic delays (>= 1)
  bool loop_traffic = true;  // start each HF/monitor list again at its end
  TrafficScript traffic;
};

enum class RadioMode { Packet, Rtty, Ascii, Cw, AmtorArq, AmtorListen, AmtorFec };
enum class LinkState { Disconnected, Connecting, Connected };
enum class RadioPort { Hf, Vhf };

class TncModel {
 public:
  static constexpr std::string_view kPrompt = "cmd:";
  static constexpr std::string_view kSignOn = "\r\nTNCSIM MULTIMODE CONTROLLER V1.0\r\n";
  static constexpr std::string_view kAutobaudText =
      "\r\nTNCSIM MULTIMODE CONTROLLER V1.0\r\nPLEASE PRESS * TO SET THE BAUD RATE\r\n";
  static constexpr int kDefaultCwWpm = 18;

  explicit TncModel(TncOptions options);

  // The host opened the port / the last host closed it. Output produced
  // while no host has the port open is dropped, as on an unplugged cable.
  void HostOpened(int64_t now_ms);
  void HostClosed(int64_t now_ms);
  // Switching the TNC off and on: parameters are kept (ABAUD as stored by
  // PERM), the TNC is in packet command mode, unkeyed and not connected.
  void PowerCycle(int64_t now_ms);

  // Bytes from the host, all received at `now_ms`.
  void Receive(std::string_view bytes, int64_t now_ms);
  // Runs everything due at `now_ms`: echoes, traffic, timers.
  void Tick(int64_t now_ms);
  // What the TNC has sent since the last call.
  std::string TakeOutput();
  // Short notes on what happened ("command: MARK 2125"), for --verbose.
  std::vector<std::string> TakeNotes();
  // The earliest time at which Tick may have something to do; kNever when
  // nothing is scheduled. Always later than the time of the last call.
  int64_t NextEventMs() const;

  // State, for tests and notes.
  bool command_mode() const { return command_mode_; }
  RadioMode mode() const { return mode_; }
  bool keyed() const { return keyed_; }
  LinkState link() const { return link_; }
  RadioPort port() const { return port_; }
  bool awaiting_autobaud() const { return awaiting_autobaud_; }
  // A parameter's value by its full name ("SHIFT" -> "170"); empty if unknown.
  std::string Parameter(std::string_view name) const;

 private:
  struct AirChar {
    int64_t due_ms;
    char c;
  };
  struct Cursor {
    size_t line = 0;
    size_t pos = 0;
    std::string rendered;  // the line as sent, with its line end
  };

  void Emit(std::string_view text);
  void Note(std::string text);
  void Prompt();
  int64_t Scaled(int64_t ms) const;

  void ExpireCtrlC(int64_t now_ms);
  void ReceiveByte(uint8_t b, int64_t now_ms);
  void Immediate(char c, int64_t now_ms);
  void CommandByte(uint8_t b, int64_t now_ms);
  void ConverseByte(uint8_t b, int64_t now_ms);
  void ExecuteLine(const std::string& line, int64_t now_ms);
  bool ExecuteAction(const std::string& word, const std::string& args, int64_t now_ms);
  void ExecuteParameter(int index, const std::string& args);
  void EnterCommandMode();
  void EnterConverse(RadioMode mode, int64_t now_ms);
  void Key(int64_t now_ms);
  void Unkey(int64_t now_ms);
  void Disconnect();
  void SendCwSpeedReport(int64_t now_ms);
  void StepShift();

  bool IsOn(int index) const;
  int Number(int index, int fallback) const;
  bool IsHfConverse() const;
  bool IsAmtor() const;
  int64_t CharTimeMs() const;

  // Traffic.
  int ActiveChannel() const;  // a TrafficChannel, or -1 when none is heard
  int64_t TrafficReadyAt() const;
  void SendTrafficUnit(int channel, int64_t now_ms);
  void DelayTraffic(int64_t now_ms, int64_t gap_ms);

  TncOptions options_;
  std::vector<std::string> values_;  // parameter values, by table index
  std::string output_;
  std::vector<std::string> notes_;

  bool host_open_ = false;
  bool awaiting_autobaud_ = false;
  int64_t power_on_text_due_ = kNever;
  std::string perm_abaud_;

  bool command_mode_ = true;
  RadioMode mode_ = RadioMode::Packet;
  RadioPort port_ = RadioPort::Vhf;
  bool keyed_ = false;
  std::string line_;        // command line or packet converse line being typed
  int64_t ctrl_c_at_ = -1;  // time of a Ctrl-C awaiting its command letter
  int64_t last_host_byte_ms_ = -1;

  std::deque<AirChar> air_;  // characters keyed and not yet on the air
  int64_t air_busy_until_ = 0;
  char last_air_char_ = 0;

  LinkState link_ = LinkState::Disconnected;
  std::string link_text_;  // "N0CALL VIA DIGI1" for the connect message
  int64_t connect_due_ = kNever;

  Cursor cursors_[kTrafficChannelCount];
  int64_t next_traffic_ms_ = 0;
  int rcv_cw_wpm_ = kDefaultCwWpm;
  bool cw_report_wait_ = false;  // a CW blank went out; the host may ask for the speed
  int64_t cw_report_deadline_ = 0;
  bool amtor_over_pending_ = false;  // "+?" went out; the host has the link
  bool host_keyed_in_over_ = false;
  int64_t amtor_over_deadline_ = 0;
};

}  // namespace zol::tncsim
