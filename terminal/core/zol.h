// Zol: the program's context object. It holds the injected platform services
// and all program-wide state: the configuration and what is derived from it,
// the terminal state, the buffers, the screen save areas. Built once by the
// program's main (or by a test, over fakes); every operation of the terminal
// takes it as its first argument. Main loop's thread only; the serial port's
// receive thread touches nothing here but the port's own ring.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/derived_config.h"
#include "config/station_config.h"
#include "databases/country_list.h"
#include "databases/radiogram_record.h"
#include "databases/station_databases.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/forms/form_kit.h"
#include "platform/screen.h"
#include "platform/serial_port.h"
#include "terminal/core/channel_state.h"
#include "terminal/core/scroll_back.h"
#include "terminal/core/terminal_state.h"
#include "terminal/core/type_ahead_buffer.h"

namespace zol::dbase {
class Workspace;
}  // namespace zol::dbase

namespace zol::terminal {

// The two screen save areas that live for the whole run.
struct ScreenSaves {
  platform::ScreenImage Terminal{};  // the terminal screen while a pop-up covers it
  platform::ScreenImage Dos{};       // the screen as the user had it when ZOL started
  int DosCursorCol = 1;
  int DosCursorRow = 1;
};

// The capture file (Alt-C): open while TerminalState::CaptureOn is true.
struct CaptureFile {
  std::unique_ptr<platform::File> File;
  int64_t Size = 0;  // bytes captured so far: where the next line goes
  std::string Name;  // as the operator gave it, for the error texts
};

// The watch over the serial line (tnc/line_watch.h).
struct LineWatchState {
  bool gone = false;                 // the device's loss has been dealt with (given up, retried)
  bool lost = false;                 // ... and is shown on the status row
  bool commands_missed = false;      // a command to the TNC was refused with the device gone
  bool missed_note = false;          // the status row says so, since the line came back,
  int64_t missed_note_until_ms = 0;  // until then
  int64_t next_check_ms = 0;         // when the device node is looked at next
  int64_t next_reopen_ms = 0;        // when a lost device is tried again
};

struct Zol {
  // `db` works on `files`.
  Zol(platform::Console& console_in, platform::SerialPort& serial_in,
      platform::FileSystem& files_in, dbase::Workspace& db_in)
      : console(console_in),
        screen(console_in.Screen()),
        clock(console_in.GetClock()),
        serial(serial_in),
        files(files_in),
        kit(console_in),
        db(db_in) {}
  Zol(const Zol&) = delete;
  Zol& operator=(const Zol&) = delete;

  // Services.
  platform::Console& console;
  platform::TextScreen& screen;
  platform::Clock& clock;
  platform::SerialPort& serial;
  // Every file ZOL reads or writes goes through here.
  platform::FileSystem& files;

  // Configuration.
  config::StationConfig cfg;
  config::DerivedConfig derived;
  config::ImageStore images;

  // Terminal.
  TerminalState ts;
  TypeAheadBuffer typeahead;
  ScrollBack scrollback;
  ScreenSaves saves;
  // The last character the command channel took from the receive ring.
  uint8_t channel_last_char = ' ';
  // The command channel's failure bookkeeping within one command sequence.
  ChannelState channel;

  // Message buffers: ten texts of up to 80 characters, and the current message file name.
  std::array<std::string, 10> messages;
  std::string message_file;
  // The capture of received text.
  CaptureFile capture;

  // The forms and pick lists of the tools.
  forms::FormKit kit;

  // Station databases: the kit's work areas and the records bound to them.
  dbase::Workspace& db;
  databases::StationDatabases station;
  // The country list, read once at start-up.
  databases::CountryList countries;
  // The radiogram file's record buffer and the radiogram viewer's state.
  databases::RadiogramState radiograms;

  // Start-up and shutdown.
  // Folders searched for ZOL.IMG and country.lst after the current directory.
  std::vector<std::filesystem::path> data_dirs;
  // Lines for the user once the terminal has been given back ("COM1 not installed.").
  std::vector<std::string> exit_messages;
  bool time_zone_applied = false;  // the clock carries the time-zone shift
  bool tnc_ready = false;          // the port is open and the TNC set up
  LineWatchState line;
};

}  // namespace zol::terminal
