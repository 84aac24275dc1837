// BROWSE: the records of the current work area as a table in the kit's
// BROWSE window, one record per row, one column per field, with dBASE-style
// clauses:
//   FIELDS [NAME "Heading", NAME, ...]   which fields, in which order, under
//                                        which headings (brackets optional)
//   NOMODIFY   read-only: no Edit, Append, Pack or Delete
//   NOAPPEND   no Append
//   NOMENU     no menu line
// The clause text is the program's own, but it is parsed strictly: an
// unknown word or field name is refused and nothing is shown.
//
// Keys: Up/Down a record, PgUp/PgDn a window, Home/End the first/last
// record, Left/Right shift the columns; Enter or Esc end it. With the full
// menu: F2 edits the current row (Enter/Tab between fields, PgDn/PgUp save
// and go on down/up, Ctrl-W saves, Esc drops the changes), F3 appends a blank
// record and edits it, F4 packs, Ctrl-U marks or unmarks the record for
// deletion, F5 goes to a record number, F6 finds a text in the shown
// columns, F7 takes one command of a tiny command language:
//   GOTO n | GO n | TOP | BOTTOM | COUNT | LOCATE FOR <field> = <value>
// and nothing else (nothing it does reaches outside the work area). Every
// change is written to the file at once. The record the operator leaves the
// table on is the work area's current record afterwards.
//
// Drawn in the kit's colours (SAY for the table, GET for the current row).
// The caller saves and restores the screen around it. Main loop's thread
// only.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dbase/workspace.h"
#include "platform/forms/form_kit.h"

namespace zol::forms {

struct BrowseClauses {
  bool NoModify = false;
  bool NoAppend = false;
  bool NoMenu = false;
  // Field name and heading (empty: the field's name); empty list: all fields.
  std::vector<std::pair<std::string, std::string>> Fields;
};

// Parses the clause text; false with the reason in `error` when it is not
// a clause list of the forms above.
bool ParseBrowseClauses(std::string_view text, BrowseClauses* out, std::string* error);

// Runs BROWSE on the current work area of `ws`. False (with the reason)
// when the clauses are wrong or no file is open; the screen is then untouched.
bool Browse(FormKit& kit, dbase::Workspace& ws, std::string_view clauses,
            std::string* error = nullptr);

// The menu pieces, in menu order.
inline constexpr std::string_view kBrowseMenuEdit = "F2=Edit  ";
inline constexpr std::string_view kBrowseMenuFind = "F6=Find  ";
inline constexpr std::string_view kBrowseMenuAppend = "F3=Append  ";
inline constexpr std::string_view kBrowseMenuPack = "F4=Pack  ";
inline constexpr std::string_view kBrowseMenuDelete = "^U=Delete  ";
inline constexpr std::string_view kBrowseMenuCommand = "F7=Command  ";
inline constexpr std::string_view kBrowseMenuGoTo = "F5=GoTo  ";
inline constexpr std::string_view kBrowseMenuQuit = "Enter/Esc=Quit  ";

}  // namespace zol::forms
