#include "platform/dos_path.h"

#include <strings.h>

#include <system_error>

namespace zol::platform {
namespace fs = std::filesystem;

namespace {

// Finds `leaf` in `dir` ignoring case; empty when absent.
fs::path FindIgnoringCase(const fs::path& dir, const std::string& leaf) {
  std::error_code ec;
  const fs::path where = dir.empty() ? fs::path(".") : dir;
  for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (strcasecmp(name.c_str(), leaf.c_str()) == 0) return dir / name;
  }
  return {};
}

}  // namespace

fs::path ResolveDosName(std::string_view dos_name) {
  std::string name(dos_name);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  fs::path p(name);
  std::error_code ec;
  if (!name.empty() && fs::exists(p, ec)) return p;
  std::string leaf = p.filename().string();
  const fs::path dir = p.parent_path();
  if (leaf.empty()) return p;
  if (fs::path found = FindIgnoringCase(dir, leaf); !found.empty()) return found;
  if (leaf.size() > 1 && leaf.back() == '.' && leaf != "..") {
    leaf.pop_back();
    const fs::path undotted = dir / leaf;
    if (fs::exists(undotted, ec)) return undotted;
    if (fs::path found = FindIgnoringCase(dir, leaf); !found.empty()) return found;
    return undotted;
  }
  return p;
}

bool DosFileExists(std::string_view dos_name) {
  std::error_code ec;
  return fs::is_regular_file(ResolveDosName(dos_name), ec);
}

fs::path FindDataFile(std::string_view dos_name, const std::vector<fs::path>& dirs) {
  if (DosFileExists(dos_name)) return ResolveDosName(dos_name);
  std::error_code ec;
  for (const fs::path& dir : dirs) {
    const fs::path p = ResolveDosName((dir / std::string(dos_name)).string());
    if (fs::is_regular_file(p, ec)) return p;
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
