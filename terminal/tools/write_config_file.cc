/*
 * The prompt's answer drives everything after it: the name goes on the screen before the write is
 * tried, so the row reads the same when the write fails.
 */
#include "terminal/tools/write_config_file.h"

#include "config/config_file.h"
#include "config/station_config.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/forms/file_name_prompt.h"
#include "platform/forms/form_kit.h"

namespace zol::terminal {

WriteConfigResult WriteConfigFile(forms::FormKit& kit, platform::FileSystem& files,
                                  const config::StationConfig& cfg, int aux_line,
                                  uint8_t prompt_attr) {
  const forms::FileNameAnswer answer =
      forms::AskFileName(kit, files,
                         {.col = 20,
                          .row = aux_line,
                          .text = "Config File (or ?) ",
                          .offered = std::string(config::kConfigFileName),
                          .attr = prompt_attr,
                          .esc_keeps_offered = true});
  const std::string& name = answer.Name;
  auto& screen = kit.Screen();
  screen.GotoXY(5, 24);
  // Wipes columns 5 to 57, so that a short name leaves no tail of longer text; writing moves the
  // cursor, hence the second GotoXY.
  screen.Write(std::string(53, ' '));
  screen.GotoXY(5, 24);
  screen.Write("Writing File " + name);

  // Written stays false for an empty name and for a failed write; the caller tells them apart by
  // Name.
  WriteConfigResult result{name, false};
  if (!name.empty()) {
    result.Written =
        config::WriteConfigText(files, cfg, platform::ResolveDosName(files, name)).Ok();
  }
  return result;
}

}  // namespace zol::terminal
