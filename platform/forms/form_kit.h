// FormKit: the forms toolkit the station databases, the configuration and
// the terminal's prompts use. It holds the toolkit's settings (the three form
// colours, the function-key handlers of the editing pass, whether Esc ends
// an editing pass, the pick and BROWSE windows), the list of input fields
// defined with SayGet, and runs READ, the editing pass over them.
//
// One FormKit lives in the program's context object, built over its
// Console; all keys are read through the Console, so the screen is shown
// before every wait. Main loop's thread only; handlers and hooks run nested
// inside Read and may themselves use the kit (pick lists, help windows,
// even another Read).
//
// Editing keys of Read (the "Editing Commands" help lists them):
//   Ctrl-R or PgUp      to the first field; in the first field it ends READ (254)
//   Ctrl-C              to the last field
//   Ctrl-E or Up        to the previous field; in the first field it ends READ (254)
//   Ctrl-X, Down, Enter, Tab   to the next field; past the last field it ends READ (0)
//   Shift-Tab           to the previous field (stays in the first)
//   Ctrl-V or Ins       insert / overwrite
//   Ctrl-G or Del       delete the character at the cursor; Backspace the one before it
//   Ctrl-T              delete the word right of the cursor (and the blanks after it)
//   Ctrl-Y              delete everything from the cursor to the end of the field
//   Ctrl-U              undo: the field as it was when the cursor entered it
//   Ctrl-S or Left, Ctrl-D or Right   one character left, right
//   Home, End           first character; just after the last non-blank one
//   Ctrl-W              ends READ, accepted (0); PgDn ends it with 255
//   Ctrl-Q              ends READ (1); Esc abandons it (2) when Esc is allowed
// Typing past the end of a field moves to the next one (and past the last,
// accepts) unless confirm mode is on.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/forms/field.h"
#include "platform/forms/form_colours.h"
#include "platform/forms/key_stroke.h"
#include "platform/forms/pick_window.h"

namespace zol::forms {

// READ's exit codes.
inline constexpr int kReadAccepted = 0;  // Ctrl-W, Enter past the last field
inline constexpr int kReadQuit = 1;      // Ctrl-Q
inline constexpr int kReadEscape = 2;    // Esc
inline constexpr int kReadExitKey = 3;   // a key of the exit-key set; LastKey() tells which
inline constexpr int kReadPgUp = 254;    // PgUp, or Up from the first field
inline constexpr int kReadPgDn = 255;    // PgDn

// True for the exits after which the form's data are taken (0, 254, 255).
constexpr bool ReadAccepted(int code) {
  return code == kReadAccepted || code == kReadPgUp || code == kReadPgDn;
}

struct ReadOptions {
  // Key bytes that end this READ at once (as code kReadExitKey), e.g. "?".
  // The current field is stored first when its text passes its checks.
  std::string exit_keys;
  // Redraw every field with its stored value in the GET colour at the end.
  bool repaint_at_end = true;
};

class FormKit;

// What a function-key handler is given: the field being edited (its number
// and its edit text, which the handler may change; the kit shows the change).
struct KeyContext {
  FormKit& kit;
  int field_number;
  std::string& text;
};

class FormKit {
 public:
  using KeyHandler = std::function<void(KeyContext&)>;

  explicit FormKit(platform::Console& console);
  FormKit(const FormKit&) = delete;
  FormKit& operator=(const FormKit&) = delete;

  platform::Console& GetConsole() { return console_; }
  platform::TextScreen& Screen() { return console_.Screen(); }

  // --- Settings.
  void SetColours(const FormColours& colours) { colours_ = colours; }
  const FormColours& Colours() const { return colours_; }
  // A handler for an extended key (F1 .. F10 by scan code) during READ;
  // it stays until cleared.
  void SetKeyHandler(uint8_t scan, KeyHandler handler);
  void ClearKeyHandler(uint8_t scan);
  bool HasKeyHandler(uint8_t scan) const { return handlers_.count(scan) != 0; }
  // Whether Esc ends READ (default yes); when off, Esc is ignored.
  void SetEscapeEndsRead(bool on) { escape_ends_read_ = on; }
  // Confirm mode: a full field waits for a moving key instead of moving on.
  void SetConfirm(bool on) { confirm_ = on; }
  void SetPickWindow(const PickWindow& w) { pick_window_ = w; }
  const PickWindow& GetPickWindow() const { return pick_window_; }
  void SetBrowseWindow(const PickWindow& w) { browse_window_ = w; }
  const PickWindow& GetBrowseWindow() const { return browse_window_; }

  // --- Forms. Positions are (column, row) in the current text window; the
  // SAY text is written in the SAY colour and the field follows it directly,
  // showing the variable in the GET colour. Each returns the new field, to
  // attach a picture, a range, a hook or the trimmed store.
  void Say(int col, int row, std::string_view text);
  Field& SayGet(int col, int row, std::string_view say, std::string& var, int width,
                TextStore store = TextStore::FullWidth);
  Field& SayGet(int col, int row, std::string_view say, int16_t& var, int width);
  Field& SayGet(int col, int row, std::string_view say, int32_t& var, int width);
  Field& SayGet(int col, int row, std::string_view say, double& var, int width, int decimals);
  // A date field over a date text "MM/DD/YY" ("  /  /  " when empty).
  Field& SayGetDate(int col, int row, std::string_view say, std::string& var);

  int GetCount() const { return static_cast<int>(gets_.size()); }
  // Drops the defined fields without editing them (they stay on the screen).
  void ClearGets() { gets_.clear(); }
  // The editing pass over all defined fields, from the first; returns its
  // exit code. A field's checks (range, date) run whenever the cursor leaves
  // it, changed or not, and an accepting end checks every field: a refused
  // field shows its notice and is edited again. The fields are dropped
  // afterwards. With no fields it returns kReadAccepted at once.
  int Read(const ReadOptions& options = {});
  // The key that ended the last READ.
  KeyStroke LastKey() const { return last_key_; }

  // Shows a one-line message on row 25 (right-aligned), rings the bell and
  // waits until a key is pressed; row 25 is given back afterwards. The key
  // is not taken: whoever reads next gets it, so it also does its work.
  // Used for the checks of READ and by BROWSE.
  void ShowNotice(std::string_view text);

 private:
  friend class ReadSession;
  Field& AddField(FieldType type, Field::Binding var, int col, int row, int width,
                  std::string_view say);
  void DrawField(const Field& f, const std::string& text, uint8_t attr);

  platform::Console& console_;
  FormColours colours_;
  std::map<uint8_t, KeyHandler> handlers_;
  bool escape_ends_read_ = true;
  bool confirm_ = false;
  PickWindow pick_window_{10, 5, 25, 22, Frame::Single, "Files"};
  PickWindow browse_window_{1, 1, platform::kScreenCols, platform::kScreenRows, Frame::None, ""};
  std::deque<Field> gets_;
  KeyStroke last_key_;
};

}  // namespace zol::forms
