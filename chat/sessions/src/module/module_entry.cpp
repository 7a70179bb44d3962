// Talkpane as a component server: the class objects of every area's component classes and
// their self-registration. The first class-object request starts the module's share of the
// skin (the scroll-bar skin and the frame of pop-up menus); unloading ends the menu frame.
#include "lookkit/module_skin.h"
#include "module/talkpane_classes.h"
#include "shared/tabled_component_server.h"

namespace talkpane {

constinit ComModule::ModuleLock g_moduleLock;

}  // namespace talkpane

namespace {

// One line per area of Talkpane that serves classes.
const ComModule::ClassTableOf kTables[] = {
    talkpane::ManagerClasses,      talkpane::SessionClasses,  talkpane::MessageViewClasses,
    talkpane::FileTransferClasses, talkpane::EmoticonClasses,
};

constexpr ComModule::ModuleIdentity kIdentity{GUID_NULL, talkpane::kTalkpaneAppId};

bool g_started = false;

void StartModule() {
  if (g_started) return;
  g_started = true;
  lookkit::StartModuleSkin();
}

// The menu frame ends with the module.
[[gnu::destructor]] void StopModule() {
  if (g_started) lookkit::StopModuleSkin();
}

}  // namespace

ZV_TABLED_COMPONENT_SERVER(kTables, talkpane::g_moduleLock, kIdentity, StartModule)
