// The component classes of messages and sessions.
#include "buddy_session.h"
#include "kernel_classes.h"
#include "msg_storage_impl.h"
#include "temp_session.h"

namespace kernel {

// Pairs each class id with its name and creation function. Entries with a null function have no
// creator in this table; record lists, for one, are made by CMsgAspect::ListOf.
std::span<const ServedClass> MessagesCoreClasses() {
  // Static storage keeps the returned span valid after the call.
  static const ServedClass classes[] = {
      {&CLSID_CMsgStorage, u"CMsgStorage", CreateServed<history::CMsgStorage>},
      {&CLSID_CMsgAspect, u"CMsgAspect", nullptr},
      {&CLSID_CMsgRecordList, u"CMsgRecordList", nullptr},
      {&CLSID_CBuddySessionMgr, u"CBuddySessionMgr", CreateServed<sessions::CBuddySessionMgr>},
      {&CLSID_CBuddySession, u"CBuddySession", CreateServed<sessions::CBuddySession>},
      {&CLSID_CTempSessionMgr, u"CTempSessionMgr", CreateServed<sessions::CTempSessionMgr>},
      {&CLSID_CTempSession, u"CTempSession", nullptr},
  };
  return classes;
}

}  // namespace kernel
