// Homedeck as a component server: the class objects of every area's component classes and
// their self-registration. The first class-object request starts the module's share of the
// skin (the scroll-bar skin and the frame of pop-up menus); unloading ends the menu frame.
#include "interfaces/homedeck.h"
#include "links/stock_links.h"
#include "lookkit/menu_xp.h"
#include "lookkit/scroll_skin.h"
#include "manager/homedeck_classes.h"
#include "port/module.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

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
constexpr HRESULT kSelfRegClassError = HResult(0x80040201);  // SELFREG_E_CLASS

bool g_started = false;

void startModule() {
  if (g_started) return;
  g_started = true;
  InitSkin(PathUtil::GetSkinDir() + u"public/scrollbar/sbskin.bmp"_s);
  CoolSB_InitializeApp();
  CMenuWndHook::InstallHook(nullptr);
  homedeck::stock::LinkStockParts();
}

// The menu frame ends with the module.
[[gnu::destructor]] void stopModule() {
  if (g_started) CMenuWndHook::UnInstallHook();
}

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  startModule();
  return ComModule::GetClassObject(kTables, clsid, riid, object, &homedeck::g_moduleLock);
}

ZV_EXPORT HRESULT DllCanUnloadNow() { return homedeck::g_moduleLock.Count() <= 0 ? S_OK : S_FALSE; }

// A failed registration of a class reports the class registration error.
ZV_EXPORT HRESULT DllRegisterServer() {
  return FAILED(ComModule::RegisterClasses(kTables, kIdentity, true)) ? kSelfRegClassError : S_OK;
}
ZV_EXPORT HRESULT DllUnregisterServer() {
  return FAILED(ComModule::RegisterClasses(kTables, kIdentity, false)) ? kSelfRegClassError : S_OK;
}
