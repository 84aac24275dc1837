// The screen routines the logbook viewer and the radiogram viewer share: the
// database colours and the editing help window that F1 shows during their
// editing passes. Main loop's thread only; ShowEditingHelp runs nested inside
// the kit's editing pass.
#pragma once

#include "platform/forms/form_kit.h"

namespace zol::databases {

// SAY yellow on blue, GET red on light grey, the field being edited light
// grey on red.
void SetDatabaseColours(forms::FormKit& kit);

// The "Editing Commands" window (columns 5-75, rows 3-23, black on light
// grey) until a key is pressed; then the screen, window, cursor and colours
// are given back, and the editing pass goes on where it was.
void ShowEditingHelp(forms::FormKit& kit);

}  // namespace zol::databases
