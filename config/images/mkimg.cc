// zol_mkimg: builds ZOL.IMG, the four 80x25 screens that ZOL shows (help
// pages 1-3 and the configuration form), from readable text pages. Run by the
// build; not installed.
//
//   zol_mkimg OUTPUT HELP1 HELP2 HELP3 FORM FORM_ATTRIBUTES
//
// Each page is UTF-8 text of exactly 25 lines of at most 80 characters (short
// lines are padded with blanks); every character must have a code-page-437
// form (box drawing, arrows and the like included). The help pages get the
// attribute 0F, which ZOL replaces by the Help colours. The form's attributes
// come from FORM_ATTRIBUTES: 25 lines of one class character per cell, a line
// "--", then one line per class: the character, its attribute in hex, and a
// comment. The output is written only when every input is sound.
#include <array>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace {

constexpr int kCols = 80;
constexpr int kRows = 25;

// Code page 437: the character each byte shows, as Unicode.
constexpr std::array<char32_t, 256> kCp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

std::map<char32_t, uint8_t> ReverseCp437() {
  std::map<char32_t, uint8_t> m;
  for (int b = 1; b < 256; ++b) m.emplace(kCp437[b], static_cast<uint8_t>(b));
  return m;
}

bool Fail(const std::string& where, const std::string& what) {
  std::cerr << "zol_mkimg: " << where << ": " << what << "\n";
  return false;
}

// Decodes UTF-8; false on a malformed sequence.
bool DecodeUtf8(const std::string& s, std::u32string& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c >> 6) != 2) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    out.push_back(cp);
    i += len;
  }
  return true;
}

std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
  zol::platform::PosixFileSystem files;
  const zol::platform::Result<std::string> text = zol::platform::ReadWholeFile(files, path);
  if (!text.Ok()) return std::nullopt;
  std::vector<std::string> lines;
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The 25 rows of a page as 25 x 80 code-page-437 bytes.
bool ReadPage(const std::string& path, std::vector<uint8_t>& chars) {
  static const std::map<char32_t, uint8_t> reverse = ReverseCp437();
  const auto lines = ReadLines(path);
  if (!lines) return Fail(path, "cannot be read");
  if (lines->size() != kRows) {
    return Fail(path, "has " + std::to_string(lines->size()) + " lines, not 25");
  }
  chars.assign(kCols * kRows, ' ');
  for (int row = 0; row < kRows; ++row) {
    const std::string where = path + ":" + std::to_string(row + 1);
    std::u32string text;
    if (!DecodeUtf8((*lines)[row], text)) return Fail(where, "is not UTF-8");
    if (text.size() > kCols) {
      return Fail(where, "is " + std::to_string(text.size()) + " characters wide, not 80");
    }
    for (size_t col = 0; col < text.size(); ++col) {
      const auto it = reverse.find(text[col]);
      if (it == reverse.end() || text[col] == U'\t') {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(text[col]));
        return Fail(where + ":" + std::to_string(col + 1),
                    std::string(hex) + " has no code-page-437 form");
      }
      chars[row * kCols + col] = it->second;
    }
  }
  return true;
}

// The form's attributes from its class map and legend.
bool ReadAttributes(const std::string& path, std::vector<uint8_t>& attrs) {
  const auto lines = ReadLines(path);
  if (!lines) return Fail(path, "cannot be read");
  if (lines->size() < kRows + 1 || (*lines)[kRows] != "--") {
    return Fail(path, "needs 25 map lines, then \"--\", then the legend");
  }
  std::map<char, uint8_t> legend;
  for (size_t i = kRows + 1; i < lines->size(); ++i) {
    const std::string& l = (*lines)[i];
    if (l.empty()) continue;
    unsigned value = 0;
    if (l.size() < 4 || l[1] != ' ' || std::sscanf(l.c_str() + 2, "%x", &value) != 1 ||
        value > 0xFF) {
      return Fail(path + ":" + std::to_string(i + 1), "is not \"<class> <hex attribute> ...\"");
    }
    legend[l[0]] = static_cast<uint8_t>(value);
  }
  if (!legend.count(' ')) return Fail(path, "legend has no entry for the blank class");
  attrs.assign(kCols * kRows, legend[' ']);
  for (int row = 0; row < kRows; ++row) {
    const std::string& l = (*lines)[row];
    const std::string where = path + ":" + std::to_string(row + 1);
    if (l.size() > kCols) return Fail(where, "is wider than 80");
    for (size_t col = 0; col < l.size(); ++col) {
      const auto it = legend.find(l[col]);
      if (it == legend.end()) {
        return Fail(where + ":" + std::to_string(col + 1),
                    std::string("class '") + l[col] + "' is not in the legend");
      }
      attrs[row * kCols + col] = it->second;
    }
  }
  return true;
}

void AppendRecord(std::string& out, const std::vector<uint8_t>& chars,
                  const std::vector<uint8_t>& attrs) {
  for (int i = 0; i < kCols * kRows; ++i) {
    out.push_back(static_cast<char>(chars[i]));
    out.push_back(static_cast<char>(attrs[i]));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::cerr << "usage: zol_mkimg OUTPUT HELP1 HELP2 HELP3 FORM FORM_ATTRIBUTES\n";
    return 2;
  }
  std::string image;
  const std::vector<uint8_t> help_attrs(kCols * kRows, 0x0F);
  std::vector<uint8_t> chars;
  for (int page = 2; page <= 4; ++page) {
    if (!ReadPage(argv[page], chars)) return 1;
    AppendRecord(image, chars, help_attrs);
  }
  std::vector<uint8_t> form_attrs;
  if (!ReadPage(argv[5], chars) || !ReadAttributes(argv[6], form_attrs)) return 1;
  AppendRecord(image, chars, form_attrs);

  // Whole or not at all: a failed build leaves the ZOL.IMG there was.
  zol::platform::PosixFileSystem files;
  if (const zol::platform::Status s = zol::platform::ReplaceWholeFile(files, argv[1], image);
      !s.Ok()) {
    std::cerr << "zol_mkimg: " << argv[1] << ": cannot be written: " << s.Text() << "\n";
    return 1;
  }
  return 0;
}
