#include "platform/forms/form_colours.h"

namespace zol::forms {

FormColours PromptColours(uint8_t attr) {
  const ColourPair normal{attr & 15, (attr >> 4) & 7};
  // Reverse video for the field being edited; a bright foreground keeps its
  // colour as the background's dark form.
  const ColourPair reverse{normal.Background, normal.Foreground & 7};
  return {normal, normal, reverse};
}

}  // namespace zol::forms
