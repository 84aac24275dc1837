#include "databases/database_screen.h"

#include "platform/forms/messages.h"

namespace zol::databases {

void SetDatabaseColours(forms::FormKit& kit) {
  forms::FormColours c;
  c.Say = {14, 1};
  c.Get = {4, 7};
  c.Edit = {7, 4};
  kit.SetColours(c);
}

void ShowEditingHelp(forms::FormKit& kit) {
  static constexpr const char* kLines[] = {
      "                          Editing Commands",
      "",
      "      <Ctrl-R> or <PgUp>  Move to beginning of first field",
      "      <Ctrl-C>  Move to beginning of last field",
      "      <Ctrl-E> or <Up Arrow> Move to beginning of prior field",
      "      <Ctrl-X> or <Dn Arrow> Move to beginning of next field",
      "      <Ctrl-V> or <Ins>  Toggle insert/overwrite mode",
      "      <Ctrl-G> or <Del>  Delete character at cursor",
      "      <Ctrl-T>  Delete word to right of cursor ",
      "      <Ctrl-Y>  Delete all characters to right of cursor",
      "      <Ctrl-U>  Restore prior data (Undo)",
      "      <Ctrl-S> or <Lft Arrow> Move cursor left one character",
      "      <Ctrl-D> or <Rt Arrow> Move cursor right one character",
      "      <Ctrl-W> or <PgDn> Exit edit session",
      "      <Esc>     Abandon edit",
      "      <Home>    Move cursor to first character in field",
      "      <End>     Move cursor to last charcter in field",
      "",
  };
  platform::TextScreen& screen = kit.Screen();
  platform::ScreenImage saved;
  screen.Save(saved);
  const int col = screen.CursorCol();
  const int row = screen.CursorRow();
  const uint8_t attr = screen.TextAttr();

  forms::FormColours help;
  help.Say = {0, 7};
  help.Get = {0, 7};
  help.Edit = kit.Colours().Edit;
  kit.SetColours(help);
  screen.Window(5, 3, 75, 23);
  screen.SetTextAttr(help.Say.Attr());
  screen.ClrScr();
  for (const char* line : kLines) screen.WriteLn(line);
  forms::MessageAndWait(kit.GetConsole(), "                        Press any key to return...");

  screen.FullScreenWindow();
  screen.Restore(saved);
  screen.GotoXY(col, row);
  screen.SetTextAttr(attr);
  SetDatabaseColours(kit);
}

}  // namespace zol::databases
