#include "marshald/registration.h"

#include "marshald/app_manager.h"
#include "port/module.h"
#include "port/registry.h"

namespace marshald {

namespace {

using port::registry::Root;

const QString kProgId = QStringLiteral("dorsvc.svcmgr.1");
const QString kVersionIndependentProgId = QStringLiteral("dorsvc.svcmgr");
const QString kDescription = QStringLiteral("svcmgr Class");

QString classKey(REFCLSID clsid) { return QStringLiteral("CLSID\\") + clsid.ToString(); }
QString appIdKey() { return QStringLiteral("AppID\\") + APPID_DorSvc.ToString(); }
QString typeLibKey() { return QStringLiteral("TypeLib\\") + LIBID_DORPlatformLib.ToString(); }

struct InterfaceName {
  const IID* iid;
  const char16_t* name;
};
constexpr InterfaceName kInterfaces[] = {{&uuidof<IIMAppManager>(), u"IIMAppManager"},
                                         {&uuidof<IIMStdApp>(), u"IIMStdApp"}};

QString interfaceKey(const IID& iid) { return QStringLiteral("Interface\\") + iid.ToString(); }

}  // namespace

bool RegisterHostServer(const QString& programPath) {
  namespace r = port::registry;
  const QString clsid = CLSID_IMAppManager.ToString();
  const QString cls = classKey(CLSID_IMAppManager);
  bool ok = true;
  // The AppID and the type library.
  ok &= r::setValue(Root::ClassesRoot, appIdKey(), {}, QStringLiteral("dorsvc"));
  ok &= r::setValue(Root::ClassesRoot, QStringLiteral("AppID\\dorsvc.exe"), QStringLiteral("AppID"),
                    APPID_DorSvc.ToString());
  ok &= r::setValue(Root::ClassesRoot, typeLibKey() + QStringLiteral("\\1.0"), {},
                    QStringLiteral("DORPlatform 1.0 Type Library"));
  // The class and its ProgIDs.
  ok &= r::setValue(Root::ClassesRoot, kProgId, {}, kDescription);
  ok &= r::setValue(Root::ClassesRoot, kProgId + QStringLiteral("\\CLSID"), {}, clsid);
  ok &= r::setValue(Root::ClassesRoot, kVersionIndependentProgId, {}, kDescription);
  ok &= r::setValue(Root::ClassesRoot, kVersionIndependentProgId + QStringLiteral("\\CLSID"), {}, clsid);
  ok &= r::setValue(Root::ClassesRoot, kVersionIndependentProgId + QStringLiteral("\\CurVer"), {}, kProgId);
  ok &= r::setValue(Root::ClassesRoot, cls, {}, kDescription);
  ok &= r::setValue(Root::ClassesRoot, cls, QStringLiteral("AppID"), APPID_DorSvc.ToString());
  ok &= r::setValue(Root::ClassesRoot, cls + QStringLiteral("\\ProgID"), {}, kProgId);
  ok &=
      r::setValue(Root::ClassesRoot, cls + QStringLiteral("\\VersionIndependentProgID"), {}, kVersionIndependentProgId);
  ok &= r::setValue(Root::ClassesRoot, cls + QStringLiteral("\\LocalServer32"), {}, programPath);
  ok &= r::setValue(Root::ClassesRoot, cls + QStringLiteral("\\TypeLib"), {}, LIBID_DORPlatformLib.ToString());
  return ok;
}

bool UnregisterHostServer() {
  namespace r = port::registry;
  bool ok = true;
  ok &= r::deleteTree(Root::ClassesRoot, classKey(CLSID_IMAppManager));
  ok &= r::deleteTree(Root::ClassesRoot, kProgId);
  ok &= r::deleteTree(Root::ClassesRoot, kVersionIndependentProgId);
  ok &= r::deleteTree(Root::ClassesRoot, typeLibKey());
  ok &= r::deleteTree(Root::ClassesRoot, appIdKey());
  ok &= r::deleteTree(Root::ClassesRoot, QStringLiteral("AppID\\dorsvc.exe"));
  return ok;
}

QString RegisteredLocalServer(REFCLSID clsid) {
  return port::registry::value(Root::ClassesRoot, classKey(clsid) + QStringLiteral("\\LocalServer32"), {})
      .value_or(QString());
}

}  // namespace marshald

// The proxy/stub library's own registration: the interfaces it carries.
ZV_EXPORT HRESULT DllRegisterServer() {
  namespace r = port::registry;
  using r::Root;
  for (const auto& entry : marshald::kInterfaces)
    if (!r::setValue(Root::ClassesRoot, marshald::interfaceKey(*entry.iid), {}, QString::fromUtf16(entry.name)))
      return E_FAIL;
  return S_OK;
}

ZV_EXPORT HRESULT DllUnregisterServer() {
  namespace r = port::registry;
  using r::Root;
  for (const auto& entry : marshald::kInterfaces)
    if (!r::deleteTree(Root::ClassesRoot, marshald::interfaceKey(*entry.iid))) return E_FAIL;
  return S_OK;
}
