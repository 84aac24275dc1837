#include "config/config_file.h"

// Placeholder: filled in with the configuration reader and writer.

namespace zol::config {

bool ReadConfigFile(StationConfig&, std::string_view) { return false; }
void ParseConfigText(StationConfig&, std::string_view) {}
std::string FormatConfigText(const StationConfig&) { return {}; }
bool WriteConfigText(const StationConfig&, const std::filesystem::path&) { return false; }
std::vector<std::string> ClampConfig(StationConfig&) { return {}; }
void ApplyColours(const StationConfig&, DerivedConfig&, ImageStore&, platform::ScreenImage&) {}
std::filesystem::path FindImageFile() { return {}; }
bool LoadImageFile(ImageStore&, const std::filesystem::path&) { return false; }

}  // namespace zol::config
