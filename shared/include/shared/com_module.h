// Self-registration of component classes: the replacement names every class's registration
// script uses, and the script itself (ProgID, version-independent ProgID, class entry),
// written into the registry store.
#pragma once

#include <map>

#include <QString>

#include "port/guid.h"
#include "port/hresult.h"

namespace ComModule {

// Replacement name -> value; a script writes "%Name%" for a value.
using RegistrarMap = std::map<QString, QString>;

struct ModuleIdentity {
  GUID typeLibId;          // "MODULEGUID"
  GUID appId = GUID_NULL;  // "APPID", added when not null
};

// Fills "Module" (quoted when the module is the program), "Module_Raw", "MODULEGUID",
// "MODULETYPE" ("LocalServer32" for the program, "InprocServer32" for a library) and the
// module's common names. `moduleAddress` is any address inside the module; null means the
// module this library is compiled into.
[[nodiscard]] HRESULT BuildRegistrarMap(RegistrarMap& map, const ModuleIdentity& identity,
                                        const void* moduleAddress = nullptr);

// Registers (or removes) one class: "FriendlyName" is the class name followed by " Object",
// the ProgID `progId` or else "<name>.<name>.1", the version-independent ProgID the ProgID
// without its ".1".
[[nodiscard]] HRESULT UpdateRegistry(const ModuleIdentity& identity, REFCLSID clsid, const QString& className,
                                     bool registering, const void* moduleAddress = nullptr, const QString& progId = {});

}  // namespace ComModule
