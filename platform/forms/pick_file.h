// The file picker: a pick list over the files of a folder that match a
// wildcard ("*.*", "*.TXT", "MSG*.*"; DOS rules, any case), with the
// folders to walk into marked by a trailing "/" and ".." to go up, shown in
// the kit's pick window. Folders come first, then files, each sorted without
// regard to case; names starting with "." are not shown. The process's
// current directory is never changed: the result names the folder relative
// to where the picker started. Main loop's thread only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/forms/form_kit.h"

namespace zol::forms {

struct PickedFile {
  std::string Directory;  // "" for the starting folder, else e.g. "logs/" or "../"
  std::string Name;       // empty when the picker was left with Esc

  // Directory and name together, as a file name to open ("logs/x.log").
  std::string Path() const { return Directory + Name; }
};

// Runs the picker from the current directory, on the folders of `files`.
PickedFile PickFile(FormKit& kit, platform::FileSystem& files, std::string_view mask);
// Runs it from `start` (for tests and for tools that keep files elsewhere).
PickedFile PickFile(FormKit& kit, platform::FileSystem& files, std::string_view mask,
                    const std::filesystem::path& start);

// True when `name` matches the DOS wildcard `mask` (case ignored; "*.*"
// matches every name, a mask ending in ".*" also names without a dot).
bool MatchesMask(std::string_view name, std::string_view mask);

// One line of the picker's list.
struct FolderEntry {
  std::string Name;
  bool IsFolder = false;
  std::string Shown() const { return IsFolder && Name != ".." ? Name + "/" : Name; }
};

// What the picker lists for `folder`: ".." unless it is the root, then the
// folders, then the matching regular files (no devices, pipes or links that
// lead nowhere). An unreadable folder lists only "..".
std::vector<FolderEntry> ListFolder(platform::FileSystem& files,
                                    const std::filesystem::path& folder, std::string_view mask);

}  // namespace zol::forms
