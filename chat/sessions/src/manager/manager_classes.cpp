// The component classes of the session manager and the chat settings.
#include "manager/chat_session_mgr.h"
#include "manager/talkpane_mgr.h"
#include "module/talkpane_classes.h"
#include "settings/talkpane_setting.h"

namespace talkpane {

using ComModule::AggregableClass;

std::span<const ServedClass> ManagerClasses() {
  static const ServedClass classes[] = {
      AggregableClass<CTalkpaneMgr, g_moduleLock>(CLSID_CTalkpaneMgr, u"CTalkpaneMgr"),
      AggregableClass<CTalkpaneSetting, g_moduleLock>(CLSID_CTalkpaneSetting, u"CTalkpaneSetting"),
      AggregableClass<CChatSessionMgr, g_moduleLock>(CLSID_CChatSessionMgr, u"CChatSessionMgr"),
  };
  return classes;
}

}  // namespace talkpane
