// The key table as a whole: every control key and every extended key, in
// every mode and transmit/receive state, goes through PollKeyboard on a
// terminal with its databases, and the test checks what reached the TNC,
// what the terminal state became, and what the screen showed while the key
// waited for its answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "databases/radiogram_record.h"
#include "databases/station_databases.h"
#include "fakes/fake_tnc.h"
#include "fakes/memory_file_system.h"
#include "fakes/temp_folder.h"
#include "fakes/throwing_halt.h"
#include "fakes/zol_fixture.h"
#include "platform/dbase/workspace.h"
#include "platform/stop_source.h"
#include "terminal/session/keyboard_dispatch.h"
#include "terminal/session/receive_window.h"
#include "terminal/session/transmit.h"
#include "terminal/tnc/status_line.h"

namespace zol::terminal {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// Ends a key's action that waits for more keys than the test gave it: once
// the fake clock has run this far, the console throws Terminated.
class DeadlineStop final : public platform::StopSource {
 public:
  explicit DeadlineStop(const testing::FakeClock& clock) : clock_(clock) {}
  bool StopRequested() const override { return clock_.MonotonicMs() > kDeadlineMs; }
  // Ten minutes in milliseconds, 10 * 60 * 1000 = 600000. It has to exceed the longest time a
  // key's action legitimately spends, or that action would be reported as stopped.
  static constexpr int64_t kDeadlineMs = 10 * 60 * 1000;

 private:
  const testing::FakeClock& clock_;
};

// The names the expectations use, in the order of the enumerations.
const char* ModeName(OperatingMode m) {
  // Indexed by the enumerator's value, so the list has to follow the order of OperatingMode. A new
  // mode needs its name here, or the index runs past the end. Applies builds its words from these
  // names, so they must match the spelling used in the table.
  static constexpr const char* kNames[] = {"ASCII", "RTTY", "CW", "AMTOR", "PACKET"};
  return kNames[static_cast<int>(m)];
}
const char* TrName(TrState t) {
  static constexpr const char* kNames[] = {"Receive", "Transmit", "Duplex"};
  return kNames[static_cast<int>(t)];
}

// Takes its argument by value and shortens that copy. A row of blanks becomes the empty string,
// which is why a cleared window reads as RcvRow= with nothing after it.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A terminal as the start-up leaves it, with something in each window and
// buffer, so that every key has something to change.
struct Terminal : testing::ZolHarness {
  // Builds the state the table's expectations start from, in an order that matters: files and
  // images first, then the mode and a screen reset, then the fields and texts that are set on top
  // of the reset, and the TNC's log cleared last. Changing a value here changes what the rows of
  // kRows have to expect.
  Terminal(OperatingMode mode, TrState tr) {
    // Set before anything else, so that a wait for keys on this console, in the constructor or
    // later, can be ended by the deadline. The member stop already exists, since members are built
    // before the constructor's body runs.
    console.SetStopSource(&stop);
    db.SetSyncWrites(false);
    databases::OpenStationDatabases(db, z.station, "ZUDADA", z.screen);
    databases::OpenRadiogramFile(db, z.radiograms, z.cfg.NtsDatabaseFile, z.screen, z.kit);
    db.Select(databases::kLogbookArea);
    // Lists the files as they are with the databases alone. It has to come before the PutText
    // calls below, because Files() hides the names in this list: taken later, OTHER.MSG and
    // TEXT.TXT would vanish from the expected file lists.
    database_files = memory.Paths();
    // A message file and a text file to send, beside the databases.
    memory.PutText("OTHER.MSG", "o1\r\no2\r\n");
    memory.PutText("TEXT.TXT", "hi");
    z.countries.Entries = {"K   United States", "VE  Canada"};
    // Each buffer gets its own text, so a row can tell which one a key sent: TypeAhead=abm1 means
    // buffer 1 was appended to the waiting ab.
    for (int n = 0; n < 10; ++n) z.messages[n] = "m" + std::to_string(n);
    for (int page = 0; page < 3; ++page) {
      const std::string text = "help page " + std::to_string(page + 1);
      for (int cell = 0; cell < platform::kScreenCells; ++cell) {
        // A cell is two bytes, the character at 2 * cell and the attribute after it. The text
        // fills the first cells and blanks fill the rest, so page 2 is found as "help page 2" by
        // the search for the shown text.
        z.images.HelpPage[page][2 * cell] =
            static_cast<uint8_t>(cell < static_cast<int>(text.size()) ? text[cell] : ' ');
        z.images.HelpPage[page][2 * cell + 1] = 0x0F;
      }
    }
    const std::string form = "configuration form";
    for (int cell = 0; cell < platform::kScreenCells; ++cell) {
      z.images.ConfigForm[2 * cell] =
          static_cast<uint8_t>(cell < static_cast<int>(form.size()) ? form[cell] : ' ');
      z.images.ConfigForm[2 * cell + 1] = 0x07;
    }
    AsAfterStartUp();
    z.ts.Mode = mode;
    // The reset runs in Receive whichever state is asked for; the state under test is set after
    // it. This way the screen starts the same for all three states.
    z.ts.Tr = TrState::Receive;
    ResetScreen(z);
    z.ts.Tr = tr;
    // Matches the flag to the state: keyed in Transmit, except in PACKET. That is why Ctrl-T out
    // of Transmit lists TxKeyed=0 among the changes in the other modes and not in PACKET.
    z.ts.TxKeyed = tr == TrState::Transmit && mode != OperatingMode::Packet;
    z.ts.PacketCall = "W1AW";
    // Starting values that the expectations count from: a speed key moving from index 1 to 2 shows
    // as Speed=2, and a CW speed of 18 makes the typed 20 a visible change. A value equal to the
    // outcome would not be reported at all.
    z.ts.SpeedIndex = 1;
    z.ts.CwXmtSpeedText = "18";
    for (char c : std::string("rx")) ShowReceivedChar(z, static_cast<uint8_t>(c));
    // Typed through the terminal's own path, so ab lands both in the type-ahead buffer and on the
    // transmit window's first row. Keys that append show it, as in TypeAhead=abm1 XmtRow=abm1.
    TypeChar(z, 'a');
    TypeChar(z, 'b');
    RepaintStatusLine(z);  // the status line shows the state set above
    tnc.converse = mode != OperatingMode::Packet;
    tnc.echo = true;
    tnc.cw_report = "-CW 20-";
    // Comes last, so that Sent() holds just the bytes the tested key caused and nothing from the
    // set-up above.
    tnc.ClearLog();
  }

  // The terminal state and the windows, one field a line.
  std::map<std::string, std::string> State() const {
    const TerminalState& t = z.ts;
    // The ten buffers are joined with a comma after each, so empty ones stay visible: two loaded
    // lines give o1,o2, and then eight more commas for the buffers that are empty.
    std::string messages;
    for (const std::string& m : z.messages) messages += m + ",";
    // Take() empties what it reads, so the contents are drawn from a copy and the terminal's own
    // buffer stays as it was. State() runs before and after the key and must not disturb either.
    TypeAheadBuffer copy = z.typeahead;
    std::string typed;
    while (!copy.Empty()) typed.push_back(static_cast<char>(copy.Take()));
    // A std::map keeps its entries sorted by field name, and Press reports changes in that order.
    // The two window entries hold the first row of each window, so they tell of text on that row
    // and not of lower ones.
    return {
        {"Mode", ModeName(t.Mode)},
        {"Tr", TrName(t.Tr)},
        {"Amtor", std::to_string(static_cast<int>(t.Amtor))},
        {"Port", t.Port == PacketPort::Hf ? "HF" : "VHF"},
        {"TxKeyed", std::to_string(t.TxKeyed)},
        {"AutoTR", std::to_string(t.AutoTR)},
        {"Paused", std::to_string(t.Paused)},
        {"Invert", std::to_string(t.Invert)},
        {"CaptureOn", std::to_string(t.CaptureOn)},
        {"ExitRequested", std::to_string(t.ExitRequested)},
        {"StopWait", std::to_string(t.StopWait)},
        {"EscPressed", std::to_string(t.EscPressed)},
        {"Speed", std::to_string(t.SpeedIndex)},
        {"Shift", std::to_string(t.ShiftIndex)},
        {"CwXmt", t.CwXmtSpeedText},
        {"Selcall", t.Selcall},
        {"PacketCall", t.PacketCall},
        {"TypeAhead", typed},
        {"RcvRow", Trimmed(screen.RowText(z.cfg.RcvStartLine))},
        {"XmtRow", Trimmed(screen.RowText(z.cfg.XmtStartLine))},
        {"Messages", messages},
        {"MessageFile", z.message_file},
        {"Files", Files()},
    };
  }
  // The names of the files there are besides the databases, sorted.
  std::string Files() const {
    std::string out;
    for (const std::string& n : memory.Paths()) {
      if (std::find(database_files.begin(), database_files.end(), n) == database_files.end()) {
        out += n + ",";
      }
    }
    return out;
  }

  std::vector<std::string> database_files;  // made by the start-up's databases
  // Members are initialised in the order they are declared, after the base class. That lets stop
  // and tnc take clock and serial, which come from the base and already exist.
  DeadlineStop stop{clock};
  testing::FakeTnc tnc{serial, clock};
};

struct Outcome {
  std::string sent;     // what reached the TNC
  std::string changes;  // the fields of the state that changed, "Field=value" each
  std::string shown;    // the screen when the first answer key was read
  // True when no typed key is left over, that is, both the key and its answer were read. Help page
  // 1 leaves its answer key, so that row expects false.
  bool consumed = true;
  bool stopped = false;  // waited for more keys than it was given
  // The status and auxiliary rows as the key left them, and as the state
  // they stand for paints them: a key that changes what they show must
  // repaint them. The transmit/receive field may still show the state the
  // key found: it follows the TNC's keying, which the transmit pump does
  // after the key (Ctrl-T, AUTO T/R), and a pause leaves the TNC keyed.
  std::string status_left, status_of_state, status_of_state_before_tr;
  // Accepts two paintings. Ctrl-P in Transmit, for example, sets Tr to Receive while the status
  // line may still show Transmit, and that matches status_of_state_before_tr. A shown field other
  // than Tr that was left stale matches neither.
  bool StatusShowsState() const {
    return status_left == status_of_state || status_left == status_of_state_before_tr;
  }
};

// Makes control bytes readable in failure messages and comparisons: a carriage return becomes
// \x0D. The backslash is escaped as well, to \x5C, so a literal backslash in the data cannot be
// mistaken for the start of an escape.
std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127 && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

// The status and auxiliary rows, attributes with the text.
std::string StatusRows(const Terminal& t) {
  std::string out;
  for (int row : {static_cast<int>(t.z.cfg.StatusLine), static_cast<int>(t.z.cfg.AuxLine)}) {
    for (int col = 1; col <= platform::kScreenCols; ++col) {
      // CellIndex takes the column first, and both count from 1. Character and attribute are
      // stored as a pair, so a row repainted with the right text in the wrong colour still
      // compares as different.
      const int cell = platform::CellIndex(col, row);
      out.push_back(static_cast<char>(t.screen.CharAt(cell)));
      out.push_back(static_cast<char>(t.screen.AttrAt(cell)));
    }
  }
  return out;
}

// Each case runs on files of its own: the databases, a message file and a
// text file to send (see Terminal); `adjust` changes the terminal before the
// key.
Outcome Press(OperatingMode mode, TrState tr, const std::string& key, const std::string& answer,
              void (*adjust)(Terminal&) = nullptr) {
  Terminal t(mode, tr);
  if (adjust) {
    adjust(t);
    RepaintStatusLine(t.z);
  }
  // Taken after adjust, so its changes count as the starting point and are not reported as the
  // key's.
  const auto before = t.State();
  Outcome out;
  // Both the key and its answer are queued before the poll, since PollKeyboard does not return
  // until the action is over. The action finds the answer waiting when it asks.
  t.keys.Type(key);
  t.keys.Type(answer);
  // Every screen shown while the program asked for the answer's keys.
  t.keys.on_ask = [&] {
    const size_t pending = t.keys.Pending();
    // Limits the record to the answer's own waits. More bytes pending than the answer has means
    // the key itself is still unread, and none means the answer is used up. For Alt-Q with the
    // answer x, the screen is kept when exactly x is left, which is the help page. With an empty
    // answer nothing is recorded.
    if (pending == 0 || pending > answer.size()) return;
    std::string screen;
    for (int row = 1; row <= platform::kScreenRows; ++row) {
      screen += Trimmed(t.screen.RowText(row)) + "\n";
    }
    // The same screen can be met once per answer key, so a text already recorded is not added
    // again. A screen that changes between keys is appended, and a row may look for its text in
    // any of them.
    if (out.shown.find(screen) == std::string::npos) out.shown += screen;
  };
  try {
    PollKeyboard(t.z);
  } catch (const platform::Terminated&) {
    // The deadline ended a wait. The rest of the outcome is still gathered from the terminal as
    // the exception left it, so the failure shows what the key had done so far.
    out.stopped = true;
  }
  // The hook refers to locals of this call, and the screens wanted are those of the poll alone, so
  // it is detached as soon as the poll is over.
  t.keys.on_ask = nullptr;
  out.consumed = t.keys.Pending() == 0;
  out.sent = t.tnc.Sent();
  const auto after = t.State();
  for (const auto& [field, value] : after) {
    // State() returns the same fields each time, so at() finds them all. Going through the sorted
    // map gives the order the table uses, as in Amtor=1 Port=HF Tr=Receive.
    if (before.at(field) != value) out.changes += field + "=" + value + " ";
  }
  // Removes the one separator after the last field. Blanks that belong to a value stay, so a
  // PacketCall filled with spaces is compared with its full length.
  if (!out.changes.empty()) out.changes.pop_back();
  // Read before any repaint, since the repaints below overwrite what the key left on these rows.
  out.status_left = StatusRows(t);
  RepaintStatusLine(t.z);
  out.status_of_state = StatusRows(t);
  // Puts back the state the key found, to paint the line as it would look with that state and
  // everything else changed. This alters the terminal, so it has to follow the reading of after
  // and the other painting.
  t.z.ts.Tr = tr;
  RepaintStatusLine(t.z);
  out.status_of_state_before_tr = StatusRows(t);
  return out;
}

// What a key does in the modes and states of `where`: "*" for all, else
// MODE/STATE words, STATE "*" for all three. The first row of a key that
// names the mode and state applies; with none, the key does nothing.
struct Row {
  // The table's literals carry the sv suffix, which keeps the length of the literal. Without it an
  // extended key such as "\x00\x10" would end at its first byte, the zero, and be an empty key.
  std::string_view key;  // the key's bytes (0 and the scan code for an extended key)
  std::string_view where;
  std::string_view answer;   // the keys typed after it, for what it asks
  std::string_view sent;     // every byte the TNC gets
  std::string_view changes;  // the fields of the state that change, in name order
  std::string_view shown;    // a text on the screen while the key waits for its answer
  bool consumed;             // the answer is taken (help page 1 leaves its key to act)
};

// The terminal state before each key (see Terminal): "ab" typed and waiting,
// "rx" received, message buffers "m0".."m9", PacketCall "W1AW", speed index 1,
// the TNC keyed in Transmit (not in PACKET).
constexpr Row kRows[] = {
    {"\x07"sv, "ASCII/* RTTY/* AMTOR/* PACKET/*", "", "", "TypeAhead=ab\x07 XmtRow=ab\xFE", "",
     true},
    {"\x07"sv, "CW/*", "", "", "TypeAhead=ab\x07", "", true},
    {"\x08"sv, "*", "", "", "TypeAhead=a XmtRow=a", "", true},
    {"\x0D"sv, "*", "", "", "TypeAhead=ab\x0D XmtRow=ab\x1F", "", true},
    {"\x10"sv, "ASCII/Receive RTTY/Receive CW/Receive AMTOR/Receive PACKET/*", "", "", "Paused=1",
     "", true},
    {"\x10"sv,
     "ASCII/Transmit ASCII/Duplex RTTY/Transmit RTTY/Duplex CW/Transmit CW/Duplex AMTOR/Transmit "
     "AMTOR/Duplex",
     "", "", "Paused=1 Tr=Receive", "", true},
    {"\x14"sv, "ASCII/Receive RTTY/Receive CW/Receive PACKET/Receive", "", "", "Tr=Transmit", "",
     true},
    {"\x14"sv, "ASCII/Transmit RTTY/Transmit CW/Transmit", "", "\x03R",
     "Tr=Receive TxKeyed=0 TypeAhead=", "", true},
    {"\x14"sv, "AMTOR/Receive", "",
     "\x03XE OFF\x0DXM ON\x0D"
     "AM\x0D",
     "Tr=Transmit", "", true},
    {"\x14"sv, "AMTOR/Transmit", "",
     "\x03XE ON\x0DXM OFF\x0D"
     "AM\x0D\x03R",
     "Tr=Receive TxKeyed=0 TypeAhead=", "", true},
    {"\x14"sv, "PACKET/Transmit", "", "", "Tr=Receive TypeAhead=", "", true},
    {"\x1A"sv, "PACKET/*", "", "", "TypeAhead=ab\x1A XmtRow=ab\x1A", "", true},
    {"\x1B"sv, "*", "", "", "EscPressed=1", "", true},
    {"\x00\x10"sv, "*", "x", "", "", "help page 2", true},
    {"\x00\x11"sv, "CW/Receive", "20\x0D",
     "\x03XE ON\x0DXM ON\x0D"
     "CW 20\x0D\x03R",
     "CwXmt=20 StopWait=1", "<==", true},
    {"\x00\x11"sv, "CW/Transmit", "20\x0D",
     "\x03XE ON\x0DXM ON\x0D"
     "CW 20\x0D\x03R\x03T",
     "CwXmt=20 StopWait=1 Tr=Receive", "<==", true},
    {"\x00\x11"sv, "CW/Duplex", "20\x0D",
     "\x03XE ON\x0DXM ON\x0D"
     "CW 20\x0D\x03R",
     "CwXmt=20 StopWait=1 Tr=Receive", "<==", true},
    {"\x00\x13"sv, "*", "x", "", "", "help page 3", true},
    {"\x00\x15"sv, "ASCII/* RTTY/*", "", "",
     "TypeAhead=abRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRY\x0D "
     "XmtRow=abRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRY\x1F",
     "", true},
    {"\x00\x17"sv, "ASCII/Receive ASCII/Duplex RTTY/Receive RTTY/Duplex", "", "\x03R\x03I",
     "Invert=1", "", true},
    {"\x00\x17"sv, "ASCII/Transmit RTTY/Transmit", "", "\x03R\x03I\x03T", "Invert=1", "", true},
    {"\x00\x17"sv, "PACKET/*", "", "\x03I\x0D", "", "", true},
    {"\x00\x18"sv,
     "ASCII/Receive ASCII/Duplex RTTY/Receive RTTY/Duplex CW/Receive CW/Duplex AMTOR/Receive "
     "AMTOR/Duplex PACKET/Receive PACKET/Duplex",
     "\x19OTHER.MSG\x0D", "", "MessageFile=OTHER.MSG Messages=o1,o2,,,,,,,,,",
     "Message File (or ?) MESSAGE.", true},
    {"\x00\x18"sv, "ASCII/Transmit RTTY/Transmit CW/Transmit AMTOR/Transmit", "\x19OTHER.MSG\x0D",
     "\x03R", "MessageFile=OTHER.MSG Messages=o1,o2,,,,,,,,, Tr=Receive TxKeyed=0 TypeAhead=",
     "Message File (or ?) MESSAGE.", true},
    {"\x00\x18"sv, "PACKET/Transmit", "\x19OTHER.MSG\x0D", "",
     "MessageFile=OTHER.MSG Messages=o1,o2,,,,,,,,, Tr=Receive TypeAhead=",
     "Message File (or ?) MESSAGE.", true},
    {"\x00\x19"sv,
     "ASCII/Receive ASCII/Duplex RTTY/Receive RTTY/Duplex CW/Receive CW/Duplex AMTOR/Receive "
     "AMTOR/Duplex",
     "\x1BN", "\x03R\x03R", "RcvRow= TypeAhead= XmtRow=", "Save to Disk <Y/N>", true},
    {"\x00\x19"sv, "ASCII/Transmit RTTY/Transmit CW/Transmit AMTOR/Transmit", "\x1BN", "\x03R\x03R",
     "RcvRow= Tr=Receive TxKeyed=0 TypeAhead= XmtRow=", "Save to Disk <Y/N>", true},
    {"\x00\x19"sv, "PACKET/Receive PACKET/Duplex", "\x1BN", "",
     "RcvRow= TypeAhead= XmtRow=", "Save to Disk <Y/N>", true},
    {"\x00\x19"sv, "PACKET/Transmit", "\x1BN", "",
     "RcvRow= Tr=Receive TypeAhead= XmtRow=", "Save to Disk <Y/N>", true},
    {"\x00\x1E"sv, "ASCII/Receive ASCII/Duplex RTTY/Receive RTTY/Duplex CW/Receive CW/Duplex", "",
     "", "AutoTR=1 Tr=Transmit", "", true},
    {"\x00\x1E"sv, "ASCII/Transmit RTTY/Transmit CW/Transmit", "", "", "AutoTR=1", "", true},
    {"\x00\x1E"sv, "AMTOR/Receive", "",
     "\x03XE ON\x0DXM OFF\x0D"
     "AM\x0D",
     "Port=HF", "", true},
    {"\x00\x1E"sv, "AMTOR/Transmit AMTOR/Duplex", "",
     "\x03XE ON\x0DXM OFF\x0D"
     "AM\x0D",
     "Port=HF Tr=Receive", "", true},
    {"\x00\x1F"sv, "ASCII/Receive ASCII/Duplex RTTY/Receive RTTY/Duplex", "", "\x03R\x03S",
     "Shift=1", "", true},
    {"\x00\x1F"sv, "ASCII/Transmit RTTY/Transmit", "", "\x03R\x03S\x03T", "Shift=1", "", true},
    {"\x00 "sv, "PACKET/*", "",
     "\x03"
     "D\x0D",
     "", "", true},
    {"\x00!"sv, "ASCII/* PACKET/*", "\x19TEXT.TXT\x0D", "ab", "TypeAhead=hi XmtRow=abhi",
     "Text File (or ?)", true},
    {"\x00!"sv, "RTTY/* CW/* AMTOR/*", "\x19TEXT.TXT\x0D", "AB", "TypeAhead=hi XmtRow=abhi",
     "Text File (or ?)", true},
    {"\x00#"sv, "PACKET/*", "", "\x03]A\x0D\x0D", "Port=HF", "", true},
    {"\x00%"sv, "AMTOR/Receive", "\x0D",
     "\x03XE ON\x0DXM OFF\x0D"
     "AM\x0D",
     "Port=HF", "connect to SELCALL?", true},
    {"\x00%"sv, "AMTOR/Transmit AMTOR/Duplex", "\x0D",
     "\x03XE ON\x0DXM OFF\x0D"
     "AM\x0D",
     "Port=HF Tr=Receive", "connect to SELCALL?", true},
    {"\x00%"sv, "PACKET/*", "",
     "\x03"
     "C W1AW\x0D",
     "", "", true},
    {"\x00&"sv, "AMTOR/Receive", "", "\x03XE ON\x0DXM ON\x0DSH 170\x0DL\x0D", "Amtor=1 Port=HF", "",
     true},
    {"\x00&"sv, "AMTOR/Transmit AMTOR/Duplex", "", "\x03XE ON\x0DXM ON\x0DSH 170\x0DL\x0D",
     "Amtor=1 Port=HF Tr=Receive", "", true},
    {"\x00&"sv, "PACKET/*", "\x1B", "", "PacketCall=                              ", "F2=Edit",
     true},
    {"\x00,"sv, "PACKET/*", "", "\x03\x0D", "", "", true},
    {"\x00-"sv, "*", "N", "", "", "Exit to DOS <Y/N> ..", true},
    {"\x00."sv, "*", "\x0D", "", "CaptureOn=1 Files=CAPTURE.TMP,OTHER.MSG,TEXT.TXT,",
     "Capture File (or ?) CAPTURE.TMP", true},
    {"\x00/"sv, "PACKET/*", "", "\x03[A\x0D\x0D", "", "", true},
    {"\x00"
     "0"sv,
     "ASCII/Receive", "",
     "\x03XASCB 57\x0D"
     "A\x0D",
     "Speed=2", "", true},
    {"\x00"
     "0"sv,
     "ASCII/Transmit", "",
     "\x03XASCB 57\x0D"
     "A\x0D",
     "Speed=2 Tr=Receive TxKeyed=0", "", true},
    {"\x00"
     "0"sv,
     "ASCII/Duplex", "",
     "\x03XASCB 57\x0D"
     "A\x0D",
     "Speed=2 Tr=Receive", "", true},
    {"\x00"
     "0"sv,
     "RTTY/Receive", "", "\x03XRB 57\x0DR\x0D", "Speed=2", "", true},
    {"\x00"
     "0"sv,
     "RTTY/Transmit", "", "\x03XRB 57\x0DR\x0D", "Speed=2 Tr=Receive TxKeyed=0", "", true},
    {"\x00"
     "0"sv,
     "RTTY/Duplex", "", "\x03XRB 57\x0DR\x0D", "Speed=2 Tr=Receive", "", true},
    {"\x00"
     "0"sv,
     "AMTOR/Receive", "",
     "\x03XE ON\x0DXM ON\x0D"
     "FEC\x0D",
     "Amtor=2 Port=HF", "", true},
    {"\x00"
     "0"sv,
     "AMTOR/Transmit AMTOR/Duplex", "",
     "\x03XE ON\x0DXM ON\x0D"
     "FEC\x0D",
     "Amtor=2 Port=HF Tr=Receive", "", true},
    {"\x00"
     "1"sv,
     "*", "q", "", "", "N)ext P)rev T)op", true},
    {"\x00"
     "2"sv,
     "ASCII/Receive", "2",
     "\x03XE ON\x0DXM ON\x0DMARK 2125\x0DSPACE 2295\x0D"
     "ASCB 110\x0DSH 170\x0DINVERT OFF\x0D"
     "CRAdd ON\x0DLF ON\x0D"
     "A\x0D\x03R",
     "RcvRow= Speed=5 TypeAhead= XmtRow=", "1> AMTOR", true},
    {"\x00"
     "2"sv,
     "ASCII/Transmit", "2",
     "\x03XE ON\x0DXM ON\x0DMARK 2125\x0DSPACE 2295\x0D"
     "ASCB 110\x0DSH 170\x0DINVERT OFF\x0D"
     "CRAdd ON\x0DLF ON\x0D"
     "A\x0D\x03R",
     "RcvRow= Speed=5 Tr=Receive TxKeyed=0 TypeAhead= XmtRow=", "1> AMTOR", true},
    {"\x00"
     "2"sv,
     "ASCII/Duplex", "2",
     "\x03XE ON\x0DXM ON\x0DMARK 2125\x0DSPACE 2295\x0D"
     "ASCB 110\x0DSH 170\x0DINVERT OFF\x0D"
     "CRAdd ON\x0DLF ON\x0D"
     "A\x0D\x03R",
     "RcvRow= Speed=5 Tr=Receive TypeAhead= XmtRow=", "1> AMTOR", true},
    {"\x00"
     "2"sv,
     "RTTY/Receive CW/Receive AMTOR/Receive", "2",
     "\x03XE ON\x0DXM ON\x0DMARK 2125\x0DSPACE 2295\x0D"
     "ASCB 110\x0DSH 170\x0DINVERT OFF\x0D"
     "CRAdd ON\x0DLF ON\x0D"
     "A\x0D\x03R",
     "Mode=ASCII RcvRow= Speed=5 TypeAhead= XmtRow=", "1> AMTOR", true},
    {"\x00"
     "2"sv,
     "RTTY/Transmit CW/Transmit AMTOR/Transmit", "2",
     "\x03XE ON\x0DXM ON\x0DMARK 2125\x0DSPACE 2295\x0D"
     "ASCB 110\x0DSH 170\x0DINVERT OFF\x0D"
     "CRAdd ON\x0DLF ON\x0D"
     "A\x0D\x03R",
     "Mode=ASCII RcvRow= Speed=5 Tr=Receive TxKeyed=0 TypeAhead= XmtRow=", "1> AMTOR", true},
    {"\x00"
     "2"sv,
     "RTTY/Duplex CW/Duplex AMTOR/Duplex", "2",
     "\x03XE ON\x0DXM ON\x0DMARK 2125\x0DSPACE 2295\x0D"
     "ASCB 110\x0DSH 170\x0DINVERT OFF\x0D"
     "CRAdd ON\x0DLF ON\x0D"
     "A\x0D\x03R",
     "Mode=ASCII RcvRow= Speed=5 Tr=Receive TypeAhead= XmtRow=", "1> AMTOR", true},
    {"\x00"
     "2"sv,
     "PACKET/Receive", "2",
     "\x03"
     "D\x0D\x03"
     "E ON\x0DXM ON\x0DMARK 2125\x0DSPACE 2295\x0D"
     "ASCB 110\x0DSH 170\x0DINVERT OFF\x0D"
     "CRAdd ON\x0DLF ON\x0D"
     "A\x0D\x03R",
     "Mode=ASCII RcvRow= Speed=5 TypeAhead= XmtRow=", "1> AMTOR", true},
    {"\x00"
     "2"sv,
     "PACKET/Transmit PACKET/Duplex", "2",
     "\x03"
     "D\x0D\x03"
     "E ON\x0DXM ON\x0DMARK 2125\x0DSPACE 2295\x0D"
     "ASCB 110\x0DSH 170\x0DINVERT OFF\x0D"
     "CRAdd ON\x0DLF ON\x0D"
     "A\x0D\x03R",
     "Mode=ASCII RcvRow= Speed=5 Tr=Receive TypeAhead= XmtRow=", "1> AMTOR", true},
    {"\x00;"sv, "*", "x", "", "", "help page 1", false},
    {"\x00<"sv,
     "ASCII/Receive ASCII/Duplex RTTY/Receive RTTY/Duplex CW/Receive CW/Duplex AMTOR/Receive "
     "AMTOR/Duplex",
     "", "\x03R", "RcvRow= StopWait=1 TypeAhead= XmtRow=", "", true},
    {"\x00<"sv, "ASCII/Transmit RTTY/Transmit CW/Transmit AMTOR/Transmit", "", "\x03R",
     "RcvRow= StopWait=1 Tr=Receive TxKeyed=0 TypeAhead= XmtRow=", "", true},
    {"\x00<"sv, "PACKET/Receive PACKET/Duplex", "", "", "RcvRow= StopWait=1 TypeAhead= XmtRow=", "",
     true},
    {"\x00<"sv, "PACKET/Transmit", "", "", "RcvRow= StopWait=1 Tr=Receive TypeAhead= XmtRow=", "",
     true},
    {"\x00="sv,
     "ASCII/Receive ASCII/Duplex RTTY/Receive RTTY/Duplex CW/Receive CW/Duplex AMTOR/Receive "
     "AMTOR/Duplex",
     "", "\x03R", "TypeAhead= XmtRow=", "", true},
    {"\x00="sv, "ASCII/Transmit RTTY/Transmit CW/Transmit AMTOR/Transmit", "", "\x03R",
     "Tr=Receive TxKeyed=0 TypeAhead= XmtRow=", "", true},
    {"\x00="sv, "PACKET/Receive PACKET/Duplex", "", "", "TypeAhead= XmtRow=", "", true},
    {"\x00="sv, "PACKET/Transmit", "", "", "Tr=Receive TypeAhead= XmtRow=", "", true},
    {"\x00>"sv, "*", "", "", "RcvRow=", "", true},
    {"\x00?"sv,
     "ASCII/Receive ASCII/Duplex RTTY/Receive RTTY/Duplex CW/Receive CW/Duplex AMTOR/Receive "
     "AMTOR/Duplex PACKET/Receive PACKET/Duplex",
     "\x1B", "", "", "Contents of message file: MESSAGE.", true},
    {"\x00?"sv, "ASCII/Transmit RTTY/Transmit CW/Transmit AMTOR/Transmit", "\x1B", "\x03R",
     "Tr=Receive TxKeyed=0 TypeAhead=", "Contents of message file: MESSAGE.", true},
    {"\x00?"sv, "PACKET/Transmit", "\x1B", "",
     "Tr=Receive TypeAhead=", "Contents of message file: MESSAGE.", true},
    {"\x00@"sv,
     "ASCII/Receive ASCII/Duplex RTTY/Receive RTTY/Duplex CW/Receive CW/Duplex AMTOR/Receive "
     "AMTOR/Duplex PACKET/Receive PACKET/Duplex",
     "\x0D", "", "Files=OTHER.MSG,RCVBUFFR.TXT,TEXT.TXT,", "FileName <ESC> or ? : RCVBUFFR.TXT",
     true},
    {"\x00@"sv, "ASCII/Transmit RTTY/Transmit CW/Transmit AMTOR/Transmit", "\x0D", "\x03R",
     "Files=OTHER.MSG,RCVBUFFR.TXT,TEXT.TXT, Tr=Receive TxKeyed=0 TypeAhead=",
     "FileName <ESC> or ? : RCVBUFFR.TXT", true},
    {"\x00@"sv, "PACKET/Transmit", "\x0D", "",
     "Files=OTHER.MSG,RCVBUFFR.TXT,TEXT.TXT, Tr=Receive TypeAhead=",
     "FileName <ESC> or ? : RCVBUFFR.TXT", true},
    {"\x00"
     "A"sv,
     "ASCII/* PACKET/*", "\x19TEXT.TXT\x0D", "ab", "TypeAhead=hi XmtRow=abhi", "Text File (or ?)",
     true},
    {"\x00"
     "A"sv,
     "RTTY/* CW/* AMTOR/*", "\x19TEXT.TXT\x0D", "AB", "TypeAhead=hi XmtRow=abhi",
     "Text File (or ?)", true},
    {"\x00"
     "B"sv,
     "CW/*", "", "", "StopWait=1", "", true},
    {"\x00"
     "C"sv,
     "*", "\x1B", "", "", "List of Countries", true},
    {"\x00"
     "D"sv,
     "ASCII/Receive ASCII/Duplex RTTY/Receive RTTY/Duplex CW/Receive CW/Duplex AMTOR/Receive "
     "AMTOR/Duplex",
     "Q", "\x03R", "TypeAhead=", "Index [ DATETIME ]", true},
    {"\x00"
     "D"sv,
     "ASCII/Transmit RTTY/Transmit CW/Transmit AMTOR/Transmit", "Q", "\x03R",
     "Tr=Receive TxKeyed=0 TypeAhead=", "Index [ DATETIME ]", true},
    {"\x00"
     "D"sv,
     "PACKET/Receive PACKET/Duplex", "Q", "", "TypeAhead=", "Index [ DATETIME ]", true},
    {"\x00"
     "D"sv,
     "PACKET/Transmit", "Q", "", "Tr=Receive TypeAhead=", "Index [ DATETIME ]", true},
    {"\x00I"sv, "*", "\x1B", "", "", "HOME start  END end", true},
    {"\x00X"sv,
     "ASCII/Receive ASCII/Duplex RTTY/Receive RTTY/Duplex CW/Receive CW/Duplex AMTOR/Receive "
     "AMTOR/Duplex PACKET/Receive PACKET/Duplex",
     "\x0D", "", "Files=MESSAGE,OTHER.MSG,TEXT.TXT,", "Message File (or ?) MESSAGE.", true},
    {"\x00X"sv, "ASCII/Transmit RTTY/Transmit CW/Transmit AMTOR/Transmit", "\x0D", "\x03R",
     "Files=MESSAGE,OTHER.MSG,TEXT.TXT, Tr=Receive TxKeyed=0 TypeAhead=",
     "Message File (or ?) MESSAGE.", true},
    {"\x00X"sv, "PACKET/Transmit", "\x0D", "",
     "Files=MESSAGE,OTHER.MSG,TEXT.TXT, Tr=Receive TypeAhead=", "Message File (or ?) MESSAGE.",
     true},
    {"\x00l"sv,
     "ASCII/Receive ASCII/Duplex RTTY/Receive RTTY/Duplex CW/Receive CW/Duplex AMTOR/Receive "
     "AMTOR/Duplex PACKET/Receive PACKET/Duplex",
     "\x19OTHER.MSG\x0D", "", "MessageFile=OTHER.MSG Messages=o1,o2,,,,,,,,,",
     "Message File (or ?) MESSAGE.", true},
    {"\x00l"sv, "ASCII/Transmit RTTY/Transmit CW/Transmit AMTOR/Transmit", "\x19OTHER.MSG\x0D",
     "\x03R", "MessageFile=OTHER.MSG Messages=o1,o2,,,,,,,,, Tr=Receive TxKeyed=0 TypeAhead=",
     "Message File (or ?) MESSAGE.", true},
    {"\x00l"sv, "PACKET/Transmit", "\x19OTHER.MSG\x0D", "",
     "MessageFile=OTHER.MSG Messages=o1,o2,,,,,,,,, Tr=Receive TypeAhead=",
     "Message File (or ?) MESSAGE.", true},
    {"\x00x"sv, "*", "", "", "TypeAhead=abm1 XmtRow=abm1", "", true},
    {"\x00y"sv, "*", "", "", "TypeAhead=abm2 XmtRow=abm2", "", true},
    {"\x00z"sv, "*", "", "", "TypeAhead=abm3 XmtRow=abm3", "", true},
    {"\x00{"sv, "*", "", "", "TypeAhead=abm4 XmtRow=abm4", "", true},
    {"\x00|"sv, "*", "", "", "TypeAhead=abm5 XmtRow=abm5", "", true},
    {"\x00}"sv, "*", "", "", "TypeAhead=abm6 XmtRow=abm6", "", true},
    {"\x00~"sv, "*", "", "", "TypeAhead=abm7 XmtRow=abm7", "", true},
    {"\x00\x7F"sv, "*", "", "", "TypeAhead=abm8 XmtRow=abm8", "", true},
    {"\x00\x80"sv, "*", "", "", "TypeAhead=abm9 XmtRow=abm9", "", true},
    {"\x00\x81"sv, "*", "", "", "TypeAhead=abm0 XmtRow=abm0", "", true},
};

bool Applies(const Row& row, OperatingMode mode, TrState tr) {
  if (row.where == "*") return true;
  const std::string mode_name = ModeName(mode);
  for (const std::string& word : {mode_name + "/*", mode_name + "/" + TrName(tr)}) {
    size_t at = 0;
    while ((at = row.where.find(word, at)) != std::string::npos) {
      const size_t end = at + word.size();
      // The match counts when it is bounded by blanks or the ends of the list, so a word that is
      // merely part of a longer one is passed over.
      const bool starts = at == 0 || row.where[at - 1] == ' ';
      const bool ends = end == row.where.size() || row.where[end] == ' ';
      if (starts && ends) return true;
      at = end;
    }
  }
  return false;
}

// Every file a key touches is in memory: the real folder the test runs in
// stays empty.
class KeyTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old folder is read before the switch, for TearDown to return to. Working in a new, empty
    // folder makes a stray file written to the real disk show up.
    old_ = std::filesystem::current_path();
    dir_ = testing::MakeTempFolder("zol_keys");
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Checked while the folder still exists and after all the cases of a test have run, so a file
    // that went past the in-memory file system fails the test here.
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
    // Leaves the folder before it is removed, as some systems refuse to delete a process's current
    // folder. The error_code form then keeps a failed removal from throwing.
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path old_, dir_;
};

TEST_F(KeyTableTest, EveryControlAndExtendedKeyInEveryModeAndState) {
  std::vector<std::string> keys;
  // Starts at 1, because byte 0 does not stand alone: it introduces an extended key. With 31
  // control keys, 0x7F and 256 extended keys there are 288 keys, and 5 modes by 3 states make 4320
  // runs.
  for (int c = 1; c < 32; ++c) keys.push_back(std::string(1, static_cast<char>(c)));
  keys.push_back("\x7f");
  // All 256 second bytes are tried, including 0 and those without a row. The count-and-character
  // constructor is needed, since a std::string made from the plain literal "\0" would be empty.
  for (int sc = 0; sc < 256; ++sc) keys.push_back(std::string(1, '\0') + static_cast<char>(sc));
  const OperatingMode modes[] = {OperatingMode::Ascii, OperatingMode::Rtty, OperatingMode::Cw,
                                 OperatingMode::Amtor, OperatingMode::Packet};
  const TrState states[] = {TrState::Receive, TrState::Transmit, TrState::Duplex};
  for (const std::string& key : keys) {
    for (OperatingMode mode : modes) {
      for (TrState tr : states) {
        // The expectation for a key without a row: nothing sent, nothing changed, and the key
        // itself still read. So a key that gains an effect fails until the table gets a row for
        // it.
        const Row nothing{key, "*", "", "", "", "", true};
        const Row* row = &nothing;
        for (const Row& r : kRows) {
          // The first match wins, so of two rows for the same key and state the later one is never
          // reached.
          if (r.key == key && Applies(r, mode, tr)) {
            row = &r;
            break;
          }
        }
        SCOPED_TRACE("key " + Printable(key) + " in " + ModeName(mode) + "/" + TrName(tr));
        const Outcome out = Press(mode, tr, key, std::string(row->answer));
        EXPECT_FALSE(out.stopped) << "it waited for keys it was not given";
        EXPECT_EQ(Printable(out.sent), Printable(std::string(row->sent)));
        EXPECT_EQ(Printable(out.changes), Printable(std::string(row->changes)));
        EXPECT_EQ(out.consumed, row->consumed);
        EXPECT_TRUE(out.StatusShowsState())
            << "the status line does not show the state the key left";
        if (!row->shown.empty()) {
          EXPECT_NE(out.shown.find(row->shown), std::string::npos)
              << "never showed \"" << row->shown << "\" while it waited";
        }
      }
    }
  }
}

// Keys whose effect depends on more than the mode and the transmit/receive
// state, from a terminal changed as each case says, in every T/R state.
TEST_F(KeyTableTest, KeysFromOtherStartingStates) {
  struct Case {
    const char* name;
    OperatingMode mode;
    void (*adjust)(Terminal&);
    std::string key;
    std::string sent;
    std::string changes;  // in the Receive state; Transmit and Duplex add Tr=Receive
  } cases[] = {
      {"Alt-K with no call chosen connects nowhere", OperatingMode::Packet,
       [](Terminal& t) { t.z.ts.PacketCall.clear(); }, "\x00%"s, "", ""},
      {"Alt-V from the HF port", OperatingMode::Packet,
       [](Terminal& t) { t.z.ts.Port = PacketPort::Hf; }, "\x00/"s, "\x03[A\x0D\x0D", "Port=VHF"},
      {"Alt-A from AMTOR listen", OperatingMode::Amtor,
       [](Terminal& t) { t.z.ts.Amtor = AmtorState::Listen; }, "\x00\x1E"s,
       "\x03XE ON\x0DXM OFF\x0D"
       "AM\x0D",
       "Amtor=0 Port=HF"},
  };
  for (const Case& c : cases) {
    for (TrState tr : {TrState::Receive, TrState::Transmit, TrState::Duplex}) {
      SCOPED_TRACE(std::string(c.name) + " in " + TrName(tr));
      const Outcome out = Press(c.mode, tr, c.key, "", c.adjust);
      std::string changes = c.changes;
      // In these cases the AMTOR key leaves Transmit or Duplex, while the PACKET keys keep the
      // state. Tr sorts after Port, so adding it at the end keeps the order Press reports: Amtor=0
      // Port=HF Tr=Receive.
      if (tr != TrState::Receive && c.mode == OperatingMode::Amtor) {
        changes += " Tr=Receive";
      }
      EXPECT_EQ(Printable(out.sent), Printable(c.sent));
      EXPECT_EQ(out.changes, changes);
      EXPECT_TRUE(out.StatusShowsState());
      EXPECT_FALSE(out.stopped);
    }
  }
}

}  // namespace
}  // namespace zol::terminal
