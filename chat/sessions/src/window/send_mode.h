// The send key of the chat and group windows: the send button's tip, the send-mode arrow's menu
// and the stored choice between Enter and Ctrl+Enter.
#pragma once

#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CButtonEx;
class CWnd;

namespace talkpane {

inline constexpr UINT kMenuSendByEnter = 10000;
inline constexpr UINT kMenuSendByCtrlEnter = 10001;

// The send button's tip after the stored send mode.
ZV_TEST_API void ShowSendTip(const ServiceSource& services, CButtonEx& send);
// The send-mode menu below the arrow, the stored mode checked; its commands go to `owner`.
ZV_TEST_API void TrackSendModeMenu(const ServiceSource& services, CWnd* owner, CButtonEx& arrow);
// Stores the send mode and updates the send button's tip; nothing when it cannot be stored.
ZV_TEST_API void StoreSendMode(const ServiceSource& services, BOOL byEnter, CButtonEx& send);
// Stores the mode the send-mode menu's `command` chose; false when it is neither item.
bool RunSendModeCommand(const ServiceSource& services, UINT command, CButtonEx& send);

}  // namespace talkpane
