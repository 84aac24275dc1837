// Code page 437, the character set of the PC text screen and of ZOL's files:
// the glyph (a Unicode code point) of every byte, and the bytes that show it
// on a terminal of a given character set (the one table the full-screen
// renderer and ZOLINIT's line console write through); the byte of a typed
// Unicode character for the key decoder; and the upper-casing that sending in
// RTTY, CW and AMTOR and the database keys use.
//
// Pure functions over constant tables; callable from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zol::platform {

// The glyph the PC shows for byte b. Control bytes have glyphs too (1 is a
// smiley, 27 a left arrow, 31 a down triangle, 127 a house); byte 0 shows as
// a blank and 255 as a no-break space.
char32_t Cp437ToUnicode(uint8_t b);

// For a terminal that cannot show every glyph (its locale is not UTF-8): a
// printable ASCII character that looks like byte b's glyph ("+" for a frame's
// corner, "e" for e-acute; byte 0 and 255 a blank).
char Cp437ToAscii(uint8_t b);
// The VT100 line-drawing character that draws byte b's glyph ("q" for a
// horizontal line single or double, "l" for a top-left corner, "a" for a
// shade), or 0 when that set has none; terminfo's acsc says which of them a
// terminal has.
char Cp437ToLineDrawing(uint8_t b);

// How one byte is written to a terminal: its bytes, and whether they are to
// be written in the terminal's line-drawing set.
struct GlyphBytes {
  std::string bytes;
  bool line_drawing = false;
};
using GlyphTable = std::array<GlyphBytes, 256>;

// Every byte as the UTF-8 form of its glyph: a terminal whose locale is UTF-8.
GlyphTable Utf8Glyphs();
// For a terminal whose locale is not UTF-8 (LANG=C, a Latin-1 terminal), so
// that it never gets UTF-8 bytes: each glyph as the bytes `in_locale` gives
// for it (empty when the locale's character set lacks it), else as the
// terminal's line-drawing character where `acsc` (terminfo's pairs of VT100
// character and the terminal's own; empty for none) has one, else as an
// ASCII look-alike.
GlyphTable NarrowGlyphs(const std::function<std::string(char32_t)>& in_locale,
                        std::string_view acsc);

// The byte whose glyph is `cp`, or nothing when code page 437 has no such
// character. Never yields byte 0; a few look-alikes map too (Greek beta to
// the sharp s E1h, the micro sign and Greek mu to E6h, the ohm sign to EAh).
std::optional<uint8_t> UnicodeToCp437(char32_t cp);

// a-z to A-Z, and the accented letters whose capital exists in code page
// 437 (c-cedilla 87h to 80h, u-umlaut 81h to 9Ah, e-acute 82h to 90h,
// a-umlaut 84h to 8Eh, a-ring 86h to 8Fh, ae 91h to 92h, o-umlaut 94h to 99h,
// n-tilde A4h to A5h). Every other byte is returned unchanged.
uint8_t UpperCaseCp437(uint8_t b);
inline char UpperCaseCp437(char c) {
  return static_cast<char>(UpperCaseCp437(static_cast<uint8_t>(c)));
}
std::string UpperCaseCp437(std::string_view text);

// Appends the UTF-8 form of `cp` to `out`.
void AppendUtf8(char32_t cp, std::string& out);

// UTF-8 one sequence at a time, for readers that see the bytes as they come
// (the key decoder) and for DecodeUtf8: the length a lead byte announces (1
// for ASCII, 2-4), or 0 for a byte that cannot start a character (a
// continuation byte, C0h, C1h and F5h-FFh, which only start overlong forms or
// values past 10FFFFh).
int Utf8SequenceLength(uint8_t lead);
inline bool IsUtf8Continuation(uint8_t b) { return (b & 0xC0) == 0x80; }
// The character of one whole sequence: its lead byte and then continuation
// bytes, as many as the lead announces. Nothing when it is not that, or when
// it is an overlong form or a surrogate.
std::optional<char32_t> Utf8SequenceValue(std::string_view sequence);

// The code points of a UTF-8 text; nothing when it is not well-formed UTF-8
// (a stray continuation byte, a cut sequence, an overlong form, a surrogate
// or a value past 10FFFFh).
std::optional<std::u32string> DecodeUtf8(std::string_view text);
// A UTF-8 text in code page 437, `missing` for each character it does not
// have; nothing when the text is not well-formed UTF-8.
std::optional<std::string> Utf8ToCp437(std::string_view text, char missing);

// A code-page-437 text as UTF-8, every byte by its glyph (for diagnostics
// and the end-to-end tests' expectations).
std::string Cp437ToUtf8(std::string_view text);

}  // namespace zol::platform
