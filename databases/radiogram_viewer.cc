/*
 * Runs the radiogram screen from saving the caller's display to giving it back. RadiogramViewer
 * prepares the screen and hands control to RadiogramCommands, whose loop in RecordViewer shows a
 * record, reads a command and calls Carry. Edit and Add do no editing in Carry: they set a flag in
 * the shared RadiogramState, and the form acts on it when the record is next shown. Moving in the
 * workspace changes st.rec, which search and Write then read.
 */
#include "databases/radiogram_viewer.h"

#include "databases/database_screen.h"
#include "databases/radiogram_form.h"
#include "databases/radiogram_writer.h"
#include "databases/record_viewer.h"
#include "platform/forms/browse.h"
#include "platform/forms/key_stroke.h"
#include "platform/forms/messages.h"
#include "platform/key_input.h"
#include "platform/screen_cells.h"

namespace zol::databases {

namespace {

uint8_t SayAttr(forms::FormKit& kit) { return kit.Colours().Say.Attr(); }

void ClearRow(forms::FormKit& kit, int row) {
  platform::WriteCellsAt(kit.Screen(), 1, row, std::string(platform::kScreenCols, ' '),
                         SayAttr(kit));
}

// A message on row 25 until a key is pressed; the row is cleared after.
void TellAndWait(forms::FormKit& kit, std::string_view text) {
  // Clearing first keeps the tail of a longer prompt from showing behind a shorter message.
  ClearRow(kit, 25);
  kit.Screen().GotoXY(1, 25);
  forms::MessageAndWait(kit.GetConsole(), std::string(text) + "  Press any key...");
  ClearRow(kit, 25);
}

// What the commands that need a current radiogram say on a file that holds
// none (every record packed away).
constexpr std::string_view kNoRadiograms = "The file holds no radiograms.";

// The command cycle over the radiogram file, in the radiogram form.
class RadiogramCommands final : public RecordViewer {
 public:
  RadiogramCommands(forms::FormKit& kit, dbase::Workspace& ws, RadiogramState& st)
      : RecordViewer(kit, ws, kRadiogramCommands), st_(st) {}

  // Begin has to come first, as it selects the work area that the commands act on. The kit
  // outlives this object, so the F10 handler is removed before returning.
  void Run() {
    Begin(st_.area);
    RunCommands();
    kit_.ClearKeyHandler(platform::scan::kF10);
  }

 private:
  // The form comes first: after E or A the typing happens inside that call, and the menu is
  // written once it returns.
  void ShowRecord() override {
    ShowRadiogramForm(kit_, ws_, st_);
    platform::WriteCellsAt(kit_.Screen(), 3, 23, kRadiogramMenu, SayAttr(kit_));
    platform::WriteCellsAt(kit_.Screen(), 34, 24, "<F1> for HELP", SayAttr(kit_));
  }
  // The loop calls this between reading a command and carrying it out, so an edit or add flag
  // lasts for one showing of the form.
  void ClearFlags() override { st_.edit = st_.add = false; }
  void TellNoRecord() override { TellAndWait(kit_, kNoRadiograms); }
  void Carry(char command) override;

  // Success is silent. A failure names the file that was tried, for example MSG12 for the number
  // "12  ".
  void Write() {
    if (!NeedRecord()) return;
    if (WriteRadiogram(ws_.Files(), st_.rec, st_.word_count).Ok()) return;
    TellAndWait(kit_, "Cannot write " + RadiogramTextFileName(st_.rec) + ".");
  }

  RadiogramState& st_;
};

// Move takes N, P, T and O before the switch. Q falls through to the default, since the loop
// itself ends on it.
void RadiogramCommands::Carry(char command) {
  st_.command = command;
  if (Move(command)) return;
  platform::TextScreen& screen = kit_.Screen();
  switch (command) {
    case 'G':
      // True means the prompt was drawn, even if Esc ended it, so its row needs clearing. On an
      // empty file the message has already cleared the row.
      if (GoPrompt(1, 25, " Enter record number: ", st_.saved_record)) {
        platform::WriteCellsAt(screen, 1, 25, std::string(78, ' '), SayAttr(kit_));
      }
      break;
    case 'S':
      FindMessageNumber(kit_, ws_, st_);
      break;
    case 'E':
      // With every record packed away there is nothing to edit: Edit starts
      // a new radiogram instead (Delete, Go and Write say why they cannot).
      (OnRecord() ? st_.edit : st_.add) = true;
      break;
    case 'A':
      st_.add = true;
      break;
    case 'D':
      ToggleDeleted();
      break;
    case 'B':
      forms::Browse(kit_, ws_,
                    "FIELDS [MSG_NBR \"Nbr\", ADDRESSEE \"To\", SIGN \"From\"] NOMODIFY");
      // The colour is set before ClrScr because clearing fills the screen with the current
      // attribute.
      screen.SetTextAttr(SayAttr(kit_));
      screen.ClrScr();
      break;
    case 'C':
      PackWithProgress();
      // Packing renumbers the records that stay, so the old position no longer fits and viewing
      // restarts at the first.
      ws_.GoTop();
      screen.ClrScr();
      break;
    case 'W':
      Write();
      break;
    case 'H':
      ShowRadiogramHelp(kit_);
      break;
    default:
      break;
  }
}

}  // namespace

// Scans from the top and compares all four characters, so "12" typed as "12  " does not match "
// 12". Records marked for deletion are found too.
void FindMessageNumber(forms::FormKit& kit, dbase::Workspace& ws, RadiogramState& st) {
  // The key is edited in place and keeps its last value as the next offer; four characters is also
  // the width it is compared at.
  st.search_key.resize(4, ' ');
  kit.ClearGets();
  kit.SayGet(1, 25, " Enter MSG_NBR to locate: ", st.search_key, 4).SetPicture("@!");
  forms::ReadOptions options;
  options.repaint_at_end = false;
  const int code = kit.Read(options);
  // Esc or a blank key ends the search before the record pointer has moved.
  if (!forms::ReadAccepted(code) || st.search_key.find_first_not_of(' ') == std::string::npos) {
    ClearRow(kit, 25);
    return;
  }
  // Without a current record (an empty file) there is none to go back to.
  st.saved_record = ws.Eof() ? 0 : ws.RecNo();
  ws.GoTop();
  bool found = false;
  while (!ws.Eof()) {
    if (st.rec.MSG_NBR == st.search_key) {
      found = true;
      break;
    }
    ws.SKIP(1);
    platform::WriteCellsAt(kit.Screen(), 75, 25, std::to_string(ws.RecNo()), SayAttr(kit));
  }
  if (!found) {
    // A saved 0, from an empty file, fails this range check, so no GO is tried.
    if (st.saved_record >= 1 && st.saved_record <= ws.RecCount()) ws.GO(st.saved_record);
    TellAndWait(kit, st.search_key + " not found.");
  }
  ClearRow(kit, 25);
}

void ShowRadiogramHelp(forms::FormKit& kit) {
  ShowMenuCommandsHelp(kit, "  S - Search    Allows searching for imbedded string in key field",
                       "  W - Write     Write standard ARRL NTSDavIzir Format for this record");
}

void RadiogramViewer(forms::FormKit& kit, dbase::Workspace& ws, RadiogramState& st) {
  platform::TextScreen& screen = kit.Screen();
  platform::ScreenImage saved;
  screen.Save(saved);
  const int col = screen.CursorCol();
  const int row = screen.CursorRow();
  const uint8_t attr = screen.TextAttr();
  const bool cursor = screen.CursorVisible();

  // Begin sets these colours again, but the clearing below already needs them.
  SetDatabaseColours(kit);
  screen.SetTextAttr(SayAttr(kit));
  screen.ClrScr();
  RadiogramCommands(kit, ws, st).Run();

  screen.SetCursorVisible(cursor);
  screen.Restore(saved);
  // The cursor position and text attribute are put back after the image, so that the caller goes
  // on writing where it stopped.
  screen.GotoXY(col, row);
  screen.SetTextAttr(attr);
}

}  // namespace zol::databases
