// The entry points of the terminal's tools that the keys start: message
// buffers and files, capture and file transmit, the station databases and the
// configuration editor. The key dispatch (keyboard_dispatch.h) and the receive
// window (receive_window.h) call them; this is the session's only door to
// the tools. Each tool runs to its end inside the call, and is defined beside
// the tool in terminal/tools/. Main loop's thread only.
#pragma once

#include <string_view>

#include "terminal/core/zol.h"

namespace zol::terminal {

// F5: show and edit the ten message buffers.
void EditMessageBuffers(Zol& z);
// F6: save the receive history to a text file.
void SaveReceiveHistory(Zol& z);
// Shift-F5: write the message buffers to the message file.
void SaveMessageFile(Zol& z);
// Alt-F5: choose a message file and load it into the buffers.
void SelectMessageFile(Zol& z);
// F7 and Alt-F: send a text file as if typed.
void SendTextFile(Zol& z);
// Alt-C: capture of received text to a file, on and off.
void OpenCapture(Zol& z);
void CloseCapture(Zol& z);
// One ended line of the receive history, while CaptureOn is true.
void CaptureLine(Zol& z, std::string_view line);
// F9: the country list.
void OpenCountryList(Zol& z);
// F10 (after the transmit side has turned to receive): the logbook viewer.
void OpenLogbook(Zol& z);
// Alt-L in PACKET: pick the connect path from the call list.
void OpenCallList(Zol& z);
// Alt-N: the NTS radiogram database.
void OpenRadiogramViewer(Zol& z);
// Alt-P: the configuration editor.
void OpenConfigEditor(Zol& z);

}  // namespace zol::terminal
