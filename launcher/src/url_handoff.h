// A launcher started while the system runs reaches the running instance's main window: with a
// URL it hands over the join-group request, without one (and without a tray to open the window
// from) it has the window shown. Either way it ends; it never starts the system.
#pragma once

#include <optional>

#include <QString>

#include "marshald/instance_client.h"
#include "port/types.h"

namespace launcher {

inline constexpr UINT UM_ADD_TO_GROUP = 1333;
inline constexpr char16_t kFindMainWindowName[] = u"g_CLSIDAppCenter";

// The group number after "addtogroup=" (found in any letter case, cut at the first ';',
// read as a leading decimal number, 0 without digits); nullopt without the key.
std::optional<LONG> GroupNumberOf(const QString& url);

// True when the argument holds "://": the request (if any) went to the running main window,
// or nowhere when none answered, and the launcher must end.
bool HandOffUrl(const QString& argument);

// The running instance's main window, found by the registered message it answers with its own
// number; nothing when no instance or no main window answers.
std::optional<quint32> FindRunningMainWindow(marshald::InstanceClient& client);

// Asks the running instance to bring its main window back (WM_SYSCOMMAND, SC_RESTORE); false when
// no main window answered.
bool ShowRunningMainWindow();

}  // namespace launcher
