// RecordViewer: what the logbook viewer and the radiogram viewer share, a
// command loop over the records of one work area. Each cycle shows the
// current record, reads keys until one is a command letter (Down arrow is
// N, Up arrow P, F1 H; a letter in either case; every other key is ignored
// without a sound), clears the Add and Edit flags and carries the command
// out, until Q. The moving commands (N, P, T, O), Del, the Go prompt and
// Pack's screen work alike in both; each viewer supplies how it shows a
// record, where its prompts and messages go, and its own commands.
//
// Derived by LogbookViewer (logbook_viewer.h) and by the radiogram viewer
// (radiogram_viewer.cc). Runs inside the terminal's key dispatch, on the
// main loop's thread; the terminal's main loop waits meanwhile.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dbase/workspace.h"
#include "platform/forms/form_kit.h"

namespace zol::databases {

// The "Menu Commands" help window of both viewers (H and F1): the commands
// they share, with the viewer's search line after Go and its own command's
// line before Quit.
void ShowMenuCommandsHelp(forms::FormKit& kit, std::string_view search_line,
                          std::string_view own_line);

class RecordViewer {
 public:
  RecordViewer(const RecordViewer&) = delete;
  RecordViewer& operator=(const RecordViewer&) = delete;
  virtual ~RecordViewer() = default;

 protected:
  // `commands`: the command letters, upper case, Q among them.
  RecordViewer(forms::FormKit& kit, dbase::Workspace& ws, std::string_view commands);

  // Selects the viewer's work area, sets the database colours, makes F1
  // show the editing keys during every editing pass, and hides the cursor.
  void Begin(int area);
  // The command cycle, until Q has been carried out.
  void RunCommands();

  // --- What each viewer supplies.
  // Shows the current record; with the Add or Edit flag set, runs the form.
  virtual void ShowRecord() = 0;
  // Clears the Add and Edit flags (before every command).
  virtual void ClearFlags() = 0;
  // Carries out one command, Q included.
  virtual void Carry(char command) = 0;
  // Tells the operator that the file holds no record for the command.
  virtual void TellNoRecord() = 0;

  // --- The shared commands.
  // N, P, T and O; false for any other letter (nothing done).
  bool Move(char command);
  // True when there is a current record; at the end of a file that holds
  // records, the last one becomes current. OnRecord only looks; NeedRecord
  // also tells the operator (TellNoRecord) when there is none.
  bool OnRecord();
  bool NeedRecord();
  // Del: the current record's deletion mark on or off.
  void ToggleDeleted();
  // The Go prompt: `label` at (col, row) followed by a 6-wide field for
  // `number`, which starts at 1; the kit's range check allows 1 to the record
  // count. Accepted, that record becomes current. The field is not repainted
  // at the end: the caller gives the row back when this returns true. On a
  // file without records it only tells so and returns false.
  bool GoPrompt(int col, int row, std::string_view label, int32_t& number);
  // Pack with its screen: cleared in the SAY colours, "Removing deleted
  // records..." and the kit's progress line. False when it was stopped.
  bool PackWithProgress();

  forms::FormKit& kit_;
  dbase::Workspace& ws_;

 private:
  // Waits for a key that is a command and returns its letter.
  char ReadCommand();

  std::string_view commands_;
};

}  // namespace zol::databases
