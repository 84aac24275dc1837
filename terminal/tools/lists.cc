#include "terminal/tools/lists.h"

#include <string>

#include "databases/station_databases.h"
#include "platform/dbase/workspace.h"
#include "platform/forms/browse.h"
#include "platform/forms/pick_list.h"
#include "terminal/core/regions.h"
#include "terminal/session/tool_hooks.h"

namespace zol::terminal {
namespace {

// The route goes to the TNC inside a command line: a control character in a
// file written elsewhere (a CR above all) would end that line early and make
// the rest a command of its own, so each becomes a blank; the width stays.
std::string ConnectPathOf(std::string routing) {
  for (char& c : routing) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = ' ';
  }
  return routing;
}

}  // namespace

void BrowseCallList(Zol& z) {
  dbase::Workspace& ws = z.db;
  if (!ws.Select(databases::kCallListArea)) return;
  SaveTerminalScreen(z);
  z.kit.SetBrowseWindow(kCallListWindow);
  // With no clauses: every field and every menu function.
  const bool shown = forms::Browse(z.kit, ws, "");
  RestoreTerminalScreen(z);
  // Without a table the record buffer holds nothing the operator chose.
  if (shown) z.ts.PacketCall = ConnectPathOf(z.station.calls.ROUTING);
}

int ShowCountryList(Zol& z) {
  z.kit.SetPickWindow(kCountryListWindow);
  return forms::PickList(z.kit, z.countries.Entries, 1);
}

void OpenCallList(Zol& z) { BrowseCallList(z); }

void OpenCountryList(Zol& z) { ShowCountryList(z); }

}  // namespace zol::terminal
