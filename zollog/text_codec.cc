/*
 * Converts text between code page 437 and the encodings ADIF values arrive in. Going out, AsciiOf
 * replaces each byte by its own or a look-alike spelling from kHigh, so one byte can become
 * several characters. Coming in, Cp437OfAdif returns early for plain ASCII; for anything else it
 * decodes the whole value to code points, maps them one at a time and counts the replacements,
 * from which it then builds the note and the lossless flag. Nothing is kept between calls.
 */
#include "zollog/text_codec.h"

#include <array>
#include <optional>

#include "platform/cp437.h"

namespace zol::zollog {
namespace {

// The ASCII spelling of bytes 80h-FFh.
constexpr std::array<std::string_view, 128> kHigh = {
    "C", "u",  "e",  "a",  "a", "a", "a", "c", "e", "e", "e", "i",   "i",   "i", "A",  "A",   // 80
    "E", "ae", "AE", "o",  "o", "o", "u", "u", "y", "O", "U", "c",   "L",   "Y", "Pt", "f",   // 90
    "a", "i",  "o",  "u",  "n", "N", "a", "o", "?", "-", "-", "1/2", "1/4", "!", "<<", ">>",  // A0
    "#", "#",  "#",  "|",  "+", "+", "+", "+", "+", "+", "|", "+",   "+",   "+", "+",  "+",   // B0
    "+", "+",  "+",  "+",  "-", "+", "+", "+", "+", "+", "+", "+",   "+",   "=", "+",  "+",   // C0
    "+", "+",  "+",  "+",  "+", "+", "+", "+", "+", "+", "+", "#",   "#",   "#", "#",  "#",   // D0
    "a", "ss", "G",  "p",  "S", "s", "u", "t", "F", "T", "O", "d",   "?",   "f", "e",  "?",   // E0
    "=", "+-", ">=", "<=", "?", "?", "/", "~", "o", ".", ".", "v",   "n",   "2", "#",  " ",   // F0
};

// Takes unsigned char because plain char may be signed, and bytes from 80h up would then compare
// as negative.
bool IsPrintableAscii(unsigned char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

std::string AsciiOf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsPrintableAscii(c)) {
      out.push_back(ch);
    } else if (c >= 0x80) {
      // Byte 81h picks entry 1, "u", and E1h picks entry 97, "ss", so the output can outgrow the
      // space reserved above.
      out += kHigh[c - 0x80];
    } else {
      out.push_back(c == 0 ? ' ' : '?');
    }
  }
  return out;
}

DecodedText Cp437OfAdif(std::string_view value, bool utf8_expected) {
  DecodedText d;
  bool ascii = true;
  for (char ch : value) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  // Bytes below 80h read the same in UTF-8 and Latin-1, so no decoding is needed and each byte
  // gives exactly one byte.
  if (ascii) {
    d.cp437.reserve(value.size());
    bool controls = false;
    for (char ch : value) {
      const bool ok = IsPrintableAscii(static_cast<unsigned char>(ch));
      controls = controls || !ok;
      d.cp437.push_back(ok ? ch : ' ');
    }
    if (controls) d.note = "holds control characters: stored as blanks";
    return d;
  }
  std::u32string cps;
  const char* how = "UTF-8";
  // Decoding is all or nothing: one malformed sequence sends the whole value to Latin-1, which
  // cannot fail because each byte is its own code point. "J\xFCrgen" takes that path, and FCh
  // becomes U+00FC.
  if (std::optional<std::u32string> u = platform::DecodeUtf8(value)) {
    cps = std::move(*u);
  } else {
    how = "Latin-1";
    for (char ch : value) cps.push_back(static_cast<unsigned char>(ch));
  }
  int missing = 0;
  int controls = 0;
  for (char32_t cp : cps) {
    // The range 80h-9Fh holds further control codes; in the Latin-1 reading, raw bytes of those
    // values end up here too.
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
      ++controls;
      d.cp437.push_back(' ');
    } else if (cp < 0x7F) {
      d.cp437.push_back(static_cast<char>(cp));
    } else if (std::optional<uint8_t> b = platform::UnicodeToCp437(cp)) {
      d.cp437.push_back(static_cast<char>(*b));
    } else {
      ++missing;
      d.cp437.push_back('?');
    }
  }
  // Only characters replaced by ? clear the flag; blanked control characters leave it true and
  // show up in the note alone.
  d.lossless = missing == 0;
  std::string note;
  // The first letter of `how` tells the readings apart: falling back to Latin-1 is reported even
  // where UTF-8 was expected.
  if (!utf8_expected || how[0] == 'L') note = std::string("is not ASCII: read as ") + how;
  if (missing > 0) {
    if (!note.empty()) note += ", ";
    note += std::to_string(missing) + (missing == 1 ? " character" : " characters") +
            " outside code page 437 stored as ?";
  }
  if (controls > 0) {
    if (!note.empty()) note += ", ";
    note += "control characters stored as blanks";
  }
  d.note = std::move(note);
  return d;
}

}  // namespace zol::zollog
