// The configuration editor (Alt-P): a full-screen form over the fourth
// screen image of ZOL.IMG on which the operator changes the station
// configuration in place, by menu letters A to T, while ZOL runs. On leaving
// it offers to save the configuration to a file, then applies the new
// colours, window rows and time zone to the running terminal.
//
// Called from the key dispatch through OpenConfigEditor (tool_hooks.h). It
// takes the whole screen and reads its keys itself; the terminal's main loop
// does not run until it returns. Main loop's thread only.
#pragma once

#include "terminal/core/zol.h"

namespace zol::terminal {

// The whole editor: the terminal turned to receive, the clock's time-zone
// shift taken out, the form, the menu, the save question, then the shift,
// colours and rows applied and the terminal screen rebuilt.
void ConfigEditor(Zol& z);

// Puts the form image on the screen, paints the six colour samples and writes
// the values of G to T at their places (white on black).
void DrawConfigForm(Zol& z);

// Colour editing for region letter 'A' to 'F' at the cursor: Left/Right step
// the foreground (0-15, wrapping), Up/Down the background (0-7, wrapping);
// the sample is repainted after each change; Esc ends.
void EditColours(Zol& z, char letter);

// Form places of the values, as (column, row).
inline constexpr int kPromptCol = 5;
inline constexpr int kPromptRow = 21;
inline constexpr int kPromptWidth = 71;
inline constexpr int kSampleCol = 13;
inline constexpr int kSampleWidth = 9;
// The sample row of region 0-5 (Xmt to Help).
constexpr int SampleRow(int region) { return 5 + 2 * region; }

}  // namespace zol::terminal
