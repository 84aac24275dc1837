#include "terminal/lists.h"

#include "databases/station_databases.h"
#include "platform/forms/browse.h"
#include "platform/forms/pick_list.h"
#include "terminal/regions.h"
#include "terminal/tool_hooks.h"

namespace zol::terminal {

void BrowseCallList(Zol& z) {
  if (z.db == nullptr) return;
  dbase::Workspace& ws = *z.db;
  if (!ws.Select(databases::kCallListArea)) return;
  SaveTerminalScreen(z);
  z.kit.SetBrowseWindow(kCallListWindow);
  // With no clauses: every field and every menu function.
  const bool shown = forms::Browse(z.kit, ws, "");
  RestoreTerminalScreen(z);
  // Without a table the record buffer holds nothing the operator chose.
  if (shown) z.ts.PacketCall = z.station.calls.ROUTING;
}

int ShowCountryList(Zol& z) {
  z.kit.SetPickWindow(kCountryListWindow);
  return forms::PickList(z.kit, z.countries.Entries, 1);
}

void OpenCallList(Zol& z) { BrowseCallList(z); }

void OpenCountryList(Zol& z) { ShowCountryList(z); }

}  // namespace zol::terminal
