// Window commands the chat and group windows run alike: the miniblog of the conversation,
// the folder of received files and the file settings page.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

namespace talkpane {

inline constexpr UINT kMiniBlogCommand = 319;
inline constexpr UINT kReceivedFilesCommand = 33295;
inline constexpr UINT kFileSettingsCommand = 33296;

// Runs `command` for the conversation `key`; false when it is none of the shared commands.
ZV_TEST_API bool RunSharedCommand(UINT command, DWORD key);

}  // namespace talkpane
