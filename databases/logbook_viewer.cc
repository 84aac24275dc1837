/*
 * Shows the logbook on a framed panel and carries out its one-letter commands. Run draws the frame
 * and enters the shared command loop, which calls back into ShowRecord to paint and Carry to act.
 * Add and Edit only raise a flag in Carry; the form itself opens in ShowLogRecord, when the record
 * is next shown. The sort order lives in two places, log_index_order in db_ and the order set in
 * the workspace, and these must agree whenever a command ends.
 */
#include "databases/logbook_viewer.h"

#include <array>
#include <string_view>

#include "databases/database_screen.h"
#include "platform/cp437.h"
#include "platform/forms/browse.h"
#include "platform/forms/messages.h"
#include "platform/forms/pick_window.h"
#include "platform/forms/saved_screen.h"
#include "platform/text_fields.h"

namespace zol::databases {

namespace {

constexpr int kFirstRow = 15;
constexpr int kLastRow = 25;
// H is the menu help; it has no word of its own on the menu line, which offers F1 instead.
constexpr std::string_view kCommands = "NPTOGFEADHBCIQ";

// The panel, written here in UTF-8 for reading; the screen gets code page 437.
constexpr std::array<std::string_view, 11> kFrameUtf8 = {
    "╔╣Index [ callsign ] ╠═════════════════════════════════════════════════════════╗",
    "║Record #        of            File                   Last Update :            ║",
    "╠════════════════════╤═════════════════════╤═════════════════╤═════════════════╣",
    "║Callsign            │Name                 │Date             │Time             ║",
    "╟────────────────────┼───────────┬─────────┼─────────────────┼─────────────────╢",
    "║Freq                │Power      │Mode     │RSTout           │RSTin            ║",
    "╟────────────────────┴───────────┴─────────┼─────────────────┼─────────────────╢",
    "║Comment                                   │QSLsent          │QSLrcvd          ║",
    "╠══════════════════════════════════════════╧═════════════════╧═════════════════╣",
    "║Next  Prev  Top  bOttom  Go  Find  Edit  Add  Del  Browse  paCk  Index  Quit  ║",
    "╚╣<F1> = Help╠═════════════════════════════════════════════════════════════════╝",
};

constexpr char kDouble = '\xCD';  // the bottom border's double line
const std::string kDeletedMark = "\xB9 DELETED \xCC";
constexpr int kMarkCol = 65;
constexpr int kPromptCol = 20;    // the Find prompt and its messages
// Columns 20 to 64, ending just before the DELETED mark at 65. The longest message here, " No
// contacts in the log.  Press any key... ", takes 43.
constexpr int kPromptCover = 45;  // double lines that cover them
// What Go, Edit and Del say when every record is packed away.
constexpr std::string_view kNoContacts = " No contacts in the log.  Press any key... ";
constexpr int kGoCol = 10;
constexpr int kGoRestoreTo = 38;
// Row 16: the file name has the room up to the blank before "Last Update".
constexpr int kFileCol = 37;
constexpr int kFileWidth = 17;

}  // namespace

// The result has one byte per screen column, which lets RestoreBottomBorder cut it by column
// number; in the UTF-8 source a border character takes three bytes.
std::string LogFrameRow(int row) {
  if (row < kFirstRow || row > kLastRow) return {};
  // The panel's characters all exist in code page 437.
  return platform::Utf8ToCp437(kFrameUtf8[static_cast<size_t>(row - kFirstRow)], '?')
      .value_or(std::string());
}

LogbookViewer::LogbookViewer(forms::FormKit& kit, dbase::Workspace& ws, StationDatabases& db)
    : RecordViewer(kit, ws, kCommands), db_(db) {}

void LogbookViewer::Run() {
  Begin(kLogbookArea);
  DrawLogFrame();
  add_ = edit_ = false;
  RunCommands();
  kit_.Screen().SetCursorVisible(true);
}

void LogbookViewer::ShowRecord() {
  ShowLogRecord();
  WriteOrderLabel();
}

void LogbookViewer::DrawLogFrame() {
  for (int row = kFirstRow; row <= kLastRow; ++row) kit_.Say(1, row, LogFrameRow(row));
}

void LogbookViewer::WriteOrderLabel() {
  kit_.Say(10, 15, db_.log_index_order == LogIndexOrder::Callsign ? " CALLSIGN " : " DATETIME ");
}

// Copies from the frame because the Go prompt starts at column 10, on top of the word Help, where
// plain double lines would not do. Columns 10 to 38 are substr(9, 29).
void LogbookViewer::RestoreBottomBorder(int from, int to) {
  kit_.Say(from, kLastRow, LogFrameRow(kLastRow).substr(from - 1, to - from + 1));
}

void LogbookViewer::CoverPromptLine() {
  kit_.Say(kPromptCol, kLastRow, std::string(kPromptCover, kDouble));
}

// Registers the twelve fields with the kit as well as painting them. Whoever calls this must
// follow with Read or ClearGets, or the fields stay pending. Their order here is the order in
// which the form is walked, and the widths match LogbookFields.
void LogbookViewer::DefineFields() {
  LogRecord& r = db_.log;
  kit_.SayGet(12, 18, "", r.CALLSIGN, 9).SetPicture("@!");
  kit_.SayGet(29, 18, "", r.NAME, 10);
  kit_.SayGetDate(51, 18, "", r.DATE);
  kit_.SayGet(68, 18, "", r.TIME, 5).SetPicture("99:99");
  kit_.SayGet(8, 20, "", r.FREQ, 10, 5);
  kit_.SayGet(29, 20, "", r.POWER, 4);
  kit_.SayGet(40, 20, "", r.MODE, 3).SetPicture("@!");
  kit_.SayGet(52, 20, "", r.RST_OUT, 3);
  kit_.SayGet(69, 20, "", r.RST_IN, 3);
  kit_.SayGet(12, 22, "", r.COMMENT, 30);
  kit_.SayGetDate(53, 22, "", r.QSL_SENT);
  kit_.SayGetDate(71, 22, "", r.QSL_RCVD);
}

void LogbookViewer::ShowParts(int32_t number, int32_t count) {
  kit_.Say(11, 16, platform::RightAligned(std::to_string(number), 4));
  kit_.Say(21, 16, platform::RightAligned(std::to_string(count), 4));
  std::string file = FitPath(ws_.FullName(), kFileWidth);
  // Padded to the full width so that a short name wipes out a longer one shown before.
  file.resize(kFileWidth, ' ');
  kit_.Say(kFileCol, 16, file);
  kit_.Say(69, 16, ws_.LastUpdateText());
  DefineFields();
  // The mark and its cover are both 11 characters, so either one replaces the other completely.
  kit_.Say(kMarkCol, kLastRow, db_.log.Deleted ? kDeletedMark : std::string(11, kDouble));
}

// Paints the record and, when add_ or edit_ is set, runs the form over it and stores or drops the
// result. The flags are not reset here; ClearFlags does that for the command loop.
void LogbookViewer::ShowLogRecord() {
  if (add_) {
    // Has to come before the date and time are filled in, since it blanks the whole record.
    ws_.ClearRecord();
    db_.log.DATE = forms::TodayText(kit_.GetConsole().GetClock());
    db_.log.TIME = forms::TimeOfDayText(kit_.GetConsole().GetClock()).substr(0, 5);
    // The new record is not in the file yet, so a log of 1 record shows 2 of 2 while the form is
    // open.
    ShowParts(ws_.RecCount() + 1, ws_.RecCount() + 1);
  } else {
    ShowParts(ws_.RecNo(), ws_.RecCount());
  }
  if (!add_ && !edit_) {
    kit_.ClearGets();
    return;
  }
  const int code = kit_.Read();
  if (forms::ReadAccepted(code)) {
    if (add_) {
      ws_.Append();
    } else {
      ws_.Replace();
    }
  } else if (ws_.Eof()) {
    // Abandoned: the panel shows the record as it is stored, not the
    // half-typed form.
    ws_.GoBottom();
  } else {
    // Moves by nothing, which reads the current record again and discards what was typed over it
    // in memory.
    ws_.SKIP(0);
  }
  // The second painting registers the fields again, so they are cleared once more below.
  ShowParts(ws_.RecNo(), ws_.RecCount());
  kit_.ClearGets();
}

void LogbookViewer::Carry(char command) {
  // Next, Prev, Top and bOttom are dealt with here, which is why they have no case below.
  if (Move(command)) return;
  switch (command) {
    case 'G': {
      int32_t number = 1;
      if (GoPrompt(kGoCol, kLastRow, " Enter record number: ", number)) {
        RestoreBottomBorder(kGoCol, kGoRestoreTo);
      }
      break;
    }
    case 'F':
      FindLogCallsign();
      break;
    case 'E':
      // With no record at all there is nothing to edit.
      edit_ = NeedRecord();
      break;
    case 'A':
      add_ = true;
      break;
    case 'D':
      ToggleDeleted();
      break;
    case 'H':
      ShowLogMenuHelp();
      break;
    case 'B':
      BrowseLog();
      break;
    case 'C':
      PackLog();
      break;
    case 'I':
      ToggleLogIndex();
      break;
    default:
      break;
  }
}

void LogbookViewer::TellNoRecord() { Tell(kNoContacts); }

void LogbookViewer::Tell(std::string_view text) {
  platform::TextScreen& s = kit_.Screen();
  s.SetTextAttr(kit_.Colours().Say.Attr());
  s.GotoXY(kPromptCol, kLastRow);
  forms::MessageAndWait(kit_.GetConsole(), text);
  CoverPromptLine();
}

// Searches by callsign whichever order is in control. The prompt edits db_.log_find_text itself,
// so the next Find starts with the last text. Esc leaves before the order is touched, and a text
// of blanks only is trimmed to nothing and searches nothing.
void LogbookViewer::FindLogCallsign() {
  std::string& text = db_.log_find_text;
  kit_.SayGet(kPromptCol, kLastRow, " Enter CALLSIGN : ", text, 9, forms::TextStore::Trimmed)
      .SetPicture("@!");
  const int code = kit_.Read();
  CoverPromptLine();
  if (!forms::ReadAccepted(code)) return;
  const bool date_time = db_.log_index_order == LogIndexOrder::DateTime;
  if (!text.empty()) {
    // FIND looks in the index in control, and callsigns are in number 2. log_index_order is left
    // alone, as the switch is undone at the end.
    if (date_time) ws_.SET_ORDER_TO(2);
    ws_.FIND(text);
    if (!ws_.Found()) {
      Tell(" " + text + " not found.  Press any key... ");
      // Runs while the callsign order is still in control, so a failed search ends on the last
      // callsign, not the latest contact.
      ws_.GoBottom();
    }
  }
  if (date_time) ws_.SET_ORDER_TO(1);
}

// Order 1 is date and time, order 2 is callsign. Both the enum and the workspace must change
// together, as the label and Find go by the enum.
void LogbookViewer::ToggleLogIndex() {
  if (db_.log_index_order == LogIndexOrder::DateTime) {
    db_.log_index_order = LogIndexOrder::Callsign;
    ws_.SET_ORDER_TO(2);
  } else {
    db_.log_index_order = LogIndexOrder::DateTime;
    ws_.SET_ORDER_TO(1);
  }
}

void LogbookViewer::ShowLogMenuHelp() {
  ShowMenuCommandsHelp(kit_, "  F - Find      Finds the first record with matching key field",
                       "  I - Index     Toggle CALLSIGN Index On/Off");
}

void LogbookViewer::BrowseLog() {
  const forms::SavedScreen saved(kit_.Screen());
  // A copy, because the kit's browse window is replaced on the next line and has to be put back
  // afterwards.
  const forms::PickWindow before = kit_.GetBrowseWindow();
  // Rows 1 to 14, so the table stays clear of the panel, which starts at row 15.
  kit_.SetBrowseWindow({1, 1, platform::kScreenCols, 14, forms::Frame::None, ""});
  forms::Browse(kit_, ws_, "NOMODIFY");
  kit_.SetBrowseWindow(before);
  saved.Restore();
}

void LogbookViewer::PackLog() {
  const forms::SavedScreen saved(kit_.Screen());
  if (!PackWithProgress()) {
    // Stopped after Esc: the file and its indexes are as they were, and the
    // kit stands on the last record.
    saved.Restore();
    return;
  }
  // Packing renumbers the records that remain, so the old indexes no longer fit. They are built
  // anew, then opened, and only then can GoTop find the first record in order.
  BuildLogIndexes(ws_, db_, kit_.Screen());
  OpenLogIndexes(ws_, db_);
  ws_.GoTop();
  saved.Restore();
}

}  // namespace zol::databases
