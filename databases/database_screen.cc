/*
 * Sets the form colours, shows help windows and shortens paths. ShowEditingHelp only supplies
 * lines to ShowDatabaseHelp, which borrows the screen and the kit's colours, waits for a key and
 * gives the screen back. It ends with SetDatabaseColours instead of the colours found on entry, so
 * a caller using other colours must set them again.
 */
#include "databases/database_screen.h"

#include <algorithm>

#include "platform/forms/messages.h"
#include "platform/forms/saved_screen.h"

namespace zol::databases {

void SetDatabaseColours(forms::FormKit& kit) {
  forms::FormColours c;
  // Each pair is foreground, then background: {14, 1} becomes attribute 0x1E and {4, 7} becomes
  // 0x74.
  c.Say = {14, 1};
  c.Get = {4, 7};
  c.Edit = {7, 4};
  kit.SetColours(c);
}

void ShowDatabaseHelp(forms::FormKit& kit, int top, const std::vector<std::string_view>& lines) {
  platform::TextScreen& s = kit.Screen();
  // Taken before the window is set and cleared, since the clearing wipes the text that Restore has
  // to bring back.
  const forms::SavedScreen saved(s);
  s.Window(5, top, 75, 23);
  forms::FormColours c = kit.Colours();
  c.Say = {0, 7};
  c.Get = {0, 7};
  kit.SetColours(c);
  s.SetTextAttr(c.Say.Attr());
  s.ClrScr();
  for (std::string_view line : lines) s.WriteLn(line);
  forms::MessageAndWait(kit.GetConsole(), "                        Press any key to return...");
  s.FullScreenWindow();
  saved.Restore();
  SetDatabaseColours(kit);
}

// From row 3 the 18 lines fill rows 3 to 20 and the key prompt lands on row 21; the window ends at
// row 23, so two more lines would fit.
void ShowEditingHelp(forms::FormKit& kit) {
  ShowDatabaseHelp(kit, 3,
                   {"                          Editing Commands", "",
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
                    "      <Ctrl-W> or <PgDn> Exit edit session", "      <Esc>     Abandon edit",
                    "      <Home>    Move cursor to first character in field",
                    "      <End>     Move cursor to last charcter in field", ""});
}

std::string FitPath(const std::string& path, int width) {
  constexpr std::string_view kCut = "...";
  if (static_cast<int>(path.size()) <= width) return path;
  // Three columns or fewer leave no room for dots plus a character of the path, so only its last
  // characters are kept; a negative width gives an empty text. Beyond this point width is at least
  // 4: 17 columns hold the dots and the last 14 characters.
  if (width <= static_cast<int>(kCut.size())) return path.substr(path.size() - std::max(width, 0));
  return std::string(kCut) + path.substr(path.size() - (width - kCut.size()));
}

}  // namespace zol::databases
