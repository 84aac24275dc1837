#include "config/image_file.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

#include "platform/dos_path.h"

namespace zol::config {
namespace fs = std::filesystem;

std::vector<fs::path> ImageSearchDirs() {
  std::vector<fs::path> dirs;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) {
    dirs.push_back((exe.parent_path() / ".." / "share" / "zol").lexically_normal());
  }
#ifdef ZOL_INSTALLED_DATA_DIR
  const fs::path installed(ZOL_INSTALLED_DATA_DIR);
  if (std::find(dirs.begin(), dirs.end(), installed.lexically_normal()) == dirs.end()) {
    dirs.push_back(installed);
  }
#endif
  return dirs;
}

fs::path FindImageFile(const std::vector<fs::path>& dirs) {
  return platform::FindDataFile(kImageFileName, dirs);
}

void LoadImageBytes(ImageStore& images, std::string_view bytes) {
  std::array<platform::ScreenImage*, kImageRecordCount> records = {
      &images.HelpPage[0], &images.HelpPage[1], &images.HelpPage[2], &images.ConfigForm};
  for (int i = 0; i < kImageRecordCount; ++i) {
    platform::ScreenImage& rec = *records[i];
    const size_t at = static_cast<size_t>(i) * kImageRecordSize;
    if (bytes.size() >= at + kImageRecordSize) {
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kImageRecordSize, rec.begin());
    } else {
      rec.fill(0);
    }
  }
}

bool LoadImageFile(ImageStore& images, const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes(kImageRecordCount * kImageRecordSize, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return false;
  bytes.resize(static_cast<size_t>(in.gcount()));
  LoadImageBytes(images, bytes);
  return true;
}

}  // namespace zol::config
