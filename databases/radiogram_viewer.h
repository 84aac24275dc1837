// The radiogram viewer (Alt-N): pages through the radiogram file in work
// area 3 one radiogram at a time in the radiogram form, searches it by
// message number, edits, adds, marks and packs records, browses the file as
// a table and writes the current radiogram as NTS text. It gives back the
// screen, cursor and colours it found. Its command loop is RecordViewer's
// (record_viewer.h), which it shares with the logbook viewer. Called by the
// terminal's key dispatch; the terminal's main loop does not run meanwhile.
// Main loop's thread only.
#pragma once

#include "databases/radiogram_record.h"
#include "platform/dbase/workspace.h"
#include "platform/forms/form_kit.h"

namespace zol::databases {

inline constexpr std::string_view kRadiogramCommands = "ABCDEGHNOPQSTW";
inline constexpr std::string_view kRadiogramMenu =
    "N)ext P)rev T)op B(O)t G)o S)rch E)dit A)dd D)el B)row Pa(C)k W)rite Q)uit";

// Runs the command cycle until Q.
void RadiogramViewer(forms::FormKit& kit, dbase::Workspace& ws, RadiogramState& st);
// Command S: asks for a message number on row 25 and goes to the first
// record (in file order) that holds it; tells when there is none.
void FindMessageNumber(forms::FormKit& kit, dbase::Workspace& ws, RadiogramState& st);
// Command H and F1: the command help window until a key is pressed.
void ShowRadiogramHelp(forms::FormKit& kit);

}  // namespace zol::databases
