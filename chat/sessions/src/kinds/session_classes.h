// Makes the chat session of a session type (0 buddy, 1 group, 2 temporary, 3 discussion).
#pragma once

#include "port/com.h"
#include "port/visibility.h"

struct IChatSession;

namespace talkpane {

// S_OK with a new session holding one reference; E_FAIL for an unknown type.
ZV_TEST_API HRESULT CreateChatSession(LONG type, IChatSession** out);

}  // namespace talkpane
