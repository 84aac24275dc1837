/*
 * Resolves a DOS name by trying the nearest match first: the name as given with its slashes
 * turned, then a scan of its folder ignoring case, then both again without a final dot. The
 * existence test and the data file search go through this one lookup, so they agree on which file
 * a name means.
 */
#include "platform/dos_path.h"

#include <strings.h>

namespace zol::platform {
namespace fs = std::filesystem;

namespace {

// Finds `leaf` in `dir` ignoring case; empty when absent.
fs::path FindIgnoringCase(FileSystem& files, const fs::path& dir, const std::string& leaf) {
  const Result<std::vector<std::string>> names = files.List(dir);
  if (!names.Ok()) return {};
  for (const std::string& name : *names) {
    // When names differ only in case, the first one listed wins.
    if (strcasecmp(name.c_str(), leaf.c_str()) == 0) return dir / name;
  }
  return {};
}

}  // namespace

fs::path ResolveDosName(FileSystem& files, std::string_view dos_name) {
  std::string name(dos_name);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  fs::path p(name);
  // A folder counts as found here too; DosFileExists is what insists on a regular file.
  if (!name.empty() && files.Kind(p) != FileKind::kMissing) return p;
  std::string leaf = p.filename().string();
  // Only the last part is matched ignoring case: in "logs\x.dbf" the folder must be spelled
  // exactly.
  const fs::path dir = p.parent_path();
  if (leaf.empty()) return p;
  if (fs::path found = FindIgnoringCase(files, dir, leaf); !found.empty()) return found;
  // "." and ".." are folders, not names with an empty extension, so they keep their dots.
  if (leaf.size() > 1 && leaf.back() == '.' && leaf != "..") {
    leaf.pop_back();
    const fs::path undotted = dir / leaf;
    if (files.Kind(undotted) != FileKind::kMissing) return undotted;
    if (fs::path found = FindIgnoringCase(files, dir, leaf); !found.empty()) return found;
    return undotted;
  }
  return p;
}

bool DosFileExists(FileSystem& files, std::string_view dos_name) {
  return files.Exists(ResolveDosName(files, dos_name));
}

fs::path FindDataFile(FileSystem& files, std::string_view dos_name,
                      const std::vector<fs::path>& dirs) {
  if (DosFileExists(files, dos_name)) return ResolveDosName(files, dos_name);
  for (const fs::path& dir : dirs) {
    const fs::path p = ResolveDosName(files, (dir / std::string(dos_name)).string());
    if (files.Exists(p)) return p;
  }
  return {};
}

std::vector<fs::path> DataFileFolders(const std::vector<fs::path>& dirs) {
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  if (ec) here = ".";
  std::vector<fs::path> folders = {here};
  folders.insert(folders.end(), dirs.begin(), dirs.end());
  return folders;
}

}  // namespace zol::platform
