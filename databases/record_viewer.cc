/*
 * Holds the command loop and the record commands that the database viewers share. A viewer calls
 * Begin once and then RunCommands, which shows the record, reads a key, clears the flags and
 * passes the command to the viewer's own Carry until Q. Carry calls back into Move, GoPrompt,
 * ToggleDeleted or PackWithProgress for the common work. They act on the selected work area, so
 * nothing may leave another one selected.
 */
#include "databases/record_viewer.h"

#include "databases/database_screen.h"
#include "platform/cp437.h"
#include "platform/forms/key_stroke.h"
#include "platform/forms/messages.h"
#include "platform/forms/pack_hooks.h"
#include "platform/key_input.h"

namespace zol::databases {

namespace scan = platform::scan;

void ShowMenuCommandsHelp(forms::FormKit& kit, std::string_view search_line,
                          std::string_view own_line) {
  ShowDatabaseHelp(kit, 4,
                   {"                         Menu Commands", "",
                    "  N - Next      Skips to and displays next record in file",
                    "  P - Prev      Skips back one and displays prior record",
                    "  T - Top       Displays first record in file",
                    "  O - Bottom    Displays last record in file",
                    "  G - Go        Positions database on selected record by number", search_line,
                    "  E - Edit      Allows modification of currently displayed record",
                    "  A - Add       Allows input and appends a new record into database",
                    "  D - Delete    Marks or unmarks current record for deletion by Pack",
                    "  B - Browse    Spreadsheet-like view of database",
                    "  C - Pack      Purges database of all records marked for deletion", own_line,
                    "  Q - Quit      Quit viewing of database", ""});
}

RecordViewer::RecordViewer(forms::FormKit& kit, dbase::Workspace& ws, std::string_view commands)
    : kit_(kit), ws_(ws), commands_(commands) {}

void RecordViewer::Begin(int area) {
  ws_.Select(area);
  // Another tool may have changed the kit's colours since start-up.
  SetDatabaseColours(kit_);
  // This handler serves F1 while a form field is being read. At the menu, ReadCommand turns the
  // same key into H.
  kit_.SetKeyHandler(scan::kF1, [](forms::KeyContext& c) { ShowEditingHelp(c.kit); });
  kit_.Screen().SetCursorVisible(false);
}

// The record is shown first in a pass, so it reflects the command before and uses up any flag that
// command set. Q still goes through Carry before the loop ends.
void RecordViewer::RunCommands() {
  char command = 0;
  do {
    ShowRecord();
    command = ReadCommand();
    ClearFlags();
    Carry(command);
  } while (command != 'Q');
}

// Keys that give no listed command are dropped silently. Down, Up and F1 become N, P and H, and
// small letters count as capitals.
char RecordViewer::ReadCommand() {
  for (;;) {
    const forms::KeyStroke key = forms::ReadKeyStroke(kit_.GetConsole());
    char c = 0;
    if (key.extended) {
      if (key.code == scan::kDown) c = 'N';
      if (key.code == scan::kUp) c = 'P';
      if (key.code == scan::kF1) c = 'H';
    } else {
      c = platform::UpperCaseCp437(static_cast<char>(key.code));
    }
    if (c != 0 && commands_.find(c) != std::string_view::npos) return c;
  }
}

bool RecordViewer::Move(char command) {
  switch (command) {
    case 'N':
      // Past the last record the kit stands at the end of the file.
      ws_.SKIP(1);
      // On record 4 of 4, N steps past the end and comes back to 4. An empty file stays at its
      // end.
      if (ws_.Eof()) ws_.GoBottom();
      return true;
    case 'P':
      ws_.SKIP(-1);  // on the first record the kit stays there
      return true;
    case 'T':
      ws_.GoTop();
      return true;
    case 'O':
      ws_.GoBottom();
      return true;
    default:
      return false;
  }
}

// May move: from the end of a file with records it goes to the last one. False therefore means the
// file is empty.
bool RecordViewer::OnRecord() {
  if (ws_.Eof() && ws_.RecCount() > 0) ws_.GoBottom();
  return !ws_.Eof();
}

bool RecordViewer::NeedRecord() {
  if (OnRecord()) return true;
  TellNoRecord();
  return false;
}

// Only the mark changes; the record stays until a pack.
void RecordViewer::ToggleDeleted() {
  if (!NeedRecord()) return;
  if (ws_.Deleted()) {
    ws_.RecallRec();
  } else {
    ws_.DeleteRec();
  }
}

// Returns whether the prompt was shown, not whether the record changed: Esc also gives true. The
// caller's number is overwritten with 1 as the first offer.
bool RecordViewer::GoPrompt(int col, int row, std::string_view label, int32_t& number) {
  const int32_t count = ws_.RecCount();
  if (count < 1) {
    TellNoRecord();
    return false;
  }
  number = 1;
  kit_.ClearGets();
  kit_.SayGet(col, row, label, number, 6).SetRange(1, count);
  forms::ReadOptions options;
  options.repaint_at_end = false;
  // The range is tested again here, so GO gets just numbers from 1 to count.
  if (forms::ReadAccepted(kit_.Read(options)) && number >= 1 && number <= count) ws_.GO(number);
  return true;
}

bool RecordViewer::PackWithProgress() {
  platform::TextScreen& s = kit_.Screen();
  s.SetTextAttr(kit_.Colours().Say.Attr());
  s.ClrScr();
  s.WriteLn("Removing deleted records...");
  ws_.SetPackProgress(true);
  // The hooks are made from this object, so it is a local that lasts until Pack returns.
  forms::PackDisplay display(kit_.GetConsole());
  return ws_.Pack(forms::MakePackHooks(display));
}

}  // namespace zol::databases
