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
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/file_system.h"

namespace {

constexpr int kCols = 80;
constexpr int kRows = 25;

bool Fail(const std::string& where, const std::string& what) {
  std::cerr << "zol_mkimg: " << where << ": " << what << "\n";
  return false;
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
  const auto lines = ReadLines(path);
  if (!lines) return Fail(path, "cannot be read");
  if (lines->size() != kRows) {
    return Fail(path, "has " + std::to_string(lines->size()) + " lines, not 25");
  }
  chars.assign(kCols * kRows, ' ');
  for (int row = 0; row < kRows; ++row) {
    const std::string where = path + ":" + std::to_string(row + 1);
    const std::optional<std::u32string> decoded = zol::platform::DecodeUtf8((*lines)[row]);
    if (!decoded) return Fail(where, "is not UTF-8");
    const std::u32string& text = *decoded;
    if (text.size() > kCols) {
      return Fail(where, "is " + std::to_string(text.size()) + " characters wide, not 80");
    }
    for (size_t col = 0; col < text.size(); ++col) {
      // A tab would have to be a glyph here, and is surely a mistake.
      const std::optional<uint8_t> b = zol::platform::UnicodeToCp437(text[col]);
      if (!b || text[col] == U'\t') {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(text[col]));
        return Fail(where + ":" + std::to_string(col + 1),
                    std::string(hex) + " has no code-page-437 form");
      }
      chars[row * kCols + col] = *b;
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
