// LogbookViewer: the logbook (work area 1) one record at a time on a framed
// panel in rows 15 to 25, with the one-letter commands of its menu line:
// Next, Prev, Top, bOttom, Go, Find, Edit, Add, Del, Browse, paCk, Index and
// Quit, and F1 for the menu help. Add and Edit run the form over the twelve
// fields; the kit keeps both indexes in step with every change.
//
// The command loop is RecordViewer's, which it shares with the radiogram
// viewer. Started by the terminal's F10 key (terminal/tools/logbook_hook.cc), which saves
// and restores the terminal screen around it; it reads its own keys and runs
// until Q, while the terminal's main loop waits. Main loop's thread only.
#pragma once

#include <string>
#include <string_view>

#include "databases/record_viewer.h"
#include "databases/station_databases.h"
#include "platform/dbase/workspace.h"
#include "platform/forms/form_kit.h"

namespace zol::databases {

// The panel as DrawLogFrame writes it, rows 15 to 25 (code page 437).
std::string LogFrameRow(int row);

class LogbookViewer final : public RecordViewer {
 public:
  LogbookViewer(forms::FormKit& kit, dbase::Workspace& ws, StationDatabases& db);

  // The whole tool: the panel, the command loop until Q.
  void Run();

  // The pieces, in the order Run uses them.
  void DrawLogFrame();
  void ShowLogRecord();
  void FindLogCallsign();
  void ToggleLogIndex();
  void ShowLogMenuHelp();

 private:
  // What the shared command loop asks of the logbook.
  void ShowRecord() override;
  void ClearFlags() override { add_ = edit_ = false; }
  void Carry(char command) override;
  void TellNoRecord() override;

  void BrowseLog();
  void PackLog();
  // The variable parts and the fields of the record in memory, shown only.
  void ShowParts(int32_t number, int32_t count);
  void DefineFields();
  void WriteOrderLabel();
  // Bottom border columns from..to as DrawLogFrame wrote them.
  void RestoreBottomBorder(int from, int to);
  void CoverPromptLine();
  // A message at the Find prompt's place until a key is pressed.
  void Tell(std::string_view text);

  StationDatabases& db_;
  bool add_ = false;
  bool edit_ = false;
};

}  // namespace zol::databases
