// The logbook's texts (code page 437) in ADIF and back. ADI files and the
// plain ADIF fields hold printable ASCII: code-page-437 letters go out
// transliterated (u-umlaut as u, sharp s as ss). The *_INTL fields of ADX
// carry UTF-8. Coming in, text outside ASCII is read as UTF-8 when it is
// well-formed UTF-8 and as Latin-1 otherwise, and mapped to code page 437
// where it has the character. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace zol::zollog {

// Printable ASCII for a code-page-437 text: accented letters without their
// accents, ligatures spelled out, other signs by a look-alike or "?". ASCII
// control bytes become "?", byte 0 a blank.
std::string AsciiOf(std::string_view cp437);

struct DecodedText {
  std::string cp437;
  // How the text was read, for the user, when it was not plain ASCII:
  // "is not ASCII: read as UTF-8", "... 2 characters outside code page 437
  // stored as ?". Empty for plain ASCII (and for UTF-8 that maps fully when
  // `utf8_expected`).
  std::string note;
  bool lossless = true;  // every character found its code-page-437 byte
};

// An ADIF value as code-page-437 text. `utf8_expected` for *_INTL fields:
// then UTF-8 is no surprise and not mentioned. Control characters become
// blanks.
DecodedText Cp437OfAdif(std::string_view value, bool utf8_expected);

}  // namespace zol::zollog
