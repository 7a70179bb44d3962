// Window commands the chat and group windows run alike: the miniblog of the conversation,
// the folder of received files and the file settings page; and what both hand to the session
// of their conversation: window events, the header's mouse events and the message view's link
// notices.
#pragma once

#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseData;

namespace talkpane {

inline constexpr UINT kMiniBlogCommand = 319;
inline constexpr UINT kReceivedFilesCommand = 33295;
inline constexpr UINT kFileSettingsCommand = 33296;

// Runs `command` for the conversation `key`; false when it is none of the shared commands.
ZV_TEST_API bool RunSharedCommand(const ServiceSource& services, UINT command, DWORD key);

// The window event `event` with `data` to the session of `key` and `kind`; E_FAIL without it.
HRESULT SendWindowEvent(const ServiceSource& services, DWORD key, LONG kind, int event, IBaseData* data);
// A header mouse event (a kHeaderMouse* code) to the session.
void SendHeaderMouse(const ServiceSource& services, DWORD key, LONG kind, BYTE code);
// A notice of the message view's links (its type and item id) to the session.
void NotifyViewLink(const ServiceSource& services, DWORD key, LONG kind, WPARAM type, LPARAM id);

}  // namespace talkpane
