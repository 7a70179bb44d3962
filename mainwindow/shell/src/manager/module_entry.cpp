// Homedeck as a component server: the class objects of every area's component classes and
// their self-registration. The first class-object request starts the module's share of the
// skin (the scroll-bar skin and the frame of pop-up menus); unloading ends the menu frame.
#include "interfaces/homedeck.h"
#include "links/stock_links.h"
#include "lookkit/module_skin.h"
#include "manager/homedeck_classes.h"
#include "shared/tabled_component_server.h"

namespace homedeck {

constinit ComModule::ModuleLock g_moduleLock;

}  // namespace homedeck

namespace {

// One line per area of Homedeck that serves classes.
const ComModule::ClassTableOf kTables[] = {
    homedeck::ShellClasses,
    homedeck::PanelClasses,
};

constexpr ComModule::ModuleIdentity kIdentity{GUID_NULL, homedeck::kHomedeckAppId};

bool g_started = false;

void StartModule() {
  if (g_started) return;
  g_started = true;
  lookkit::StartModuleSkin();
  homedeck::stock::LinkStockParts();
}

// The menu frame ends with the module.
[[gnu::destructor]] void StopModule() {
  if (g_started) lookkit::StopModuleSkin();
}

}  // namespace

ZV_TABLED_COMPONENT_SERVER(kTables, homedeck::g_moduleLock, kIdentity, StartModule)
