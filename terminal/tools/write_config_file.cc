#include "terminal/tools/write_config_file.h"

#include <algorithm>

#include "config/config_file.h"
#include "platform/dos_path.h"
#include "platform/forms/pick_file.h"

namespace zol::terminal {

namespace {
constexpr size_t kNameField = 24;
}

WriteConfigResult WriteConfigFile(forms::FormKit& kit, const config::StationConfig& cfg,
                                  int aux_line, uint8_t prompt_attr) {
  std::string name(config::kConfigFileName);
  kit.SetPickWindow({10, 5, 25, 22, forms::Frame::Single, "Files"});

  const forms::FormColours kit_colours = kit.Colours();
  kit.SetColours(forms::PromptColours(prompt_attr));
  // A row from a hand-edited file may lie off the screen; the prompt must show.
  const int row = std::clamp(aux_line, 1, platform::kScreenRows);
  auto& screen = kit.Screen();
  screen.FullScreenWindow();
  kit.SayGet(20, row, "Config File (or ?) ", name, static_cast<int>(kNameField),
             forms::TextStore::Trimmed);
  const int code = kit.Read({.exit_keys = "?", .repaint_at_end = true});
  kit.SetColours(kit_colours);

  if (code == forms::kReadExitKey && kit.LastKey().Is('?')) {
    name = forms::PickFile(kit, "*.*").Path();
    if (name.size() > kNameField) name.resize(kNameField);
  }

  screen.GotoXY(5, 24);
  screen.Write(std::string(53, ' '));
  screen.GotoXY(5, 24);
  screen.Write("Writing File " + name);

  WriteConfigResult result{name, false};
  if (!name.empty()) result.Written = config::WriteConfigText(cfg, platform::ResolveDosName(name));
  return result;
}

}  // namespace zol::terminal
