// Creating a component class out of a module file.
#pragma once

#include <QString>

#include "port/com.h"

namespace core {

// Loads the module once per path (it then stays loaded for the life of the process) and
// creates `clsid` through its DllGetClassObject. CO_E_DLLNOTFOUND when the module cannot be
// loaded or has no DllGetClassObject; otherwise the class object's or the creation's result.
[[nodiscard]] HRESULT createFromModule(const QString& moduleFile, REFCLSID clsid, REFIID riid, void** object,
                                       IUnknown* outer);

}  // namespace core
