// The screen pieces the logbook viewer and the radiogram form share: the
// database colours of the forms kit, the "Editing Commands" help window
// that F1 shows during an editing pass, and long file names cut to fit. Called from those tools
// (and from the kit's F1 handler, nested inside an editing pass). Main loop's thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/form_kit.h"

namespace zol::databases {

// SAY yellow on blue, GET red on light grey, the field being edited light
// grey on red.
void SetDatabaseColours(forms::FormKit& kit);

// A help window over the screen: columns 5-75 from row `top` to row 23,
// black on light grey, the lines, then "Press any key to return..." and a
// key; the screen and the full-screen window come back and the database
// colours are set again.
void ShowDatabaseHelp(forms::FormKit& kit, int top, const std::vector<std::string_view>& lines);

// F1 during an editing pass: the editing keys of the form.
void ShowEditingHelp(forms::FormKit& kit);

// A file's path cut to `width` columns for a panel or a title: a long one
// keeps its end, which names the file ("...logs/ZUDADA.DBF").
std::string FitPath(const std::string& path, int width);

}  // namespace zol::databases
