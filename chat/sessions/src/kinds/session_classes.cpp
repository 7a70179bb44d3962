// The component classes of the chat sessions.
#include "kinds/buddy_chat_session.h"
#include "kinds/discuss_chat_session.h"
#include "kinds/group_chat_session.h"
#include "kinds/temp_chat_session.h"
#include "module/talkpane_classes.h"

namespace talkpane {

// The table is built on the first call and then reused, and its static storage keeps the returned
// span valid after the function ends. Each entry ties a class identifier to its class under
// g_moduleLock; a new session kind needs an entry here.
std::span<const ServedClass> SessionClasses() {
  using ComModule::AggregableClass;
  static const ServedClass classes[] = {
      AggregableClass<CBuddyChatSession, g_moduleLock>(CLSID_CBuddyChatSession, u"CBuddyChatSession"),
      AggregableClass<CTempChatSession, g_moduleLock>(CLSID_CTempChatSession, u"CTempChatSession"),
      AggregableClass<CGroupChatSession, g_moduleLock>(CLSID_CGroupChatSession, u"CGroupChatSession"),
      AggregableClass<CDiscussChatSession, g_moduleLock>(CLSID_CDiscussChatSession, u"CDiscussChatSession"),
  };
  return classes;
}

}  // namespace talkpane
