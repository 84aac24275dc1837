/*
 * Draws labels and input fields and runs the loop that edits them. SayGet calls collect fields in
 * gets_; Read moves them into a ReadSession, which turns key strokes into changes of a text
 * buffer, moves between fields or the end of the READ. A field's variable is written from the
 * buffer when a changed field is left and passes its check, so the variables must outlive the
 * Read. Key handlers get control in the middle of this loop and may start a READ of their own.
 */
#include "platform/forms/form_kit.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/key_input.h"
#include "platform/screen_cells.h"

namespace zol::forms {

namespace scan = platform::scan;
using platform::CellIndex;

FormKit::FormKit(platform::Console& console) : console_(console) {}

// Replaces an earlier handler for the same code. Codes that HandleExtended treats itself, such as
// the arrows and Home, do not reach a handler set here.
void FormKit::SetKeyHandler(uint8_t scan_code, KeyHandler handler) {
  handlers_[scan_code] = std::move(handler);
}

void FormKit::ClearKeyHandler(uint8_t scan_code) { handlers_.erase(scan_code); }

void FormKit::Say(int col, int row, std::string_view text) {
  auto& s = Screen();
  // Columns and rows count from 1 inside the window: with its left edge at 10, col 1 is screen
  // column 10.
  platform::WriteCellsAt(s, s.WindowLeft() + col - 1, s.WindowTop() + row - 1, text,
                         colours_.Say.Attr());
}

Field& FormKit::AddField(FieldType type, Field::Binding var, int col, int row, int width,
                         std::string_view say) {
  auto& s = Screen();
  const int abs_col = s.WindowLeft() + col - 1;
  const int abs_row = s.WindowTop() + row - 1;
  platform::WriteCellsAt(s, abs_col, abs_row, say, colours_.Say.Attr());
  // The number is taken from the size before the insertion, so the first field is 1. A deque keeps
  // references to its elements valid when it grows at the end, so a field returned earlier can
  // still be chained after more are added.
  Field& f = gets_.emplace_back(type, var, abs_col + static_cast<int>(say.size()), abs_row, width,
                                static_cast<int>(gets_.size()) + 1);
  // The callback holds the kit's address, so the kit must stay in place while its fields exist.
  // The colour is looked up at the time of the redraw, not here.
  f.SetRedraw([this](const Field& field) { DrawField(field, field.Text(), colours_.Get.Attr()); });
  return f;
}

Field& FormKit::SayGet(int col, int row, std::string_view say, std::string& var, int width,
                       TextStore store) {
  Field& f = AddField(FieldType::Text, &var, col, row, width, say);
  f.SetStore(store);
  DrawField(f, f.Text(), colours_.Get.Attr());
  return f;
}

Field& FormKit::SayGet(int col, int row, std::string_view say, int16_t& var, int width) {
  Field& f = AddField(FieldType::Int16, &var, col, row, width, say);
  DrawField(f, f.Text(), colours_.Get.Attr());
  return f;
}

Field& FormKit::SayGet(int col, int row, std::string_view say, int32_t& var, int width) {
  Field& f = AddField(FieldType::Int32, &var, col, row, width, say);
  DrawField(f, f.Text(), colours_.Get.Attr());
  return f;
}

Field& FormKit::SayGet(int col, int row, std::string_view say, double& var, int width,
                       int decimals) {
  Field& f = AddField(FieldType::Number, &var, col, row, width, say);
  f.SetDecimals(decimals);
  DrawField(f, f.Text(), colours_.Get.Attr());
  return f;
}

Field& FormKit::SayGetDate(int col, int row, std::string_view say, std::string& var) {
  Field& f = AddField(FieldType::Date, &var, col, row, 8, say);
  DrawField(f, f.Text(), colours_.Get.Attr());
  return f;
}

void FormKit::DrawField(const Field& f, const std::string& text, uint8_t attr) {
  platform::WriteCellsAt(Screen(), f.Col(), f.Row(), text, attr);
}

void FormKit::ShowNotice(std::string_view text) {
  auto& s = Screen();
  constexpr int kRow = platform::kScreenRows;
  std::vector<std::pair<uint8_t, uint8_t>> saved;
  for (int c = 1; c <= platform::kScreenCols; ++c) {
    saved.emplace_back(s.CharAt(CellIndex(c, kRow)), s.AttrAt(CellIndex(c, kRow)));
  }
  const std::string shown = " " + std::string(text) + " ";
  // Right-aligned with the last column left free: on 80 columns "Invalid date" with its two blanks
  // is 14 characters and fills columns 66 to 79. A text too long for the row starts at column 1.
  const int start = std::max(1, platform::kScreenCols - static_cast<int>(shown.size()));
  platform::WriteCellsAt(s, start, kRow, shown, colours_.Edit.Attr(), platform::kScreenCols - 1);
  s.WriteChar(7);
  // The key that clears the notice is left waiting, so that it also does its
  // work: a digit typed to mend a number goes into the field, Esc leaves.
  while (!console_.KeyPressed()) console_.WaitForEvent(1000);
  for (int c = 1; c <= platform::kScreenCols; ++c) {
    s.SetCell(CellIndex(c, kRow), saved[c - 1].first, saved[c - 1].second);
  }
}

// One editing pass over a list of fields.
class ReadSession {
 public:
  ReadSession(FormKit& kit, std::deque<Field>& fields, const ReadOptions& options)
      : kit_(kit), fields_(fields), options_(options) {}

  int Run();

 private:
  Field& Current() { return fields_[static_cast<size_t>(index_)]; }
  int Last() const { return static_cast<int>(fields_.size()) - 1; }
  int SlotCount() const { return static_cast<int>(slots_.size()); }
  // The buffer position under the cursor; 0 stands in when the field has no editable position.
  int Pos() const { return slots_.empty() ? 0 : slots_[static_cast<size_t>(slot_)]; }

  void Enter(int index);
  // Checks and stores the current field, changed or not; false (after the
  // notice, with the field to be edited again) when refused.
  bool Leave(bool draw = true);
  // Shows why the current field is refused and edits it again from its start.
  void Refuse(const std::string& message);
  // Every other field's check, at the end of READ: a preset the operator
  // never touched must hold as well. False (the refused field entered) when
  // one does not.
  bool CheckOthers();
  void MoveTo(int index);
  void Next();  // to the next field, or accepted past the last
  void Finish(int code) {
    done_ = true;
    code_ = code;
  }
  // The current field is stored before the others are checked. If one of those is refused, the
  // READ goes on in that field, and what was stored stays stored.
  void Accept(int code) {
    if (Leave(options_.repaint_at_end) && CheckOthers()) Finish(code);
  }
  // Drops the buffer without storing it; the redraw shows the variable's value again. Fields left
  // earlier keep what they stored.
  void Abandon(int code) {
    if (options_.repaint_at_end) kit_.DrawField(Current(), Current().Text(), GetAttr());
    Finish(code);
  }
  void Show() {
    kit_.DrawField(Current(), buffer_, kit_.Colours().Edit.Attr());
    PlaceCursor();
  }
  void PlaceCursor() {
    auto& s = kit_.Screen();
    s.GotoXY(Current().Col() + Pos() - s.WindowLeft() + 1, Current().Row() - s.WindowTop() + 1);
  }
  uint8_t GetAttr() const { return kit_.Colours().Get.Attr(); }
  // Typing the original text back makes changed_ false again, so the variable is not rewritten,
  // while typed_ stays set.
  void Edited() {
    typed_ = true;
    changed_ = buffer_ != entry_buffer_;
  }
  char& SlotChar(int k) { return buffer_[static_cast<size_t>(slots_[static_cast<size_t>(k)])]; }
  void DeleteAt(int k);
  void Type(char c);
  void HandleKey(const KeyStroke& key);
  void HandleExtended(uint8_t code);

  FormKit& kit_;
  std::deque<Field>& fields_;
  const ReadOptions& options_;
  int index_ = 0;
  // Buffer positions the operator can type into, in order. In an 8-wide field with 2 and 5 fixed
  // this is 0, 1, 3, 4, 6, 7.
  std::vector<int> slots_;
  // Index into slots_, not into the buffer: in that same field slot 2 is buffer position 3.
  int slot_ = 0;
  std::string buffer_, entry_buffer_;
  bool changed_ = false;
  // Set by an edit or a cursor key; while it is false, a key typed at slot 0 may replace the whole
  // text.
  bool typed_ = false;
  // Belongs to the whole READ: Enter() does not reset it, so insert mode carries over to the next
  // field.
  bool insert_ = false;
  bool done_ = false;
  int code_ = kReadAccepted;
};

void ReadSession::Enter(int index) {
  index_ = index;
  Field& f = Current();
  slots_.clear();
  for (int p = 0; p < f.Width(); ++p) {
    if (f.Editable(p)) slots_.push_back(p);
  }
  slot_ = 0;
  buffer_ = f.Text();
  entry_buffer_ = buffer_;
  changed_ = false;
  typed_ = false;
  // The buffer is already filled, so a value the hook writes to this field's own variable does not
  // reach it. Show() comes afterwards to put the cursor back in the field if the hook moved it.
  if (f.GetHook()) f.GetHook()(f.Number());
  Show();
}

bool ReadSession::Leave(bool draw) {
  Field& f = Current();
  // Must come before Store(), which relies on a passed check. An unchanged field is checked too,
  // so a bad preset cannot be stepped over.
  const std::string message = f.Check(buffer_);
  if (!message.empty()) {
    Refuse(message);
    return false;
  }
  // An untouched field keeps its variable as it was (an empty text stays
  // empty rather than blank-padded).
  if (changed_) {
    f.Store(buffer_);
    changed_ = false;
  }
  if (draw) kit_.DrawField(f, f.Text(), GetAttr());
  return true;
}

void ReadSession::Refuse(const std::string& message) {
  kit_.ShowNotice(message);
  // As on entering: the first key typed at the start of a number replaces it.
  slot_ = 0;
  typed_ = false;
  Show();
}

bool ReadSession::CheckOthers() {
  for (int i = 0; i <= Last(); ++i) {
    // Leave() has just checked the current field.
    if (i == index_) continue;
    const Field& f = fields_[static_cast<size_t>(i)];
    const std::string message = f.Check(f.Text());
    if (message.empty()) continue;
    // Accept() may have left this field in the editing colours, so it goes back to the GET colours
    // before another is entered.
    kit_.DrawField(Current(), Current().Text(), GetAttr());
    Enter(i);
    Refuse(message);
    return false;
  }
  return true;
}

void ReadSession::MoveTo(int index) {
  if (!Leave()) return;
  // The clamp lets Shift-Tab ask for -1 on the first field, which is then checked, stored and
  // entered afresh.
  Enter(std::clamp(index, 0, Last()));
}

void ReadSession::Next() {
  if (index_ == Last()) {
    Accept(kReadAccepted);
  } else {
    MoveTo(index_ + 1);
  }
}

void ReadSession::DeleteAt(int k) {
  const int n = SlotCount();
  if (k < 0 || k >= n) return;
  // Shifts along the slots, so fixed characters stay put: deleting slot 1 of "12/34/56" with fixed
  // slashes gives "13/45/6 ".
  for (int j = k; j + 1 < n; ++j) SlotChar(j) = SlotChar(j + 1);
  SlotChar(n - 1) = ' ';
}

void ReadSession::Type(char c) {
  if (slots_.empty()) return;
  const Field& f = Current();
  const std::optional<char> accepted = f.Accept(Pos(), c);
  if (!accepted) return;  // refused: the cursor stays
  // The first key typed at the start of a numeric field replaces the number
  // (and so in a field that asks for it).
  if (f.ReplacesOnFirstKey() && !typed_ && slot_ == 0) {
    for (int k = 0; k < SlotCount(); ++k) SlotChar(k) = ' ';
  }
  if (insert_) {
    // Runs from the end backwards so that a character is copied before it is overwritten. The last
    // one drops out: X inserted at slot 1 of a full "ABCD" gives "AXBC".
    for (int j = SlotCount() - 1; j > slot_; --j) SlotChar(j) = SlotChar(j - 1);
  }
  SlotChar(slot_) = *accepted;
  Edited();
  if (slot_ + 1 < SlotCount()) {
    ++slot_;
    Show();
    return;
  }
  Show();
  // Filling the last slot leaves the field by itself unless confirm_ is set; in the last field
  // this tries to accept the whole READ.
  if (!kit_.confirm_) Next();
}

void ReadSession::HandleExtended(uint8_t code) {
  switch (code) {
    case scan::kPgUp:
      if (index_ > 0) {
        MoveTo(0);
      } else {
        Accept(kReadPgUp);
      }
      return;
    case scan::kPgDn:
      Accept(kReadPgDn);
      return;
    case scan::kUp:
      if (index_ > 0) {
        MoveTo(index_ - 1);
      } else {
        Accept(kReadPgUp);
      }
      return;
    case scan::kDown:
      Next();
      return;
    case scan::kShiftTab:
      MoveTo(index_ - 1);
      return;
    case scan::kLeft:
      // Goes through HandleKey, so exit_keys is consulted for the control code as well.
      HandleKey({ctrl::kCtrlS, false});
      return;
    case scan::kRight:
      HandleKey({ctrl::kCtrlD, false});
      return;
    case scan::kIns:
      HandleKey({ctrl::kCtrlV, false});
      return;
    case scan::kDel:
      HandleKey({ctrl::kCtrlG, false});
      return;
    case scan::kHome:
      slot_ = 0;
      typed_ = true;
      PlaceCursor();
      return;
    case scan::kEnd: {
      int last = -1;
      for (int k = 0; k < SlotCount(); ++k) {
        if (SlotChar(k) != ' ') last = k;
      }
      // Puts the cursor after the last non-blank: "ABC" in eight slots gives slot 3. A full field
      // stays on its last slot, a blank one goes to 0.
      slot_ = std::clamp(last + 1, 0, std::max(0, SlotCount() - 1));
      typed_ = true;
      PlaceCursor();
      return;
    }
    default:
      break;
  }
  const auto it = kit_.handlers_.find(code);
  if (it == kit_.handlers_.end()) return;
  // Copy the handler: it may replace itself while it runs.
  const FormKit::KeyHandler handler = it->second;
  const bool cursor = kit_.Screen().CursorVisible();
  KeyContext ctx{kit_, Current().Number(), buffer_};
  handler(ctx);
  // A handler may leave the text at another length; slots_ holds positions up to the field's
  // width, so the width must be restored before the buffer is indexed again.
  buffer_ = Current().Normalise(buffer_);
  // typed_ is left alone, so after a handler fills in a number the first digit typed at the start
  // can still replace it.
  changed_ = buffer_ != entry_buffer_;
  kit_.Screen().SetCursorVisible(cursor);
  Show();
}

void ReadSession::HandleKey(const KeyStroke& key) {
  if (key.extended) {
    HandleExtended(key.code);
    return;
  }
  const uint8_t c = key.code;
  // Tested before the editing keys, so an exit key does not get into the text.
  if (c != 0 && options_.exit_keys.find(static_cast<char>(c)) != std::string::npos) {
    // Unlike Leave(), a text that fails its check is dropped without a notice, and the other
    // fields are not checked.
    if (changed_ && Current().Check(buffer_).empty()) Current().Store(buffer_);
    if (options_.repaint_at_end) kit_.DrawField(Current(), Current().Text(), GetAttr());
    Finish(kReadExitKey);
    return;
  }
  switch (c) {
    case ctrl::kEnter:
    case ctrl::kTab:
    case ctrl::kCtrlX:
      Next();
      return;
    case ctrl::kCtrlE:
      HandleExtended(scan::kUp);
      return;
    case ctrl::kCtrlR:
      HandleExtended(scan::kPgUp);
      return;
    case ctrl::kCtrlC:
      MoveTo(Last());
      return;
    case ctrl::kCtrlW:
      Accept(kReadAccepted);
      return;
    case ctrl::kCtrlQ:
      Abandon(kReadQuit);
      return;
    case ctrl::kEsc:
      if (kit_.escape_ends_read_) Abandon(kReadEscape);
      return;
    case ctrl::kCtrlV:
      insert_ = !insert_;
      return;
    case ctrl::kCtrlG:
    case ctrl::kDelete:
      DeleteAt(slot_);
      Edited();
      Show();
      return;
    case ctrl::kBackspace:
      if (slot_ > 0) {
        --slot_;
        DeleteAt(slot_);
        Edited();
        Show();
      }
      return;
    case ctrl::kCtrlT: {
      int j = slot_;
      while (j < SlotCount() && SlotChar(j) != ' ') ++j;
      while (j < SlotCount() && SlotChar(j) == ' ') ++j;
      // j is fixed before deleting, because the text moves left under slot_. With the cursor at
      // the start of "AB CD", j is 3 and three deletions leave "CD".
      for (int k = slot_; k < j; ++k) DeleteAt(slot_);
      Edited();
      Show();
      return;
    }
    case ctrl::kCtrlY:
      for (int k = slot_; k < SlotCount(); ++k) SlotChar(k) = ' ';
      Edited();
      Show();
      return;
    case ctrl::kCtrlU:
      buffer_ = entry_buffer_;
      changed_ = false;
      // Back to the state on entry, so the next key may replace the whole text again.
      typed_ = false;
      slot_ = 0;
      Show();
      return;
    case ctrl::kCtrlS:
      if (slot_ > 0) --slot_;
      // Counts even when the cursor cannot move: Left at the start of a number keeps it from being
      // replaced by the next digit.
      typed_ = true;
      PlaceCursor();
      return;
    case ctrl::kCtrlD:
      if (slot_ + 1 < SlotCount()) ++slot_;
      typed_ = true;
      PlaceCursor();
      return;
    default:
      if (c >= 32 && c != ctrl::kDelete) Type(static_cast<char>(c));
      return;
  }
}

int ReadSession::Run() {
  if (fields_.empty()) return kReadAccepted;
  // Variables may have changed since SayGet drew them, so their present values are shown first.
  for (const Field& f : fields_) kit_.DrawField(f, f.Text(), GetAttr());
  Enter(0);
  while (!done_) {
    const KeyStroke key = ReadKeyStroke(kit_.GetConsole());
    // Recorded before the key is handled, so that a handler and the caller after the READ can look
    // it up.
    kit_.last_key_ = key;
    HandleKey(key);
  }
  if (options_.repaint_at_end) {
    for (const Field& f : fields_) kit_.DrawField(f, f.Text(), GetAttr());
  }
  return code_;
}

int FormKit::Read(const ReadOptions& options) {
  // The session owns the fields, so that a handler may define and read a
  // form of its own meanwhile.
  std::deque<Field> fields = std::move(gets_);
  // A moved-from deque has no guaranteed contents; clearing it makes the next form's numbers start
  // at 1. The fields end with this call, so references from SayGet must not be used afterwards.
  gets_.clear();
  auto& s = Screen();
  const bool cursor = s.CursorVisible();
  s.SetCursorVisible(true);
  ReadSession session(*this, fields, options);
  const int code = session.Run();
  s.SetCursorVisible(cursor);
  return code;
}

}  // namespace zol::forms
