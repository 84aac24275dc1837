// The pick list: entries numbered from 1 shown in the pick window, one per
// row, the current one highlighted. Up and Down move by one entry, PgUp and
// PgDn by one window, Home and End to the first and last; a letter (or
// digit) moves to the next entry whose first non-blank character is it, in
// either case, wrapping round to the top once. Enter picks the highlighted
// entry, Esc picks nothing. What the window covered is given back.
// Drawn in the kit's colours: the frame and entries in SAY, the highlighted
// entry in the editing colour. Main loop's thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/form_kit.h"
#include "platform/forms/pick_window.h"

namespace zol::forms {

// The number of the entry picked with Enter, or 0 when left with Esc (or
// Enter on an empty list). `start` is the entry highlighted first.
int PickList(FormKit& kit, const PickWindow& window, const std::vector<std::string>& entries,
             int start = 1);
// The same in the kit's pick window.
int PickList(FormKit& kit, const std::vector<std::string>& entries, int start = 1);

}  // namespace zol::forms
