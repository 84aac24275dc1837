// Capture of received text (Alt-C): while it is on, every line the receive
// history ends is written to a DOS text file, which stays open (each line
// is handed to the file system as it ends, so a killed ZOL loses nothing)
// until Alt-C again or the program's exit, when it is flushed to the device
// and closed. A write, flush or close that fails ends the capture with
// "File I/O Error " and the name; what was captured before stays.
// OpenCapture and CloseCapture run inside the key dispatch, CaptureLine
// inside the receive window's history; ShutDown closes an open capture.
// Main loop's thread only.
//
// The entry points OpenCapture, CloseCapture and CaptureLine are declared
// in tool_hooks.h.
#pragma once

namespace zol::terminal {

inline constexpr const char* kCaptureFileName = "CAPTURE.TMP";

}  // namespace zol::terminal
