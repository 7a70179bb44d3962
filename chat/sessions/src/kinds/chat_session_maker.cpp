/*
 * Turns a session type into a new session object of the matching class, created under the module's
 * lock and returned as IChatSession.
 */
#include "kinds/buddy_chat_session.h"
#include "kinds/discuss_chat_session.h"
#include "kinds/group_chat_session.h"
#include "kinds/session_classes.h"
#include "kinds/temp_chat_session.h"
#include "module/talkpane_classes.h"

namespace talkpane {

HRESULT CreateChatSession(LONG type, IChatSession** out) {
  // The out pointer is cleared before the type is looked at, so an unknown type gives E_FAIL
  // together with a null pointer.
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  void** object = reinterpret_cast<void**>(out);
  switch (type) {
    case kChatSessionBuddy:
      return ComModule::CreateLocked<CBuddyChatSession, g_moduleLock>(uuidof<IChatSession>(), object);
    case kChatSessionGroup:
      return ComModule::CreateLocked<CGroupChatSession, g_moduleLock>(uuidof<IChatSession>(), object);
    case kChatSessionTemp:
      return ComModule::CreateLocked<CTempChatSession, g_moduleLock>(uuidof<IChatSession>(), object);
    case kChatSessionDiscussion:
      return ComModule::CreateLocked<CDiscussChatSession, g_moduleLock>(uuidof<IChatSession>(), object);
    default:
      return E_FAIL;
  }
}

}  // namespace talkpane
