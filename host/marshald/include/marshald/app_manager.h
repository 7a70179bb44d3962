// The way a client reaches the platform host: the host runs as its own process and is called
// over a private local socket.
#pragma once

#include <QString>

#include "interfaces/app_manager.h"
#include "port/visibility.h"

namespace marshald {

// The default caller key shared by the host and its clients; both read the setting
// ZV_HOST_CALLER_KEY (environment) first, so an installation can choose its own.
inline constexpr char16_t kDefaultCallerKey[] = u"7C1E5B3A-2F4D-4E8B-9A6C-0D5E3F1B2A47";
ZV_API QString CallerKey();

// The socket and lock names of the host inside the private runtime folder.
ZV_API QString HostSocketPath();
ZV_API QString HostLockPath();

// Creates the host's class as a local server, as CoCreateInstance with CLSCTX_LOCAL_SERVER
// does: connects to the running host or, when none runs, starts the program registered for
// the class with "-Embedding" and waits for it. REGDB_E_CLASSNOTREG when the class is not
// registered; CO_E_SERVER_EXEC_FAILURE when the host cannot be reached.
[[nodiscard]] ZV_API HRESULT CoCreateLocalServer(REFCLSID clsid, REFIID riid, void** object);

}  // namespace marshald
