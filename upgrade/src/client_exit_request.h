// Asks the running client to close: message 1468 to the window the client named, through
// the client's per-user instance socket.
#pragma once

#include <QtGlobal>

namespace renewkit {

// False when no client answers or the window is not one it published.
bool RequestClientExit(quint32 window);

}  // namespace renewkit
