/*
 * Runs a one-field READ for a file name and picks the answer by how it ended: the typed name, the
 * offered one after Esc or Ctrl-Q, or the picker's path after "?".
 */
#include "platform/forms/file_name_prompt.h"

#include <algorithm>

#include "platform/forms/pick_file.h"

namespace zol::forms {

FileNameAnswer AskFileName(FormKit& kit, platform::FileSystem& files, const FileNameQuestion& q) {
  kit.SetPickWindow({10, 5, 25, 22, Frame::Single, "Files"});
  const FormColours kit_colours = kit.Colours();
  kit.SetColours(PromptColours(q.attr));
  // SayGet counts from the current window, so q.col and q.row mean screen positions once it is
  // full-screen.
  kit.Screen().FullScreenWindow();
  std::string name = q.offered;
  if (name.size() > kFileNameField) name.resize(kFileNameField);
  const int row = std::clamp(q.row, 1, platform::kScreenRows);
  kit.SayGet(q.col, row, q.text, name, static_cast<int>(kFileNameField), TextStore::Trimmed)
      .SetReplaceOnFirstKey();
  const int code = kit.Read({.exit_keys = "?", .repaint_at_end = true});
  kit.SetColours(kit_colours);

  FileNameAnswer answer;
  if (code == kReadEscape || code == kReadQuit) {
    // A cancelled answer still carries the offered name, so callers must test Cancelled.
    if (!q.esc_keeps_offered) answer.Cancelled = true;
    name = q.offered;
    if (name.size() > kFileNameField) name.resize(kFileNameField);
  } else if (code == kReadExitKey && kit.LastKey().Is('?')) {
    name = PickFile(kit, files, "*.*").Path();
    if (name.size() > kFileNameField) name.resize(kFileNameField);
  }
  answer.Name = std::move(name);
  return answer;
}

}  // namespace zol::forms
