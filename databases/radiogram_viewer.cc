#include "databases/radiogram_viewer.h"

#include <cctype>

#include "databases/database_screen.h"
#include "databases/radiogram_form.h"
#include "databases/radiogram_writer.h"
#include "platform/forms/browse.h"
#include "platform/forms/key_stroke.h"
#include "platform/forms/messages.h"
#include "platform/forms/pack_hooks.h"
#include "platform/key_input.h"

namespace zol::databases {

namespace {

uint8_t SayAttr(forms::FormKit& kit) { return kit.Colours().Say.Attr(); }

void ClearRow(forms::FormKit& kit, int row) {
  forms::PutText(kit.Screen(), 1, row, std::string(platform::kScreenCols, ' '), SayAttr(kit));
}

// The next command letter; other keys are ignored.
char ReadCommand(forms::FormKit& kit) {
  for (;;) {
    const forms::KeyStroke k = forms::ReadKeyStroke(kit.GetConsole());
    char c = 0;
    if (k.extended) {
      if (k.code == platform::scan::kDown) c = 'N';
      if (k.code == platform::scan::kUp) c = 'P';
      if (k.code == platform::scan::kF1) c = 'H';
    } else {
      c = static_cast<char>(std::toupper(k.code));
    }
    if (c != 0 && kRadiogramCommands.find(c) != std::string_view::npos) return c;
  }
}

// A message on row 25 until a key is pressed; the row is cleared after.
void TellAndWait(forms::FormKit& kit, std::string_view text) {
  ClearRow(kit, 25);
  kit.Screen().GotoXY(1, 25);
  forms::MessageAndWait(kit.GetConsole(), std::string(text) + "  Press any key...");
  ClearRow(kit, 25);
}

// What the commands that need a current radiogram say on a file that holds
// none (every record packed away).
constexpr std::string_view kNoRadiograms = "The file holds no radiograms.";

void GoPrompt(forms::FormKit& kit, dbase::Workspace& ws, RadiogramState& st) {
  if (ws.RecCount() == 0) {
    TellAndWait(kit, kNoRadiograms);
    return;
  }
  st.saved_record = 1;
  kit.ClearGets();
  kit.Screen().GotoXY(1, 25);
  kit.SayGet(1, 25, " Enter record number: ", st.saved_record, 6)
      .SetRange(1, static_cast<double>(ws.RecCount()));
  forms::ReadOptions options;
  options.repaint_at_end = false;
  if (forms::ReadAccepted(kit.Read(options))) ws.GO(st.saved_record);
  forms::PutText(kit.Screen(), 1, 25, std::string(78, ' '), SayAttr(kit));
}

void PackFile(forms::FormKit& kit, dbase::Workspace& ws) {
  platform::TextScreen& screen = kit.Screen();
  screen.SetTextAttr(SayAttr(kit));
  screen.ClrScr();
  screen.WriteLn("Removing deleted records...");
  ws.SetPackProgress(true);
  forms::PackDisplay display(kit.GetConsole());
  ws.Pack(forms::MakePackHooks(display));
  ws.GoTop();
  screen.ClrScr();
}

void WriteCommand(forms::FormKit& kit, dbase::Workspace& ws, RadiogramState& st) {
  if (ws.RecCount() == 0) {
    TellAndWait(kit, kNoRadiograms);
    return;
  }
  std::string error;
  if (WriteRadiogram(st.rec, st.word_count, &error)) return;
  TellAndWait(kit, error + ".");
}

}  // namespace

void FindMessageNumber(forms::FormKit& kit, dbase::Workspace& ws, RadiogramState& st) {
  st.search_key.resize(4, ' ');
  kit.ClearGets();
  kit.SayGet(1, 25, " Enter MSG_NBR to locate: ", st.search_key, 4).SetPicture("@!");
  forms::ReadOptions options;
  options.repaint_at_end = false;
  const int code = kit.Read(options);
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
    forms::PutText(kit.Screen(), 75, 25, std::to_string(ws.RecNo()), SayAttr(kit));
  }
  if (!found) {
    if (st.saved_record >= 1 && st.saved_record <= ws.RecCount()) ws.GO(st.saved_record);
    ClearRow(kit, 25);
    kit.Screen().GotoXY(1, 25);
    forms::MessageAndWait(kit.GetConsole(), st.search_key + " not found.  Press any key...");
  }
  ClearRow(kit, 25);
}

void ShowRadiogramHelp(forms::FormKit& kit) {
  static constexpr const char* kLines[] = {
      "                         Menu Commands",
      "",
      "  N - Next      Skips to and displays next record in file",
      "  P - Prev      Skips back one and displays prior record",
      "  T - Top       Displays first record in file",
      "  O - Bottom    Displays last record in file",
      "  G - Go        Positions database on selected record by number",
      "  S - Search    Allows searching for imbedded string in key field",
      "  E - Edit      Allows modification of currently displayed record",
      "  A - Add       Allows input and appends a new record into database",
      "  D - Delete    Marks or unmarks current record for deletion by Pack",
      "  B - Browse    Spreadsheet-like view of database",
      "  C - Pack      Purges database of all records marked for deletion",
      "  W - Write     Write standard ARRL NTSDavIzir Format for this record",
      "  Q - Quit      Quit viewing of database",
      "",
  };
  platform::TextScreen& screen = kit.Screen();
  platform::ScreenImage saved;
  screen.Save(saved);
  screen.Window(5, 4, 75, 23);
  screen.SetTextAttr(forms::ColourPair{0, 7}.Attr());
  screen.ClrScr();
  for (const char* line : kLines) screen.WriteLn(line);
  forms::MessageAndWait(kit.GetConsole(), "                        Press any key to return...");
  screen.FullScreenWindow();
  SetDatabaseColours(kit);
  screen.Restore(saved);
  screen.SetTextAttr(SayAttr(kit));
}

void RadiogramViewer(forms::FormKit& kit, dbase::Workspace& ws, RadiogramState& st) {
  platform::TextScreen& screen = kit.Screen();
  platform::ScreenImage saved;
  screen.Save(saved);
  const int col = screen.CursorCol();
  const int row = screen.CursorRow();
  const uint8_t attr = screen.TextAttr();
  const bool cursor = screen.CursorVisible();

  SetDatabaseColours(kit);
  screen.SetTextAttr(SayAttr(kit));
  screen.ClrScr();
  ws.Select(st.area);
  kit.SetKeyHandler(platform::scan::kF1, [](forms::KeyContext& ctx) { ShowEditingHelp(ctx.kit); });
  screen.SetCursorVisible(false);

  for (;;) {
    ShowRadiogramForm(kit, ws, st);
    forms::PutText(screen, 3, 23, kRadiogramMenu, SayAttr(kit));
    forms::PutText(screen, 34, 24, "<F1> for HELP", SayAttr(kit));
    st.command = ReadCommand(kit);
    st.edit = false;
    st.add = false;
    // With every record packed away there is nothing to edit or mark: Edit
    // starts a new radiogram instead; Delete, Go and Write say why they
    // cannot.
    const bool empty = ws.RecCount() == 0;
    switch (st.command) {
      case 'N':
        ws.SKIP(1);
        if (ws.Eof()) ws.GoBottom();
        break;
      case 'P':
        ws.SKIP(-1);
        break;
      case 'T':
        ws.GoTop();
        break;
      case 'O':
        ws.GoBottom();
        break;
      case 'G':
        GoPrompt(kit, ws, st);
        break;
      case 'S':
        FindMessageNumber(kit, ws, st);
        break;
      case 'E':
        (empty ? st.add : st.edit) = true;
        break;
      case 'A':
        st.add = true;
        break;
      case 'D':
        if (empty) {
          TellAndWait(kit, kNoRadiograms);
          break;
        }
        if (ws.Deleted()) {
          ws.RecallRec();
        } else {
          ws.DeleteRec();
        }
        break;
      case 'B':
        forms::Browse(kit, ws,
                      "FIELDS [MSG_NBR \"Nbr\", ADDRESSEE \"To\", SIGN \"From\"] NOMODIFY");
        screen.SetTextAttr(SayAttr(kit));
        screen.ClrScr();
        break;
      case 'C':
        PackFile(kit, ws);
        break;
      case 'W':
        WriteCommand(kit, ws, st);
        break;
      case 'H':
        ShowRadiogramHelp(kit);
        break;
      default:
        break;
    }
    if (st.command == 'Q') break;
  }

  kit.ClearKeyHandler(platform::scan::kF10);
  screen.SetCursorVisible(cursor);
  screen.Restore(saved);
  screen.GotoXY(col, row);
  screen.SetTextAttr(attr);
}

}  // namespace zol::databases
