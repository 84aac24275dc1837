// The data kit's Pack hooks served by the screen: the Pack question, the
// progress line and the abort question after Esc (messages.h, PackDisplay).
// Whether the question is asked and the progress shown is the data kit's
// setting (Workspace::SetPackQuestion, SetPackProgress).
#pragma once

#include "platform/dbase/workspace.h"
#include "platform/forms/messages.h"

namespace zol::forms {

// Hooks that use `display`, which must outlive the Pack.
inline dbase::PackHooks MakePackHooks(PackDisplay& display) {
  dbase::PackHooks hooks;
  hooks.confirm = [&display](const std::string& question) { return display.Confirm(question); };
  hooks.progress = [&display](int32_t done, int32_t total) { display.Progress(done, total); };
  hooks.abort_requested = [&display] { return display.AbortRequested(); };
  return hooks;
}

}  // namespace zol::forms
