#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zol::platform {

namespace {

// The glyph of every byte, as the PC's character generator draws it.
constexpr std::array<char32_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// A plain ASCII character that looks like each byte's glyph, for a terminal
// that can show nothing else: letters without their accents, frames of "+",
// "-", "=" and "|", shades and blocks as "#".
constexpr char kAsciiLookAlikes[257] =
    " oo*****#o#*****"   // 00: blank, faces, suits, bullets, notes, sun
    "><|!PS-|^v><L-^v"   // 10: triangles, arrows, pilcrow, section
    " !\"#$%&'()*+,-./"  // 20
    "0123456789:;<=>?"   // 30
    "@ABCDEFGHIJKLMNO"   // 40
    "PQRSTUVWXYZ[\\]^_"  // 50
    "`abcdefghijklmno"   // 60
    "pqrstuvwxyz{|}~#"   // 70: the house
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUcLYPf"   // 90
    "aiounNao?--//!<>"   // A0
    "###|++++++|+++++"   // B0: shades, lines, corners and tees
    "++++-++++++++=++"   // C0
    "+++++++++++#####"   // D0: blocks
    "aBGnEoutOOOd8oen"   // E0: Greek and mathematics
    "=+><()/~o..vn2# ";  // F0: the last is the no-break space

// The VT100 line-drawing character ("q" a horizontal line, "l" the top-left
// corner...) that stands for each byte's glyph, or 0 where there is none:
// double lines are drawn single, every shade as the checkerboard.
constexpr std::array<char, 256> BuildLineDrawing() {
  std::array<char, 256> t{};
  const std::pair<uint8_t, char> kPairs[] = {
      {0x04, '`'}, {0x18, '-'}, {0x19, '.'}, {0x1A, '+'}, {0x1B, ','}, {0x9C, '}'}, {0xB0, 'a'},
      {0xB1, 'a'}, {0xB2, 'a'}, {0xB3, 'x'}, {0xB4, 'u'}, {0xB5, 'u'}, {0xB6, 'u'}, {0xB7, 'k'},
      {0xB8, 'k'}, {0xB9, 'u'}, {0xBA, 'x'}, {0xBB, 'k'}, {0xBC, 'j'}, {0xBD, 'j'}, {0xBE, 'j'},
      {0xBF, 'k'}, {0xC0, 'm'}, {0xC1, 'v'}, {0xC2, 'w'}, {0xC3, 't'}, {0xC4, 'q'}, {0xC5, 'n'},
      {0xC6, 't'}, {0xC7, 't'}, {0xC8, 'm'}, {0xC9, 'l'}, {0xCA, 'v'}, {0xCB, 'w'}, {0xCC, 't'},
      {0xCD, 'q'}, {0xCE, 'n'}, {0xCF, 'v'}, {0xD0, 'v'}, {0xD1, 'w'}, {0xD2, 'w'}, {0xD3, 'm'},
      {0xD4, 'm'}, {0xD5, 'l'}, {0xD6, 'l'}, {0xD7, 'n'}, {0xD8, 'n'}, {0xD9, 'j'}, {0xDA, 'l'},
      {0xDB, '0'}, {0xE3, '{'}, {0xF1, 'g'}, {0xF2, 'z'}, {0xF3, 'y'}, {0xF8, 'f'}, {0xF9, '~'},
      {0xFA, '~'},
  };
  for (const auto& [b, c] : kPairs) t[b] = c;
  return t;
}
constexpr auto kLineDrawing = BuildLineDrawing();

// Characters typed with another code point than the table's glyph but meaning it.
constexpr std::pair<char32_t, uint8_t> kLookAlikes[] = {
    {0x03B2, 0xE1},  // Greek small beta: the PC's sharp s doubles as beta
    {0x03BC, 0xE6},  // Greek small mu: micro sign
    {0x2126, 0xEA},  // ohm sign: Greek capital omega
    {0x2211, 0xE4},  // n-ary summation: Greek capital sigma
    {0x2205, 0xED},  // empty set: Greek small phi
    {0x03D5, 0xED},  // Greek phi symbol
    {0x2208, 0xEE},  // element of: Greek small epsilon
};

constexpr size_t kReverseSize = 255 + std::size(kLookAlikes);

// Code point to byte, sorted by code point, built at compile time. Byte 0 is
// left out (its glyph is a blank, which types as 20h); of two bytes with one
// glyph the lower wins.
constexpr std::array<std::pair<char32_t, uint8_t>, kReverseSize> BuildReverse() {
  std::array<std::pair<char32_t, uint8_t>, kReverseSize> r{};
  size_t n = 0;
  for (int b = 1; b < 256; ++b) r[n++] = {kGlyphs[b], static_cast<uint8_t>(b)};
  for (const auto& p : kLookAlikes) r[n++] = p;
  std::sort(r.begin(), r.end());
  return r;
}
constexpr auto kReverse = BuildReverse();

}  // namespace

char32_t Cp437ToUnicode(uint8_t b) { return kGlyphs[b]; }

char Cp437ToAscii(uint8_t b) { return kAsciiLookAlikes[b]; }

char Cp437ToLineDrawing(uint8_t b) { return kLineDrawing[b]; }

GlyphTable Utf8Glyphs() {
  GlyphTable t;
  for (int b = 0; b < 256; ++b) AppendUtf8(Cp437ToUnicode(static_cast<uint8_t>(b)), t[b].bytes);
  return t;
}

GlyphTable NarrowGlyphs(const std::function<std::string(char32_t)>& in_locale,
                        std::string_view acsc) {
  GlyphTable t;
  for (int i = 0; i < 256; ++i) {
    const auto b = static_cast<uint8_t>(i);
    const char32_t cp = Cp437ToUnicode(b);
    if (cp >= 0x20 && cp < 0x7F) {
      t[b].bytes = std::string(1, static_cast<char>(cp));
      continue;
    }
    if (cp >= 0xA0) t[b].bytes = in_locale(cp);
    if (!t[b].bytes.empty()) continue;
    const char vt100 = Cp437ToLineDrawing(b);
    for (size_t k = 0; vt100 != 0 && k + 1 < acsc.size(); k += 2) {
      if (acsc[k] == vt100) {
        t[b] = {std::string(1, acsc[k + 1]), true};
        break;
      }
    }
    if (t[b].bytes.empty()) t[b].bytes = std::string(1, Cp437ToAscii(b));
  }
  return t;
}

std::optional<uint8_t> UnicodeToCp437(char32_t cp) {
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), std::pair<char32_t, uint8_t>{cp, 0});
  if (it == kReverse.end() || it->first != cp) return std::nullopt;
  return it->second;
}

uint8_t UpperCaseCp437(uint8_t b) {
  if (b >= 'a' && b <= 'z') return static_cast<uint8_t>(b - 'a' + 'A');
  switch (b) {
    case 0x87:
      return 0x80;  // c cedilla
    case 0x81:
      return 0x9A;  // u umlaut
    case 0x82:
      return 0x90;  // e acute
    case 0x84:
      return 0x8E;  // a umlaut
    case 0x86:
      return 0x8F;  // a ring
    case 0x91:
      return 0x92;  // ae
    case 0x94:
      return 0x99;  // o umlaut
    case 0xA4:
      return 0xA5;  // n tilde
    default:
      return b;
  }
}

std::string UpperCaseCp437(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(UpperCaseCp437(static_cast<uint8_t>(c)));
  return out;
}

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

int Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::optional<char32_t> Utf8SequenceValue(std::string_view sequence) {
  if (sequence.empty()) return std::nullopt;
  const auto lead = static_cast<uint8_t>(sequence[0]);
  const int length = Utf8SequenceLength(lead);
  if (length == 0 || sequence.size() != static_cast<size_t>(length)) return std::nullopt;
  if (length == 1) return char32_t{lead};
  char32_t cp = lead & (0x7F >> length);
  for (size_t k = 1; k < sequence.size(); ++k) {
    const auto c = static_cast<uint8_t>(sequence[k]);
    if (!IsUtf8Continuation(c)) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const int length = Utf8SequenceLength(static_cast<uint8_t>(text[i]));
    if (length == 0 || i + length > text.size()) return std::nullopt;
    const std::optional<char32_t> cp = Utf8SequenceValue(text.substr(i, length));
    if (!cp) return std::nullopt;
    out.push_back(*cp);
    i += static_cast<size_t>(length);
  }
  return out;
}

std::optional<std::string> Utf8ToCp437(std::string_view text, char missing) {
  const std::optional<std::u32string> cps = DecodeUtf8(text);
  if (!cps) return std::nullopt;
  std::string out;
  out.reserve(cps->size());
  for (char32_t cp : *cps) {
    const std::optional<uint8_t> b = UnicodeToCp437(cp);
    out.push_back(b ? static_cast<char>(*b) : missing);
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(Cp437ToUnicode(static_cast<uint8_t>(c)), out);
  return out;
}

}  // namespace zol::platform
