// The host's entries in the registry store: its class, ProgIDs, AppID and type library
// (written by "-RegServer", removed by "-UnregServer"), and the interface entries of this
// proxy/stub library.
#pragma once

#include <QString>

#include "port/guid.h"
#include "port/visibility.h"

namespace marshald {

// Writes the class {359DF5E3-...} with its ProgIDs and LocalServer32 = programPath, the
// AppID and the type library. True when every entry was written.
[[nodiscard]] ZV_API bool RegisterHostServer(const QString& programPath);
// Removes what RegisterHostServer wrote; true also when nothing was there.
ZV_API bool UnregisterHostServer();
// The LocalServer32 program of a class; empty when the class is not registered.
ZV_TEST_API QString RegisteredLocalServer(REFCLSID clsid);

}  // namespace marshald
