/*
 * Shows the open table of a dBASE work area as a scrolling grid and lets the operator edit,
 * append, mark, pack and search it. Browse checks the clauses, the work area and the field names
 * before anything is drawn, then hands the resolved columns to a BrowseSession, whose Run loop
 * redraws, reads one key and dispatches it. The session holds a list of record numbers and a
 * cursor index into it, and the work area's own record pointer has to follow that cursor. Drawing
 * and searching move the pointer, so they put it back on the cursor's record afterwards. Saved
 * edits, appends and packs rebuild the list.
 */
#include "platform/forms/browse.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/forms/messages.h"
#include "platform/forms/pack_hooks.h"
#include "platform/key_input.h"
#include "platform/screen_cells.h"

namespace zol::forms {

namespace scan = platform::scan;

namespace {

// ------------------------------------------------------------ clause text

struct Token {
  enum Kind { Word, String, Open, Close, Comma } kind;
  // Upper case for a Word; without its quotes but otherwise as typed for a String. Clause words
  // and field names therefore match in either case, while headings keep theirs.
  std::string text;
};

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Serves both the clause text and the F7 command line. Tokens are added to out without clearing
// it, and on false it may hold those read before the bad spot, so the callers give up at once.
bool Tokenize(std::string_view text, std::vector<Token>* out, std::string* error) {
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '[') {
      out->push_back({Token::Open, "["});
      ++i;
    } else if (c == ']') {
      out->push_back({Token::Close, "]"});
      ++i;
    } else if (c == ',') {
      out->push_back({Token::Comma, ","});
      ++i;
    } else if (c == '"' || c == '\'') {
      // The closing quote must be the same character as the opening one and nothing escapes it, so
      // the other kind of quote may stand inside a heading.
      const size_t end = text.find(c, i + 1);
      if (end == std::string_view::npos) {
        *error = "unterminated heading";
        return false;
      }
      out->push_back({Token::String, std::string(text.substr(i + 1, end - i - 1))});
      i = end + 1;
    } else if (IsWordChar(c)) {
      const size_t start = i;
      while (i < text.size() && IsWordChar(text[i])) ++i;
      out->push_back({Token::Word, platform::UpperCaseCp437(text.substr(start, i - start))});
    } else {
      *error = std::string("unexpected character '") + c + "'";
      return false;
    }
  }
  return true;
}

std::string Trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  // An all-blank text has no first character to cut from; substr would throw on npos.
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

}  // namespace

// Collects into a local BrowseClauses and moves it to out at the very end, so a refused text
// leaves out as it was. An accepted one replaces out whole: flags from an earlier parse do not
// survive.
bool ParseBrowseClauses(std::string_view text, BrowseClauses* out, std::string* error) {
  std::string local_error;
  std::string& err = error ? *error : local_error;
  std::vector<Token> tokens;
  if (!Tokenize(text, &tokens, &err)) return false;
  BrowseClauses c;
  size_t i = 0;
  // Checks the bounds before the kind, so it also answers false at the end of the text. That is
  // how a FIELDS without a name or an open bracket is noticed.
  const auto at = [&](Token::Kind k) { return i < tokens.size() && tokens[i].kind == k; };
  while (i < tokens.size()) {
    if (!at(Token::Word)) {
      err = "a clause must start with a word, not '" + tokens[i].text + "'";
      return false;
    }
    const std::string word = tokens[i++].text;
    if (word == "NOMODIFY") {
      c.NoModify = true;
    } else if (word == "NOAPPEND") {
      c.NoAppend = true;
    } else if (word == "NOMENU") {
      c.NoMenu = true;
    } else if (word == "FIELDS") {
      const bool bracket = at(Token::Open);
      if (bracket) ++i;
      for (;;) {
        if (!at(Token::Word)) {
          err = "FIELDS needs a field name";
          return false;
        }
        std::string name = tokens[i++].text;
        std::string heading;
        if (at(Token::String)) heading = tokens[i++].text;
        c.Fields.emplace_back(std::move(name), std::move(heading));
        // A comma is what continues the list. Without brackets, FIELDS NAME NOMENU is therefore
        // one field followed by the NOMENU clause, while FIELDS NAME, goes round again and fails
        // for want of a name.
        if (!at(Token::Comma)) break;
        ++i;
      }
      if (bracket) {
        if (!at(Token::Close)) {
          err = "FIELDS list without ']'";
          return false;
        }
        ++i;
      }
    } else {
      err = "unknown clause " + word;
      return false;
    }
  }
  *out = std::move(c);
  return true;
}

namespace {

// --------------------------------------------------------------- the table

// What the commands that need a record say on an empty table.
constexpr std::string_view kNoRecords = "The table holds no records";

// Drawing advances by width, editing uses def.width. A 4-wide field under a 5-letter heading takes
// 5 cells in the table, but its edit field has 4.
struct Column {
  int field;  // index in the file's fields
  std::string heading;
  int width;  // of the column: the field's width or the heading's, the larger
  dbase::FieldDef def;
};

// One showing of the table. It keeps references to the kit, the work area and the clauses, so
// those must outlive it. cur_ is the cursor's index in order_, top_ the index shown on the first
// table row, left_ the first visible column.
class BrowseSession {
 public:
  BrowseSession(FormKit& kit, dbase::Workspace& ws, const BrowseClauses& clauses,
                std::vector<Column> columns)
      : kit_(kit),
        ws_(ws),
        screen_(kit.Screen()),
        clauses_(clauses),
        columns_(std::move(columns)),
        w_(ClampWindow(kit.GetBrowseWindow())) {}

  void Run();

 private:
  bool Modify() const { return !clauses_.NoModify; }
  bool CanAppend() const { return Modify() && !clauses_.NoAppend; }
  int Count() const { return static_cast<int>(order_.size()); }
  // 0 stands for an empty table. Passed to BuildOrder it matches no entry, which puts the cursor
  // on the first row.
  int32_t CurrentRec() const { return order_.empty() ? 0 : order_[static_cast<size_t>(cur_)]; }
  uint8_t SayAttr() const { return kit_.Colours().Say.Attr(); }
  uint8_t GetAttr() const { return kit_.Colours().Get.Attr(); }

  void BuildOrder(int32_t keep);
  void Layout();
  void Draw();
  void DrawRow(int row, int index);
  void GoCurrent() {
    if (!order_.empty()) ws_.GO(CurrentRec());
  }
  void MoveTo(int index) {
    // With no rows the upper bound below would be -1, under the lower bound 0, which std::clamp
    // does not allow.
    if (order_.empty()) return;
    cur_ = std::clamp(index, 0, Count() - 1);
    GoCurrent();
  }
  bool MoveToRecord(int32_t rec);
  // The columns shown from left_ and where they start; `whole` only those
  // that fit entirely.
  std::vector<std::pair<int, int>> Shown(bool whole) const;
  // A one-field prompt on the prompt row; returns READ's exit code.
  int PromptText(std::string_view label, std::string& text, int width);
  void Edit();
  bool EditRow();  // one row; true to go on to the next/previous
  void Append();
  void Pack();
  void ToggleDelete();
  void Find();
  void GoTo();
  void Command();
  std::string StatusText() const;

  FormKit& kit_;
  dbase::Workspace& ws_;
  platform::TextScreen& screen_;
  const BrowseClauses& clauses_;
  std::vector<Column> columns_;
  PickWindow w_;
  std::vector<int32_t> order_;  // record numbers in the work area's order
  int cur_ = 0, top_ = 0, left_ = 0;
  std::vector<std::string> menu_;
  // Screen rows set by Layout. 0 in heading_row_ or separator_row_ means that line is not shown.
  int heading_row_ = 0, separator_row_ = 0, first_row_ = 0, rows_ = 1;
  int edit_step_ = 0;  // +1 / -1 when an edit ended with PgDn / PgUp
  std::string find_text_;
};

// Walks the work area from top to end to list its record numbers, then puts the cursor back on
// record keep, or on the first row when keep is not in the list. Needed after whatever may add,
// remove, renumber or reorder records.
void BrowseSession::BuildOrder(int32_t keep) {
  order_.clear();
  const int32_t limit = ws_.RecCount() + 1;  // a damaged index must not loop for ever
  if (ws_.GoTop()) {
    // With 3 records the limit is 4, so the walk ends after 4 entries even if SKIP never reaches
    // the end.
    while (!ws_.Eof() && Count() < limit) {
      order_.push_back(ws_.RecNo());
      if (!ws_.SKIP(1)) break;
    }
  }
  cur_ = 0;
  if (!MoveToRecord(keep)) GoCurrent();
}

// On false neither the cursor nor the work area has moved; BuildOrder and the GOTO command build
// on that.
bool BrowseSession::MoveToRecord(int32_t rec) {
  const auto it = std::find(order_.begin(), order_.end(), rec);
  if (it == order_.end()) return false;
  MoveTo(static_cast<int>(it - order_.begin()));
  return true;
}

// Works out the menu lines and the rows for headings and records. It depends on the window and the
// clauses alone, which stay the same during a session, so Run calls it once.
void BrowseSession::Layout() {
  menu_.clear();
  if (!clauses_.NoMenu) {
    std::vector<std::string_view> pieces;
    if (Modify()) pieces.push_back(kBrowseMenuEdit);
    pieces.push_back(kBrowseMenuFind);
    if (CanAppend()) pieces.push_back(kBrowseMenuAppend);
    if (Modify()) {
      pieces.push_back(kBrowseMenuPack);
      pieces.push_back(kBrowseMenuDelete);
    }
    pieces.push_back(kBrowseMenuCommand);
    pieces.push_back(kBrowseMenuGoTo);
    pieces.push_back(kBrowseMenuQuit);
    // The pieces wrap onto as many lines as the window's width needs.
    std::string line;
    for (std::string_view p : pieces) {
      // In a window 78 cells wide inside, the first seven pieces of the full menu take 70. The 16
      // of the Quit piece would make 86, so it starts a second line.
      if (!line.empty() && static_cast<int>(line.size() + p.size()) > w_.InnerWidth()) {
        menu_.push_back(line);
        line.clear();
      }
      line += p;
    }
    menu_.push_back(line);
  }
  int menu_rows = static_cast<int>(menu_.size());
  int head_rows = 2;
  const int height = w_.InnerHeight();
  // At least one record row must remain, so lines are given up in turn: the separator, the whole
  // menu, the headings. With 3 inner rows and a 2-line menu, 3-2-2 and 3-2-1 are both below 1, so
  // the menu goes and the heading keeps its place above 2 record rows.
  if (height - menu_rows - head_rows < 1) head_rows = 1;
  if (height - menu_rows - head_rows < 1) menu_rows = 0;
  if (height - menu_rows - head_rows < 1) head_rows = 0;
  menu_.resize(static_cast<size_t>(menu_rows));
  heading_row_ = head_rows >= 1 ? w_.InnerTop() + menu_rows : 0;
  separator_row_ = head_rows >= 2 ? heading_row_ + 1 : 0;
  first_row_ = w_.InnerTop() + menu_rows + head_rows;
  rows_ = std::max(1, w_.InnerBottom() - first_row_ + 1);
}

// Pairs a column index with the screen column where it starts; each column takes its width plus
// one cell for the bar. If the inside starts at 2, a 10-wide first column begins at 3 and the next
// one at 14.
std::vector<std::pair<int, int>> BrowseSession::Shown(bool whole) const {
  std::vector<std::pair<int, int>> out;
  int x = w_.InnerLeft() + 1;  // after the deletion mark
  for (int k = left_; k < static_cast<int>(columns_.size()); ++k) {
    if (x > w_.InnerRight()) break;
    if (whole && x + columns_[static_cast<size_t>(k)].def.width - 1 > w_.InnerRight()) break;
    out.emplace_back(k, x);
    x += columns_[static_cast<size_t>(k)].width + 1;
  }
  return out;
}

std::string BrowseSession::StatusText() const {
  if (order_.empty()) return "None";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%sRec %d/%d", ws_.Deleted() ? "Del " : "",
                static_cast<int>(CurrentRec()), static_cast<int>(ws_.RecCount()));
  return buf;
}

// Leaves the work area on the drawn record, so Draw has to call GoCurrent once the rows are done.
void BrowseSession::DrawRow(int row, int index) {
  const int right = w_.InnerRight();
  const bool current = index == cur_ && !order_.empty();
  const uint8_t attr = current ? GetAttr() : SayAttr();
  // Blanks the whole row first, so that nothing of an earlier record or column shift remains. Rows
  // past the last record stay blank.
  platform::WriteCellsAt(screen_, w_.InnerLeft(), row,
                         std::string(static_cast<size_t>(w_.InnerWidth()), ' '), attr, right);
  if (index >= Count()) return;
  ws_.GO(order_[static_cast<size_t>(index)]);
  platform::WriteCellsAt(screen_, w_.InnerLeft(), row, ws_.Deleted() ? "*" : " ", attr, right);
  for (const auto& [k, x] : Shown(false)) {
    const Column& c = columns_[static_cast<size_t>(k)];
    std::string text = ws_.FieldText(c.field);
    // Pads the field to the column, which is wider when the heading is longer than the field.
    text.resize(static_cast<size_t>(c.width), ' ');
    platform::WriteCellsAt(screen_, x, row, text, attr, right);
    platform::WriteCellsAt(screen_, x + c.width, row, "\xB3", SayAttr(), right);
  }
}

void BrowseSession::Draw() {
  const int right = w_.InnerRight();
  // Scrolls just far enough to keep the cursor visible, and repairs a top_ that paging pushed out
  // of range. With 9 rows and the cursor at 12, top_ must lie between 4 and 12.
  top_ = std::clamp(top_, std::max(0, cur_ - rows_ + 1), std::max(0, cur_));
  for (size_t i = 0; i < menu_.size(); ++i) {
    std::string line = menu_[i];
    line.resize(static_cast<size_t>(w_.InnerWidth()), ' ');
    platform::WriteCellsAt(screen_, w_.InnerLeft(), w_.InnerTop() + static_cast<int>(i), line,
                           SayAttr(), right);
  }
  if (heading_row_ != 0) {
    std::string blank(static_cast<size_t>(w_.InnerWidth()), ' ');
    platform::WriteCellsAt(screen_, w_.InnerLeft(), heading_row_, blank, SayAttr(), right);
    if (separator_row_ != 0) {
      platform::WriteCellsAt(screen_, w_.InnerLeft(), separator_row_,
                             std::string(static_cast<size_t>(w_.InnerWidth()), '\xC4'), SayAttr(),
                             right);
    }
    for (const auto& [k, x] : Shown(false)) {
      const Column& c = columns_[static_cast<size_t>(k)];
      platform::WriteCellsAt(screen_, x, heading_row_, c.heading, SayAttr(), right);
      platform::WriteCellsAt(screen_, x + c.width, heading_row_, "\xB3", SayAttr(), right);
      if (separator_row_ != 0)
        platform::WriteCellsAt(screen_, x + c.width, separator_row_, "\xC5", SayAttr(), right);
    }
  }
  for (int r = 0; r < rows_; ++r) DrawRow(first_row_ + r, top_ + r);
  // Must come before the status text, which asks the work area whether its current record is
  // deleted.
  GoCurrent();
  if (!menu_.empty()) {
    const std::string status = StatusText();
    const int row = w_.InnerTop() + static_cast<int>(menu_.size()) - 1;
    const int col = w_.InnerRight() - static_cast<int>(status.size()) + 1;
    // The status shares the last menu line and is left out when it would touch or cover the menu
    // text.
    if (col > w_.InnerLeft() + static_cast<int>(menu_.back().size())) {
      platform::WriteCellsAt(screen_, col, row, status, SayAttr(), right);
    }
  }
}

// Borrows the last menu line, or without a menu the heading row or first record row. Nothing is
// restored here; the next Draw paints over the prompt.
int BrowseSession::PromptText(std::string_view label, std::string& text, int width) {
  const int row = menu_.empty() ? (heading_row_ != 0 ? heading_row_ : first_row_)
                                : w_.InnerTop() + static_cast<int>(menu_.size()) - 1;
  platform::WriteCellsAt(screen_, w_.InnerLeft(), row,
                         std::string(static_cast<size_t>(w_.InnerWidth()), ' '), SayAttr(),
                         w_.InnerRight());
  // The entry field must fit beside its label: with 20 cells inside, "Find: " leaves 14 of the 30
  // asked for. It never shrinks below 1.
  width = std::max(1, std::min(width, w_.InnerWidth() - static_cast<int>(label.size())));
  kit_.SayGet(w_.InnerLeft(), row, label, text, width, TextStore::Trimmed);
  return kit_.Read();
}

// Edits the fields of the cursor's row in place, directly over the drawn cells. It relies on a
// Draw just before it, which settles top_ and leaves the work area on this record. Columns that
// are cut off or scrolled away take no part and keep their values.
bool BrowseSession::EditRow() {
  const int row = first_row_ + (cur_ - top_);
  std::vector<std::pair<int, int>> shown = Shown(true);
  if (shown.empty()) {
    kit_.ShowNotice("No field fits the window");
    return false;
  }
  std::vector<std::string> before, values;
  for (const auto& [k, x] : shown) {
    before.push_back(ws_.FieldText(columns_[static_cast<size_t>(k)].field));
  }
  values = before;
  // Numbers are edited as numbers: the first key typed replaces the value.
  std::vector<double> reals(shown.size(), 0);
  std::vector<int32_t> integers(shown.size(), 0);
  // Read stores the input in these variables, which are inspected after it returns. The vectors
  // have their full size already and must not grow in between, or their elements would move.
  for (size_t i = 0; i < shown.size(); ++i) {
    const Column& c = columns_[static_cast<size_t>(shown[i].first)];
    const int x = shown[i].second;
    if (c.def.type == 'D') {
      kit_.SayGetDate(x, row, "", values[i]);
    } else if (c.def.type == 'N' && c.def.decimals > 0) {
      reals[i] = ParseFieldNumber(before[i], true);
      kit_.SayGet(x, row, "", reals[i], c.def.width, c.def.decimals);
    } else if (c.def.type == 'N') {
      integers[i] = static_cast<int32_t>(ParseFieldNumber(before[i], false));
      kit_.SayGet(x, row, "", integers[i], c.def.width);
    } else {
      kit_.SayGet(x, row, "", values[i], c.def.width);
    }
  }
  const int code = kit_.Read();
  if (!ReadAccepted(code)) return false;
  bool changed = false;
  for (size_t i = 0; i < shown.size(); ++i) {
    const Column& c = columns_[static_cast<size_t>(shown[i].first)];
    // Numbers are compared as numbers, not as text, so typing 7.1 over 7.10000 is no change and
    // causes no write. A changed one is formatted with the field's decimals: 7.1 with 5 decimals
    // becomes 7.10000.
    if (c.def.type == 'N') {
      char buf[64];
      if (c.def.decimals > 0) {
        if (reals[i] == ParseFieldNumber(before[i], true)) continue;
        std::snprintf(buf, sizeof buf, "%.*f", c.def.decimals, reals[i]);
      } else {
        if (integers[i] == static_cast<int32_t>(ParseFieldNumber(before[i], false))) continue;
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(integers[i]));
      }
      values[i] = buf;
    } else if (values[i] == before[i]) {
      continue;
    }
    ws_.SetFieldText(c.field, values[i]);
    changed = true;
  }
  if (changed) {
    const int32_t rec = CurrentRec();
    if (!ws_.Replace()) kit_.ShowNotice("The record could not be written");
    BuildOrder(rec);  // an index may have moved it
  }
  // PgDn and PgUp ask Edit to carry on with a neighbouring row; other accepted exits give 0 and
  // end the editing. The step counts from cur_ as BuildOrder left it, so in the new order if the
  // record moved.
  edit_step_ = code == kReadPgDn ? 1 : code == kReadPgUp ? -1 : 0;
  return edit_step_ != 0;
}

void BrowseSession::Edit() {
  if (order_.empty()) {
    kit_.ShowNotice(kNoRecords);
    return;
  }
  while (true) {
    // EditRow takes its screen row from top_, which is settled here after each move.
    Draw();
    if (!EditRow()) break;
    const int next = cur_ + edit_step_;
    // PgDn on the last row or PgUp on the first has saved the row by now; it ends the editing
    // instead of wrapping.
    if (next < 0 || next >= Count()) break;
    MoveTo(next);
  }
  Draw();
}

// The blank record is in the table before Edit opens, so Esc there drops what was typed but not
// the record itself.
void BrowseSession::Append() {
  if (!ws_.ClearRecord() || !ws_.Append()) {
    kit_.ShowNotice("No record could be added");
    BuildOrder(CurrentRec());
    return;
  }
  BuildOrder(ws_.RecNo());
  Edit();
}

void BrowseSession::Pack() {
  const int left = screen_.WindowLeft(), top = screen_.WindowTop(), right = screen_.WindowRight(),
            bottom = screen_.WindowBottom();
  const uint8_t attr = screen_.TextAttr();
  // ClrScr clears the current text window, so narrowing it to the record rows spares the frame,
  // menu and headings. The caller's window and colour are put back after the pack.
  screen_.Window(w_.InnerLeft(), first_row_, w_.InnerRight(), w_.InnerBottom());
  screen_.SetTextAttr(SayAttr());
  screen_.ClrScr();
  PackDisplay display(kit_.GetConsole());
  ws_.Pack(MakePackHooks(display));
  screen_.Window(left, top, right, bottom);
  screen_.SetTextAttr(attr);
  // Packing removes marked records and renumbers the rest, so the old list is useless. At end of
  // file 0 is passed, which selects the first row.
  BuildOrder(ws_.Eof() ? 0 : ws_.RecNo());
  top_ = 0;
}

// Acts on the work area's current record, which is the cursor's because Draw ended with GoCurrent.
// The list is not rebuilt, so a marked record stays visible with its star.
void BrowseSession::ToggleDelete() {
  if (order_.empty()) {
    kit_.ShowNotice(kNoRecords);
    return;
  }
  if (ws_.Deleted()) {
    ws_.RecallRec();
  } else {
    ws_.DeleteRec();
  }
}

// Looks for the text anywhere in a field, ignoring case, in all columns of the table, even those
// shifted out of view. The last accepted text is offered again next time; accepting an empty one
// just forgets it.
void BrowseSession::Find() {
  std::string text = find_text_;
  if (!ReadAccepted(PromptText("Find: ", text, 30))) return;
  find_text_ = text;
  if (text.empty()) return;
  const std::string want = platform::UpperCaseCp437(text);
  // Starts after the cursor and wraps, trying the cursor's own row last: from index 1 of 3 the
  // order is 2, 0, 1. Repeating the search thus steps through the matches. On an empty table the
  // loop does not run, so there is no division by zero.
  for (int step = 1; step <= Count(); ++step) {
    const int i = (cur_ + step) % Count();
    ws_.GO(order_[static_cast<size_t>(i)]);
    for (const Column& c : columns_) {
      if (platform::UpperCaseCp437(ws_.FieldText(c.field)).find(want) != std::string::npos) {
        MoveTo(i);
        return;
      }
    }
  }
  GoCurrent();
  kit_.ShowNotice(text + " not found");
}

void BrowseSession::GoTo() {
  if (order_.empty()) {
    kit_.ShowNotice(kNoRecords);
    return;
  }
  int32_t n = CurrentRec() > 0 ? CurrentRec() : 1;
  const int row = menu_.empty() ? (heading_row_ != 0 ? heading_row_ : first_row_)
                                : w_.InnerTop() + static_cast<int>(menu_.size()) - 1;
  platform::WriteCellsAt(screen_, w_.InnerLeft(), row,
                         std::string(static_cast<size_t>(w_.InnerWidth()), ' '), SayAttr(),
                         w_.InnerRight());
  kit_.SayGet(w_.InnerLeft(), row, "Record number: ", n, 7)
      .SetRange(1, std::max(1, ws_.RecCount()));
  // A number that is not in the list leaves the cursor where it is.
  if (ReadAccepted(kit_.Read()) && n <= ws_.RecCount()) MoveToRecord(n);
}

// Runs one typed command by matching the number and kind of its tokens. What fits no form ends in
// the usage notice.
void BrowseSession::Command() {
  std::string line;
  if (!ReadAccepted(PromptText("Command: ", line, 50)) || line.empty()) return;
  std::vector<Token> tokens;
  std::string error;
  const std::string usage = "Commands: GOTO n, TOP, BOTTOM, COUNT, LOCATE FOR field = value";
  // "=" is no token of the clause language; it separates the LOCATE condition.
  std::string spaced;
  // NAME = w2 becomes NAME , w2, so a LOCATE line yields exactly five tokens with a Comma as the
  // fourth.
  for (char c : line) spaced += c == '=' ? std::string(" , ") : std::string(1, c);
  if (!Tokenize(spaced, &tokens, &error) || tokens.empty() || tokens[0].kind != Token::Word) {
    kit_.ShowNotice(usage);
    return;
  }
  const std::string& verb = tokens[0].text;
  // Gives an empty string for a missing token or one that is not a Word, so the tests below need
  // no bounds checks of their own.
  const auto word = [&](size_t i) {
    return i < tokens.size() && tokens[i].kind == Token::Word ? tokens[i].text : std::string();
  };
  if ((verb == "GOTO" || verb == "GO") && tokens.size() == 2) {
    const std::string arg = word(1);
    if (arg == "TOP" || arg == "BOTTOM") {
      MoveTo(arg == "TOP" ? 0 : Count() - 1);
      return;
    }
    // Nine digits are at most 999999999, which fits an int32_t, so the conversion cannot overflow.
    // Everything else becomes 0 and is reported as out of range.
    const bool digits =
        !arg.empty() && arg.size() <= 9 &&
        std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int32_t n = digits ? static_cast<int32_t>(std::stol(arg)) : 0;
    if (n < 1 || n > ws_.RecCount() || !MoveToRecord(n)) kit_.ShowNotice("Record out of range");
    return;
  }
  if ((verb == "TOP" || verb == "BOTTOM") && tokens.size() == 1) {
    MoveTo(verb == "TOP" ? 0 : Count() - 1);
    return;
  }
  if (verb == "COUNT" && tokens.size() == 1) {
    int deleted = 0;
    for (int32_t rec : order_) {
      ws_.GO(rec);
      if (ws_.Deleted()) ++deleted;
    }
    GoCurrent();
    char buf[80];
    std::snprintf(buf, sizeof buf, "%d records, %d marked for deletion", Count(), deleted);
    kit_.ShowNotice(buf);
    return;
  }
  // Unlike Find, this searches one field from the first row on and matches the start of its
  // trimmed text. A value with a point or a slash is no Word and needs quotes: LOCATE FOR FREQ =
  // '7.1' finds 7.10000.
  if (verb == "LOCATE" && word(1) == "FOR" && tokens.size() == 5 &&
      tokens[3].kind == Token::Comma &&
      (tokens[4].kind == Token::Word || tokens[4].kind == Token::String)) {
    const std::string field = word(2);
    const auto& defs = ws_.Fields();
    int index = -1;
    for (size_t i = 0; i < defs.size(); ++i) {
      if (platform::UpperCaseCp437(defs[i].name) == field) index = static_cast<int>(i);
    }
    if (index < 0) {
      kit_.ShowNotice("No field " + field);
      return;
    }
    // Words were upper-cased by the tokenizer; quoted values are compared in upper case too.
    const std::string want = platform::UpperCaseCp437(tokens[4].text);
    for (int i = 0; i < Count(); ++i) {
      ws_.GO(order_[static_cast<size_t>(i)]);
      const std::string have = platform::UpperCaseCp437(Trimmed(ws_.FieldText(index)));
      if (have.compare(0, want.size(), want) == 0) {
        MoveTo(i);
        return;
      }
    }
    GoCurrent();
    kit_.ShowNotice("No record found");
    return;
  }
  kit_.ShowNotice(usage);
}

// The list must be built before the first Draw, and Layout must have set the rows. The frame is
// drawn once, since Draw repaints only the inside. A key whose command the clauses forbid matches
// no branch and merely causes a redraw.
void BrowseSession::Run() {
  // Prompts and edit fields are placed on the whole screen.
  const int left = screen_.WindowLeft(), top = screen_.WindowTop(), right = screen_.WindowRight(),
            bottom = screen_.WindowBottom();
  screen_.FullScreenWindow();
  Layout();
  const int32_t start = ws_.Eof() ? 0 : ws_.RecNo();
  BuildOrder(start);
  screen_.SetCursorVisible(false);
  DrawWindow(screen_, w_, SayAttr());
  for (;;) {
    Draw();
    const KeyStroke key = ReadKeyStroke(kit_.GetConsole());
    if (key.Is(ctrl::kEnter) || key.Is(ctrl::kEsc)) break;
    if (key.IsScan(scan::kUp) || key.Is(ctrl::kCtrlE)) {
      MoveTo(cur_ - 1);
    } else if (key.IsScan(scan::kDown) || key.Is(ctrl::kCtrlX)) {
      MoveTo(cur_ + 1);
    } else if (key.IsScan(scan::kPgUp) || key.Is(ctrl::kCtrlR)) {
      // top_ moves along with the cursor so that the highlighted row keeps its place on the
      // screen; Draw corrects overshoot. With 9 rows, cursor 12 and top_ 8, PgDn in a long table
      // gives 21 and 17, still the fifth row.
      top_ -= rows_;
      MoveTo(cur_ - rows_);
    } else if (key.IsScan(scan::kPgDn) || key.Is(ctrl::kCtrlC)) {
      top_ += rows_;
      MoveTo(cur_ + rows_);
    } else if (key.IsScan(scan::kHome)) {
      MoveTo(0);
    } else if (key.IsScan(scan::kEnd)) {
      MoveTo(Count() - 1);
    } else if (key.IsScan(scan::kLeft) || key.Is(ctrl::kCtrlS)) {
      left_ = std::max(0, left_ - 1);
    } else if (key.IsScan(scan::kRight) || key.Is(ctrl::kCtrlD)) {
      left_ = std::min(static_cast<int>(columns_.size()) - 1, left_ + 1);
    } else if (key.IsScan(scan::kF2) && Modify()) {
      Edit();
    } else if (key.IsScan(scan::kF3) && CanAppend()) {
      Append();
    } else if (key.IsScan(scan::kF4) && Modify()) {
      Pack();
    } else if (key.Is(ctrl::kCtrlU) && Modify()) {
      ToggleDelete();
    } else if (key.IsScan(scan::kF5)) {
      GoTo();
    } else if (key.IsScan(scan::kF6)) {
      Find();
    } else if (key.IsScan(scan::kF7)) {
      Command();
    }
  }
  GoCurrent();
  screen_.Window(left, top, right, bottom);
  screen_.SetCursorVisible(true);
}

}  // namespace

// Does all its checks before the session exists, so a refusal draws nothing. The clauses are a
// local that the session refers to, which is fine because Run finishes before this returns.
bool Browse(FormKit& kit, dbase::Workspace& ws, std::string_view clause_text, std::string* error) {
  std::string local_error;
  std::string& err = error ? *error : local_error;
  BrowseClauses clauses;
  if (!ParseBrowseClauses(clause_text, &clauses, &err)) return false;
  if (!ws.InUse()) {
    err = "no file is open in the work area";
    return false;
  }
  const std::vector<dbase::FieldDef>& defs = ws.Fields();
  std::vector<Column> columns;
  const auto add = [&](int i, std::string heading) {
    const dbase::FieldDef& d = defs[static_cast<size_t>(i)];
    if (heading.empty()) heading = d.name;
    // Measured before the heading is moved into the column.
    const int width = std::max(d.width, static_cast<int>(heading.size()));
    columns.push_back({i, std::move(heading), width, d});
  };
  if (clauses.Fields.empty()) {
    for (int i = 0; i < static_cast<int>(defs.size()); ++i) add(i, {});
  } else {
    for (const auto& [name, heading] : clauses.Fields) {
      int found = -1;
      for (size_t i = 0; i < defs.size(); ++i) {
        // The names in the clauses were upper-cased by the tokenizer, so the file's names are
        // folded to match.
        if (platform::UpperCaseCp437(defs[i].name) == name) found = static_cast<int>(i);
      }
      if (found < 0) {
        err = "no field " + name + " in the file";
        return false;
      }
      add(found, heading);
    }
  }
  BrowseSession session(kit, ws, clauses, std::move(columns));
  session.Run();
  return true;
}

}  // namespace zol::forms
