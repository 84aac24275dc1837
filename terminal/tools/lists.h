// The two look-up lists of the terminal: the call list (CALLLIST.DBF in work
// area 2) as an editable table, whose routing field on leaving becomes the
// PACKET connect path, and the country list read at start-up, shown in a
// pick window. The key dispatch reaches them through OpenCallList (Alt-L in
// PACKET) and OpenCountryList (F9) of tool_hooks.h. Each runs to its end
// inside the call, reading keys itself. Main loop's thread only.
#pragma once

#include "platform/forms/pick_window.h"
#include "terminal/core/zol.h"

namespace zol::terminal {

// The call list's table covers rows 1-15 in a double frame.
inline const forms::PickWindow kCallListWindow{1, 1, 80, 15, forms::Frame::Double, ""};
// The inside of the country window is as wide as an entry (36 characters).
inline const forms::PickWindow kCountryListWindow{
    21, 2, 58, 22, forms::Frame::Double, "List of Countries"};

// Runs the call list's table over the saved terminal screen and sets
// PacketCall to the whole routing field (30 characters, trailing blanks
// included, control characters as blanks) of the record the operator
// leaves it on. Work area 2 stays selected. Without the databases, or when
// the call list is not open, nothing is shown and PacketCall keeps its value.
void BrowseCallList(Zol& z);

// Shows the country list from its first entry until Enter or Esc and gives
// the covered screen back. Returns the entry the pick list ended on with
// Enter (0 for Esc); the terminal does not use it.
int ShowCountryList(Zol& z);

}  // namespace zol::terminal
