// The three colour pairs of the forms: SAY (labels and other texts), GET
// (input fields not being edited) and the field being edited. The tools set
// them (the station databases' colours are yellow on blue, red on light grey
// and light grey on red); the pick lists and BROWSE draw in them too.
#pragma once

#include <cstdint>

namespace zol::forms {

struct ColourPair {
  int Foreground = 7;  // 0-15
  int Background = 0;  // 0-7

  uint8_t Attr() const { return static_cast<uint8_t>(((Background & 7) << 4) | (Foreground & 15)); }
  bool operator==(const ColourPair&) const = default;
};

struct FormColours {
  ColourPair Say{7, 0};
  ColourPair Get{0, 7};
  ColourPair Edit{15, 0};

  bool operator==(const FormColours&) const = default;
};

// Colours for a one-line prompt drawn in a region's attribute: the label and
// the idle field in that attribute, the field being edited in its reverse.
FormColours PromptColours(uint8_t attr);

}  // namespace zol::forms
