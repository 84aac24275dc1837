// The radiogram form: one radiogram on the whole screen in a double frame,
// its 28 input fields with their pictures, a prompt for each field on row 24
// and the pick lists behind F10 (handling instructions, states). The viewer
// draws every record through ShowRadiogramForm; with its edit or add flag set
// the form runs the kit's editing pass and writes the result to the file.
// Main loop's thread only; the hooks run nested inside the editing pass.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "databases/radiogram_record.h"
#include "platform/dbase/workspace.h"
#include "platform/forms/form_kit.h"

namespace zol::databases {

// Form field number (1-28) to its prompt.
std::string_view RadiogramPromptText(int field_number);
// The pick lists' entries, in order: "A - Collect ...", and state names
// with their two-letter codes.
const std::vector<std::string>& HandlingEntries();
struct StateEntry {
  const char* name;
  const char* code;
};
const std::vector<StateEntry>& StateEntries();

// Draws the current record (or, with st.add, a cleared one) and, with
// st.edit or st.add, runs the editing pass: accepted, it appends (clearing
// st.add) or replaces the record; abandoned, the file is left alone.
void ShowRadiogramForm(forms::FormKit& kit, dbase::Workspace& ws, RadiogramState& st);
// Counts the message words into st.word_count and shows the count.
void CountTextWords(forms::FormKit& kit, RadiogramState& st);
// Clears row 24 from column 10 and shows the field's prompt there.
void RadiogramPrompt(forms::FormKit& kit, int field_number);
// F10 in field 3 picks a handling letter, in 7 puts the time of day HHMM,
// in 14 and 26 picks a state code; elsewhere nothing.
void RadiogramF10(forms::KeyContext& ctx);
// The pick lists: the picked letter or code, empty after Esc.
std::string PickHandling(forms::FormKit& kit);
std::string PickState(forms::FormKit& kit);

}  // namespace zol::databases
