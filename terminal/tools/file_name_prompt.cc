#include "terminal/tools/file_name_prompt.h"

#include <algorithm>

#include "platform/forms/pick_file.h"
#include "terminal/core/regions.h"

namespace zol::terminal {

FileNameAnswer FileNamePrompt(Zol& z, int col, int row, std::string_view text, std::string name) {
  forms::FormKit& kit = z.kit;
  SelectRegionColours(z, ScreenRegion::Prompt);
  kit.SetPickWindow({10, 5, 25, 22, forms::Frame::Single, "Files"});
  const forms::FormColours kit_colours = kit.Colours();
  kit.SetColours(forms::PromptColours(z.derived.Attr(ScreenRegion::Prompt)));
  FullScreenWindow(z);
  if (name.size() > kFileNameField) name.resize(kFileNameField);
  // A row from a hand-edited configuration may lie off the screen; the prompt must show.
  const int shown_row = std::clamp(row, 1, platform::kScreenRows);
  kit.SayGet(col, shown_row, text, name, static_cast<int>(kFileNameField),
             forms::TextStore::Trimmed);
  const int code = kit.Read({.exit_keys = "?", .repaint_at_end = true});
  kit.SetColours(kit_colours);
  SelectRegionColours(z, ScreenRegion::Prompt);

  FileNameAnswer answer;
  if (code == forms::kReadEscape || code == forms::kReadQuit) {
    answer.Cancelled = true;
  } else if (code == forms::kReadExitKey && kit.LastKey().Is('?')) {
    name = forms::PickFile(kit, "*.*").Path();
    if (name.size() > kFileNameField) name.resize(kFileNameField);
  }
  answer.Name = std::move(name);
  return answer;
}

}  // namespace zol::terminal
