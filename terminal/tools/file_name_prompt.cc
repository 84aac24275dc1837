/*
 * Asks for a file name through the shared form with the Prompt region's colours, selecting them
 * again afterwards so that they hold for the caller whatever the form left selected; a cancel
 * comes back in the returned answer.
 */
#include "terminal/tools/file_name_prompt.h"

#include "terminal/core/regions.h"

namespace zol::terminal {

FileNameAnswer FileNamePrompt(Zol& z, int col, int row, std::string_view text, std::string name) {
  SelectRegionColours(z, ScreenRegion::Prompt);
  const FileNameAnswer answer = forms::AskFileName(z.kit, z.files,
                                                   {.col = col,
                                                    .row = row,
                                                    .text = text,
                                                    .offered = std::move(name),
                                                    .attr = z.derived.Attr(ScreenRegion::Prompt)});
  SelectRegionColours(z, ScreenRegion::Prompt);
  return answer;
}

}  // namespace zol::terminal
