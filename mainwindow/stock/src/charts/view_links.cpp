// The program's links of the stock card's views.
#include "charts/view_links.h"

#include "charts/installed_maker.h"
#include "kernel/web/web_entry.h"
#include "manager/homedeck_service.h"
#include "shared/cs_cmd.h"

namespace stockcharts {

// Affects links that already exist too, because they look the maker up at each call.
void SetDayIndicatorMaker(DayIndicatorMaker maker) {
  homedeck::stock::InstalledMaker<DayIndicatorMaker>::Install(std::move(maker));
}

ViewLinks DefaultViewLinks() {
  ViewLinks links;
  links.services = homedeck::PlatformService;
  links.registerSink = [](REFGUID event, IUnknown* sink) {
    return CsCmd::RegisterExtension(event, nullptr, sink) != FALSE;
  };
  links.unregisterSink = [](REFGUID event, IUnknown* sink) { (void)CsCmd::UnregisterExtension(event, sink); };
  // Holds its own copy of the service source, so the function keeps working after the links have
  // been moved or copied elsewhere.
  links.openEntry = [services = links.services](StockEntry entry, DWORD stockIndex) {
    (void)(entry == StockEntry::Chart105002 ? Util::Web::GotoEntry105002(services, stockIndex)
                                            : Util::Web::GotoEntry105006(services, stockIndex));
  };
  // Asks for the installed maker at the time of the call and does not capture it, so
  // DefaultViewLinks may run before SetDayIndicatorMaker.
  links.indicators = [](DWORD stockIndex, IBaseArray* records) -> std::unique_ptr<DayIndicators> {
    return homedeck::stock::InstalledMaker<DayIndicatorMaker>::Make(stockIndex, records);
  };
  return links;
}

}  // namespace stockcharts
