/*
 * Writes or removes the registry entries of one COM class. BuildRegistrarMap collects the values
 * that depend on the module, UpdateRegistry adds those of the class, and Expand puts them into the
 * key and value templates of a fixed script. Registering runs through the whole script, while
 * unregistering deletes just the top keys with everything below them.
 */
#include "shared/com_module.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "port/module_path.h"
#include "port/registry.h"

using namespace Qt::StringLiterals;

namespace ComModule {
namespace {

namespace reg = port::registry;

// One entry of the class registration script: key, value name ("" = default), value.
struct ScriptEntry {
  const char16_t* key;
  const char16_t* name;
  const char16_t* value;  // null: the key only
};

constexpr ScriptEntry kScript[] = {
    {u"%PROGID%", u"", u"%FriendlyName%"},
    {u"%PROGID%\\CLSID", u"", u"%CLSID%"},
    {u"%VIPROGID%", u"", u"%FriendlyName%"},
    {u"%VIPROGID%\\CLSID", u"", u"%CLSID%"},
    {u"%VIPROGID%\\CurVer", u"", u"%PROGID%"},
    {u"CLSID\\%CLSID%", u"", u"%FriendlyName%"},
    {u"CLSID\\%CLSID%\\ProgID", u"", u"%PROGID%"},
    {u"CLSID\\%CLSID%\\VersionIndependentProgID", u"", u"%VIPROGID%"},
    {u"CLSID\\%CLSID%\\Programmable", nullptr, nullptr},
    {u"CLSID\\%CLSID%\\%MODULETYPE%", u"", u"%Module%"},
    {u"CLSID\\%CLSID%\\%MODULETYPE%", u"ThreadingModel", u"apartment"},
    {u"CLSID\\%CLSID%\\TypeLib", u"", u"%MODULEGUID%"},
};

// Keys the script removes on unregistration.
constexpr const char16_t* kOwnedKeys[] = {u"%PROGID%", u"%VIPROGID%", u"CLSID\\%CLSID%"};

// Replaces every "%Name%" by its value; false for a name the map lacks.
bool Expand(const RegistrarMap& map, const QString& text, QString& out) {
  // Inserted values are not scanned again, so a percent sign inside a module path is copied as it
  // is. With CLSID mapped to {X}, "CLSID\%CLSID%\ProgID" becomes "CLSID\{X}\ProgID". An opening
  // percent sign without a closing one makes the call fail.
  out.clear();
  qsizetype pos = 0;
  while (pos < text.size()) {
    const qsizetype open = text.indexOf(u'%', pos);
    if (open < 0) break;
    const qsizetype close = text.indexOf(u'%', open + 1);
    if (close < 0) return false;
    const auto it = map.find(text.mid(open + 1, close - open - 1));
    if (it == map.end()) return false;
    out += text.mid(pos, open - pos) + it->second;
    pos = close + 1;
  }
  out += text.mid(pos);
  return true;
}

int anchor;  // an address inside this module

}  // namespace

HRESULT BuildRegistrarMap(RegistrarMap& map, const ModuleIdentity& identity, const void* moduleAddress) {
  // Without an address from the caller, the module that contains this code is the one registered.
  const QString path = port::ModuleFileOf(moduleAddress ? moduleAddress : &anchor);
  if (path.isEmpty()) return E_FAIL;
  const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
  const bool isProgram = path == program;
  // LocalServer32 holds a command line, so the program's path is quoted to survive spaces;
  // InprocServer32 takes a plain path.
  map[u"Module"_s] = isProgram ? u'"' + path + u'"' : path;
  map[u"Module_Raw"_s] = path;
  map[u"MODULEGUID"_s] = identity.typeLibId.ToString();
  map[u"MODULETYPE"_s] = isProgram ? u"LocalServer32"_s : u"InprocServer32"_s;
  // The entry is left out for a null id, and UpdateRegistry takes its absence to mean that no
  // AppID value is to be written.
  if (!identity.appId.IsNull()) map[u"APPID"_s] = identity.appId.ToString();
  return S_OK;
}

HRESULT UpdateRegistry(const ModuleIdentity& identity, REFCLSID clsid, const QString& className, bool registering,
                       const void* moduleAddress, const QString& progId) {
  if (className.isEmpty()) return E_INVALIDARG;
  RegistrarMap map;
  if (const HRESULT hr = BuildRegistrarMap(map, identity, moduleAddress ? moduleAddress : &anchor); FAILED(hr))
    return hr;
  map[u"FriendlyName"_s] = className + u" Object"_s;
  // Class "Foo" without a ProgID gets "Foo.Foo.1", and from that the version-independent
  // "Foo.Foo". A given ProgID that does not end in ".1", such as "Lib.Foo.2", serves unchanged as
  // both.
  const QString versioned = progId.isEmpty() ? className + u'.' + className + u".1"_s : progId;
  map[u"PROGID"_s] = versioned;
  map[u"VIPROGID"_s] = versioned.endsWith(u".1"_s) ? versioned.chopped(2) : versioned;
  map[u"CLSID"_s] = clsid.ToString();

  QString key;
  if (!registering) {
    // Subkeys and values, AppID included, lie below these three keys and go with them. A failed
    // deletion ends the loop, and the keys already deleted stay deleted.
    for (const char16_t* owned : kOwnedKeys) {
      if (!Expand(map, QString::fromUtf16(owned), key)) return E_FAIL;
      if (!reg::DeleteTree(reg::Root::ClassesRoot, key)) return E_ACCESSDENIED;
    }
    return S_OK;
  }
  QString name, value;
  for (const ScriptEntry& entry : kScript) {
    if (!Expand(map, QString::fromUtf16(entry.key), key)) return E_FAIL;
    bool ok = false;
    // Must be tested before expanding: an entry that only creates its key has a null name as well
    // as a null value.
    if (!entry.value) {
      ok = reg::CreateKey(reg::Root::ClassesRoot, key);
    } else {
      if (!Expand(map, QString::fromUtf16(entry.name), name) || !Expand(map, QString::fromUtf16(entry.value), value))
        return E_FAIL;
      ok = reg::SetValue(reg::Root::ClassesRoot, key, name, value);
    }
    if (!ok) return E_ACCESSDENIED;
  }
  if (const auto it = map.find(u"APPID"_s); it != map.end()) {
    if (!Expand(map, u"CLSID\\%CLSID%"_s, key) || !reg::SetValue(reg::Root::ClassesRoot, key, u"AppID"_s, it->second))
      return E_ACCESSDENIED;
  }
  return S_OK;
}

}  // namespace ComModule
