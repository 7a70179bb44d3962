#include "kinds/session_classes.h"

namespace talkpane {

HRESULT CreateChatSession(LONG, IChatSession** out) {
  if (out) *out = nullptr;
  return E_FAIL;
}

}  // namespace talkpane
