// Talkpane as a component server: the class objects of every area's component classes and
// their self-registration. The first class-object request starts the module's share of the
// skin (the scroll-bar skin and the frame of pop-up menus); unloading ends the menu frame.
#include "lookkit/menu_xp.h"
#include "lookkit/scroll_skin.h"
#include "module/talkpane_classes.h"
#include "port/module.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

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
constexpr HRESULT kSelfRegClassError = HResult(0x80040201);  // SELFREG_E_CLASS

bool g_started = false;

void startModule() {
  if (g_started) return;
  g_started = true;
  InitSkin(PathUtil::GetSkinDir() + u"public/scrollbar/sbskin.bmp"_s);
  CoolSB_InitializeApp();
  CMenuWndHook::InstallHook(nullptr);
}

// The menu frame ends with the module.
[[gnu::destructor]] void stopModule() {
  if (g_started) CMenuWndHook::UnInstallHook();
}

}  // namespace

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  startModule();
  return ComModule::GetClassObject(kTables, clsid, riid, object, &talkpane::g_moduleLock);
}

ZV_EXPORT HRESULT DllCanUnloadNow() { return talkpane::g_moduleLock.Count() <= 0 ? S_OK : S_FALSE; }

// A failed registration of a class reports the class registration error.
ZV_EXPORT HRESULT DllRegisterServer() {
  return FAILED(ComModule::RegisterClasses(kTables, kIdentity, true)) ? kSelfRegClassError : S_OK;
}
ZV_EXPORT HRESULT DllUnregisterServer() {
  return FAILED(ComModule::RegisterClasses(kTables, kIdentity, false)) ? kSelfRegClassError : S_OK;
}
