#include "terminal/startup.h"

#include <algorithm>

#include "config/clamp_config.h"
#include "config/colours.h"
#include "config/config_file.h"
#include "config/image_file.h"
#include "config/station_config.h"
#include "databases/country_list.h"
#include "databases/database_screen.h"
#include "databases/radiogram_record.h"
#include "databases/station_databases.h"
#include "platform/clock.h"
#include "platform/dbase/workspace.h"
#include "platform/dos_path.h"
#include "platform/forms/messages.h"
#include "platform/screen.h"
#include "terminal/core/regions.h"
#include "terminal/session/keyboard_dispatch.h"
#include "terminal/session/receive_window.h"
#include "terminal/session/tool_hooks.h"
#include "terminal/session/transmit.h"
#include "terminal/tnc/clock_zone.h"
#include "terminal/tnc/line_watch.h"
#include "terminal/tnc/tnc_interface.h"
#include "terminal/tools/message_buffers.h"

namespace zol::terminal {
namespace {

constexpr int kImageMissingWaitMs = 5000;
constexpr int kConfigNoticeWaitMs = 3000;
constexpr const char* kImageMissingText =
    "File ZOL.IMG must be on default disk & in default directory.";

void ClearInStartColours(Zol& z) {
  // The text colour is the one of the screen's last cell, as the user left it.
  const uint8_t attr = z.screen.AttrAt(platform::CellIndex(80, 25));
  z.screen.TextColor(attr & 0x0F);
  z.screen.TextBackground((attr >> 4) & 0x07);
  z.screen.ClrScr();
}

// Text received while a tool or the start-up ran is dealt with by the pumps;
// a pass is idle when nothing waits on either side.
bool TransmitSideHasWork(const Zol& z) {
  // With the device gone the transmit side holds everything: the main loop
  // sleeps until the next attempt to open it again.
  if (z.ts.Tr == TrState::Receive || z.serial.DeviceGone()) return false;
  // Paused holds the text only in PACKET; elsewhere the pause switches to
  // receive, and AUTO T/R may switch straight back to sending.
  const bool held = z.ts.Paused && z.ts.Mode == OperatingMode::Packet;
  if (!z.typeahead.Empty() && !held) return true;
  return z.ts.Tr == TrState::Transmit && !z.ts.TxKeyed && z.ts.Mode != OperatingMode::Packet;
}

}  // namespace

void WriteBanner(Zol& z) {
  platform::TextScreen& s = z.screen;
  s.GotoXY(1, 1);
  s.WriteLn(kTitleLine);
  s.WriteLn(std::string("A terminal for multimode TNCs on Linux, version ") + kVersion);
  s.WriteLn("ASCII, RTTY, CW, AMTOR and PACKET, with logbook, call list and radiograms.");
  s.WriteLn("Written by the ZOL developers. F1 shows the keys once the terminal is up.");
  s.WriteLn();
}

bool LoadConfig(Zol& z) {
  z.cfg = config::StationConfig{};
  // No ZOL.CFG (or none that can be read) leaves every setting at its
  // default, which the clamping below then keeps.
  config::ReadConfigFile(z.files, z.cfg, config::kConfigFileName).IgnoreError();
  const std::vector<std::string> notes = config::ClampConfig(z.cfg);
  if (!notes.empty()) {
    for (const std::string& n : notes) z.screen.WriteLn("ZOL.CFG: " + n);
    z.console.Delay(kConfigNoticeWaitMs);
  }
  z.ts.CwXmtSpeedText = std::to_string(z.cfg.CwXmtWpm).substr(0, 2);
  if (z.cfg.InitialMsgFile != "NIL") {
    z.message_file = z.cfg.InitialMsgFile;
    LoadMessageFile(z);
  } else {
    z.message_file.clear();
    for (std::string& m : z.messages) m.clear();
  }

  const std::filesystem::path image = config::FindImageFile(z.files, z.data_dirs);
  if (image.empty() || !config::LoadImageFile(z.files, z.images, image).Ok()) {
    z.screen.TextColor(15);
    z.screen.TextBackground(0);
    z.screen.ClrScr();
    z.screen.WriteLn(kImageMissingText);
    z.console.Delay(kImageMissingWaitMs);
    z.exit_messages.push_back(kImageMissingText);
    z.exit_messages.push_back("ZOL.IMG was looked for in these folders:");
    for (const std::filesystem::path& dir : platform::DataFileFolders(z.data_dirs)) {
      z.exit_messages.push_back("  " + dir.string());
    }
    return false;
  }
  config::ApplyColours(z.cfg, z.derived, z.images, z.saves.Terminal);
  return true;
}

void ShowDatabaseNotices(Zol& z) {
  const std::vector<std::string> notices = z.db.TakeNotices();
  if (notices.empty()) return;
  for (const std::string& n : notices) z.screen.WriteLn(n);
  forms::MessageAndWait(z.console, kNoticesGoOn);
}

std::optional<int> StartUp(Zol& z) {
  SaveDosScreen(z);
  ClearInStartColours(z);
  WriteBanner(z);
  z.console.Present();
  if (!LoadConfig(z)) return 0;
  z.ts.SpeedIndex = 0;
  z.ts.ShiftIndex = 0;
  ApplyTimeZone(z);
  z.time_zone_applied = true;

  z.ts.TxKeyed = z.ts.Paused = z.ts.ExitRequested = z.ts.Invert = false;
  z.ts.CaptureOn = z.ts.AutoTR = false;
  z.ts.PacketCall.clear();
  z.ts.LastShownTime = "     ";
  z.typeahead.Reset();
  z.scrollback.Create();

  // Set before the TNC set-up so that a SIGTERM during it still gives the
  // TNC its exit settings.
  z.tnc_ready = true;
  if (!InitTncInterface(z)) {
    z.tnc_ready = false;
    RestoreDosScreen(z);
    RemoveTimeZone(z);
    z.time_zone_applied = false;
    z.exit_messages.push_back("COM" + std::to_string(z.cfg.TransmitPort == 2 ? 2 : 1) +
                              " not installed.");
    const std::string why = z.serial.OpenFailureReason();
    if (!why.empty()) z.exit_messages.push_back(why);
    return 0;
  }
  // The database tools' forms: Esc ends an editing pass, in their colours.
  z.kit.SetEscapeEndsRead(true);
  databases::SetDatabaseColours(z.kit);
  databases::OpenStationDatabases(z.db, z.station, z.cfg.LogPathFile, z.screen);
  databases::OpenRadiogramFile(z.db, z.radiograms, z.cfg.NtsDatabaseFile, z.screen, z.kit);
  ShowDatabaseNotices(z);
  // The station's own country.lst, else the installed one. None leaves the
  // list empty; F9 then shows an empty window.
  static_cast<void>(databases::LoadCountryList(
      z.files, platform::FindDataFile(z.files, databases::kCountryListFile, z.data_dirs),
      z.countries));
  ResetScreen(z);
  return std::nullopt;
}

bool MainLoopPass(Zol& z) {
  WatchLine(z);
  // While transmitting the receive pump does not run: received bytes wait
  // for the echo wait or the return to receive, and are no work of a pass.
  const bool received = z.ts.Tr != TrState::Transmit && z.serial.ReceiveAvailable();
  const bool busy = received || TransmitSideHasWork(z);
  UpdateClock(z);
  switch (z.ts.Tr) {
    case TrState::Transmit:
      TransmitPump(z);
      break;
    case TrState::Receive:
      ReceivePump(z);
      break;
    case TrState::Duplex:
      TransmitPump(z);
      ReceivePump(z);
      break;
  }
  const bool key = z.console.KeyPressed();
  PollKeyboard(z);
  return busy || key;
}

int IdleWaitMs(const Zol& z) {
  const platform::DateTime now = z.clock.Now();
  const int minute = 60000 - (now.second * 1000 + now.hundredths * 10) + 5;
  return std::min(minute, LineWatchWaitMs(z));
}

void MainLoop(Zol& z) {
  while (!z.ts.ExitRequested) {
    if (!MainLoopPass(z) && !z.ts.ExitRequested) z.console.WaitForEvent(IdleWaitMs(z));
  }
}

int ShutDown(Zol& z) {
  z.db.CloseAll();
  if (z.time_zone_applied) {
    RemoveTimeZone(z);
    z.time_zone_applied = false;
  }
  if (z.ts.CaptureOn) CloseCapture(z);
  if (z.tnc_ready) {
    if (z.serial.DeviceGone()) {
      // Nothing to send the exit settings to.
      z.exit_messages.push_back(std::string(z.cfg.TransmitPort == 2 ? "COM2" : "COM1") +
                                " was gone at the end: the TNC did not get ZOL's exit settings.");
    } else {
      RestoreTncInterface(z);
    }
    z.tnc_ready = false;
  }
  z.serial.ClosePort();
  RestoreDosScreen(z);
  return 0;
}

}  // namespace zol::terminal
