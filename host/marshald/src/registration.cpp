/*
 * Writes, removes and reads the registry entries through which clients find the host program.
 * RegisterHostServer links the ProgIDs to the class id and the class id to the program path;
 * RegisteredLocalServer later reads that path back for activation. The two Dll entry points handle
 * only the interface names, separately from the host's entries. Key paths come from shared helpers
 * and constants, so that what is registered is also what is looked up and removed.
 */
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

// Used for writing, deleting and looking up the class, so a change of path here affects all three
// at once.
QString ClassKey(REFCLSID clsid) { return QStringLiteral("CLSID\\") + clsid.ToString(); }
QString AppIdKey() { return QStringLiteral("AppID\\") + APPID_DorSvc.ToString(); }
QString TypeLibKey() { return QStringLiteral("TypeLib\\") + LIBID_DORPlatformLib.ToString(); }

struct InterfaceName {
  const IID* iid;
  const char16_t* name;
};
// Both Dll entry points walk this table; an interface added here is registered and unregistered
// without further changes.
constexpr InterfaceName kInterfaces[] = {{&uuidof<IIMAppManager>(), u"IIMAppManager"},
                                         {&uuidof<IIMStdApp>(), u"IIMStdApp"}};

QString InterfaceKey(const IID& iid) { return QStringLiteral("Interface\\") + iid.ToString(); }

}  // namespace

// Returns true only if every value was written. The &= on bool does not short-circuit, so a failed
// write does not stop the later ones, and nothing already written is rolled back.
bool RegisterHostServer(const QString& programPath) {
  namespace r = port::registry;
  const QString clsid = CLSID_IMAppManager.ToString();
  const QString cls = ClassKey(CLSID_IMAppManager);
  bool ok = true;
  // The AppID and the type library.
  ok &= r::SetValue(Root::ClassesRoot, AppIdKey(), {}, QStringLiteral("dorsvc"));
  // Maps the executable's name to the AppID, the usual COM way to find the AppID from the program
  // file.
  ok &= r::SetValue(Root::ClassesRoot, QStringLiteral("AppID\\dorsvc.exe"), QStringLiteral("AppID"),
                    APPID_DorSvc.ToString());
  ok &= r::SetValue(Root::ClassesRoot, TypeLibKey() + QStringLiteral("\\1.0"), {},
                    QStringLiteral("DORPlatform 1.0 Type Library"));
  // The class and its ProgIDs.
  ok &= r::SetValue(Root::ClassesRoot, kProgId, {}, kDescription);
  ok &= r::SetValue(Root::ClassesRoot, kProgId + QStringLiteral("\\CLSID"), {}, clsid);
  ok &= r::SetValue(Root::ClassesRoot, kVersionIndependentProgId, {}, kDescription);
  ok &= r::SetValue(Root::ClassesRoot, kVersionIndependentProgId + QStringLiteral("\\CLSID"), {}, clsid);
  // CurVer leads from the version-independent name to the versioned one; both also carry the CLSID
  // directly, so either name resolves to the class.
  ok &= r::SetValue(Root::ClassesRoot, kVersionIndependentProgId + QStringLiteral("\\CurVer"), {}, kProgId);
  ok &= r::SetValue(Root::ClassesRoot, cls, {}, kDescription);
  ok &= r::SetValue(Root::ClassesRoot, cls, QStringLiteral("AppID"), APPID_DorSvc.ToString());
  ok &= r::SetValue(Root::ClassesRoot, cls + QStringLiteral("\\ProgID"), {}, kProgId);
  ok &=
      r::SetValue(Root::ClassesRoot, cls + QStringLiteral("\\VersionIndependentProgID"), {}, kVersionIndependentProgId);
  // CoCreateLocalServer passes this value to QProcess as the program and adds -Embedding itself,
  // so it must be a plain path without arguments.
  ok &= r::SetValue(Root::ClassesRoot, cls + QStringLiteral("\\LocalServer32"), {}, programPath);
  ok &= r::SetValue(Root::ClassesRoot, cls + QStringLiteral("\\TypeLib"), {}, LIBID_DORPlatformLib.ToString());
  return ok;
}

// Like registration, it attempts every deletion even after a failure and reports true only if all
// succeeded.
bool UnregisterHostServer() {
  namespace r = port::registry;
  bool ok = true;
  // Removes the whole tree, including the ProgID, LocalServer32 and TypeLib subkeys, so they need
  // no calls of their own. Once it is gone, activation can still reach a running host but cannot
  // start one.
  ok &= r::DeleteTree(Root::ClassesRoot, ClassKey(CLSID_IMAppManager));
  ok &= r::DeleteTree(Root::ClassesRoot, kProgId);
  ok &= r::DeleteTree(Root::ClassesRoot, kVersionIndependentProgId);
  ok &= r::DeleteTree(Root::ClassesRoot, TypeLibKey());
  ok &= r::DeleteTree(Root::ClassesRoot, AppIdKey());
  ok &= r::DeleteTree(Root::ClassesRoot, QStringLiteral("AppID\\dorsvc.exe"));
  return ok;
}

// An absent entry gives an empty string, which CoCreateLocalServer reports as REGDB_E_CLASSNOTREG.
QString RegisteredLocalServer(REFCLSID clsid) {
  return port::registry::Value(Root::ClassesRoot, ClassKey(clsid) + QStringLiteral("\\LocalServer32"), {})
      .value_or(QString());
}

}  // namespace marshald

// The proxy/stub library's own registration: the interfaces it carries.
ZV_EXPORT HRESULT DllRegisterServer() {
  namespace r = port::registry;
  using r::Root;
  // Stops at the first failure with E_FAIL; names written before it stay in the registry.
  for (const auto& entry : marshald::kInterfaces)
    if (!r::SetValue(Root::ClassesRoot, marshald::InterfaceKey(*entry.iid), {}, QString::fromUtf16(entry.name)))
      return E_FAIL;
  return S_OK;
}

ZV_EXPORT HRESULT DllUnregisterServer() {
  namespace r = port::registry;
  using r::Root;
  // Also stops at the first failure, leaving the remaining interfaces registered.
  for (const auto& entry : marshald::kInterfaces)
    if (!r::DeleteTree(Root::ClassesRoot, marshald::InterfaceKey(*entry.iid))) return E_FAIL;
  return S_OK;
}
