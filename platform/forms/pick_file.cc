/*
 * Lists a folder through the file system passed in, keeps the names that fit a wildcard and lets
 * the operator pick in a loop. Picking a folder changes a path held relative to the start and
 * lists again; picking a file returns that path with the name. The number picked indexes the
 * entries directly, so the shown texts must stay in the same order.
 */
#include "platform/forms/pick_file.h"

#include <algorithm>
#include <system_error>

#include "platform/cp437.h"
#include "platform/forms/pick_list.h"

namespace zol::forms {

namespace fs = std::filesystem;

namespace {

// A "*" first stands for nothing; when a later character fails, it takes one more character of the
// name and the match resumes after it. "a.txt.bak" against "*.TXT" runs out of mask at ".bak", and
// no longer stretch for the star ends in ".TXT", so the answer is false.
bool GlobMatch(std::string_view name, std::string_view mask) {
  // Iterative wildcard match with one back-track point for "*".
  size_t n = 0, m = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || platform::UpperCaseCp437(mask[m]) ==
                                                  platform::UpperCaseCp437(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  const std::string ua = platform::UpperCaseCp437(a), ub = platform::UpperCaseCp437(b);
  // Names equal but for case fall back to exact order, so the sorted list does not depend on the
  // order they came in.
  return ua != ub ? ua < ub : a < b;
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask.empty() || mask == "*.*" || mask == "*") return true;
  if (GlobMatch(name, mask)) return true;
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    // "MSG12" has no dot, so "MSG*.*" fails above and is tried again here as "MSG*".
    return GlobMatch(name, mask.substr(0, mask.size() - 2));
  }
  return false;
}

std::vector<FolderEntry> ListFolder(platform::FileSystem& fs, const fs::path& folder,
                                    std::string_view mask) {
  std::vector<FolderEntry> folders, files;
  const fs::path where = folder.empty() ? fs::path(".") : folder;
  const platform::Result<std::vector<std::string>> names = fs.List(where);
  for (const std::string& name : names.Ok() ? *names : std::vector<std::string>()) {
    // This also drops "." and ".." should the listing hold them; ".." gets its own entry below.
    if (name.empty() || name[0] == '.') continue;
    const platform::FileKind kind = fs.Kind(where / name);
    if (kind == platform::FileKind::kFolder) {
      folders.push_back({name, true});
    } else if (kind == platform::FileKind::kFile && MatchesMask(name, mask)) {
      files.push_back({name, false});
    }
  }
  const auto by_name = [](const FolderEntry& a, const FolderEntry& b) {
    return LessIgnoringCase(a.Name, b.Name);
  };
  std::sort(folders.begin(), folders.end(), by_name);
  std::sort(files.begin(), files.end(), by_name);
  std::vector<FolderEntry> out;
  std::error_code abs_ec;
  // Resolving the path lets a walk such as "../.." be recognised as the root, where nothing
  // follows the root part and ".." is left out.
  const fs::path absolute = fs::weakly_canonical(fs::absolute(where, abs_ec), abs_ec);
  if (absolute.has_relative_path()) out.push_back({"..", true});
  out.insert(out.end(), folders.begin(), folders.end());
  out.insert(out.end(), files.begin(), files.end());
  return out;
}

PickedFile PickFile(FormKit& kit, platform::FileSystem& files, std::string_view mask) {
  return PickFile(kit, files, mask, fs::path());
}

PickedFile PickFile(FormKit& kit, platform::FileSystem& files, std::string_view mask,
                    const fs::path& start) {
  fs::path relative;  // from `start`, as the operator walked
  for (;;) {
    const std::vector<FolderEntry> entries = ListFolder(files, start / relative, mask);
    std::vector<std::string> shown;
    shown.reserve(entries.size());
    for (const FolderEntry& e : entries) shown.push_back(e.Shown());
    const int picked = PickList(kit, shown, 1);
    if (picked == 0) return {};
    const FolderEntry& e = entries[static_cast<size_t>(picked - 1)];
    if (!e.IsFolder) {
      std::string dir = relative.empty() ? std::string() : relative.generic_string();
      if (!dir.empty() && dir.back() != '/') dir += '/';
      return {dir, e.Name};
    }
    // Going up from "logs" normalises to ".", which is cleared to mean the start folder; going up
    // from the start stays "..".
    relative = (relative / e.Name).lexically_normal();
    if (relative == ".") relative.clear();
    // Normalising "a/b/.." leaves "a/", so the trailing slash is stripped to keep one form of the
    // path.
    std::string text = relative.generic_string();
    while (!text.empty() && text.back() == '/') text.pop_back();
    relative = text;
  }
}

}  // namespace zol::forms
