// The spine of ZOL: the order in which the program comes up, the main loop
// that runs the terminal, and the order in which it goes down.
//
// The program's main builds the services and a Zol, then runs StartUp,
// MainLoop and ShutDown. A SIGTERM or SIGHUP surfaces as platform::Terminated
// out of whatever was waiting; main then runs ShutDown, which copes with a
// start-up that did not finish. Main loop's thread only.
#pragma once

#include <optional>
#include <string_view>

#include "terminal/core/zol.h"

namespace zol::terminal {

inline constexpr const char* kVersion = ZOL_VERSION_TEXT;  // from the build
inline constexpr const char* kTitleLine =
    "======================== ZOLTERM ===========================";

// Brings ZOL up. Returns the exit code when the start-up ended the program
// (ZOL.IMG missing, serial port not installed); the messages for the user
// are then in z.exit_messages (for a missing ZOL.IMG, the folders searched). Returns nothing when
// the main loop may run.
std::optional<int> StartUp(Zol& z);
// Runs passes until the operator has confirmed the exit.
void MainLoop(Zol& z);
// Brings ZOL down in order; returns the exit code (0). With the TNC's device
// gone the exit settings are skipped (nothing would take them) and a line
// for the user says so.
int ShutDown(Zol& z);

// The start-up step that loads ZOL.CFG and ZOL.IMG. Returns false when
// ZOL.IMG is missing (after its message and wait).
bool LoadConfig(Zol& z);
// Writes the banner from the top-left corner.
void WriteBanner(Zol& z);
// The database kit's notices of files it put right when it opened them (a
// logbook cut off in a change by a crash or a power loss): each on its own
// lines below the start-up texts, then kNoticesGoOn, and a wait for a key.
// Nothing when there are none.
inline constexpr std::string_view kNoticesGoOn = "Press any key to go on...";
void ShowDatabaseNotices(Zol& z);
// One pass of the main loop; true when it moved anything.
bool MainLoopPass(Zol& z);
// How long an idle main loop may wait for the next key or byte: until the
// minute on the status line changes (the console cuts every wait to
// platform::kLongestWaitMs, so a lost wake-up costs a second at most).
int IdleWaitMs(const Zol& z);

}  // namespace zol::terminal
