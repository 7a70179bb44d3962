/*
 * Finds group and discussion sessions, and removes discussion ones, through the session manager
 * services, treating an absent service as no result.
 */
#include "kernel/messages/session_access.h"

#include "interfaces/group_pictures.h"
#include "interfaces/sessions.h"

namespace sessionaccess {

ComPtr<ISession> FindSession(const ServiceSource& services, BYTE kind, DWORD number) {
  ComPtr<ISession> session;
  // Number 0 returns null before any service is looked up; an unknown kind also ends in null.
  if (number == 0) return session;
  if (kind == GroupPicOwner::kGroup) {
    if (const auto groups = FindService<IGroupSessionMgr>(services)) (void)groups->GetSession(number, session.Put());
  } else if (kind == GroupPicOwner::kDiscussion) {
    if (const auto discussions = FindService<IDiscussSessionMgr>(services))
      (void)discussions->GetSession(number, session.Put());
  }
  return session;
}

bool RemoveDiscussSession(const ServiceSource& services, DWORD discussion) {
  const auto discussions = FindService<IDiscussSessionMgr>(services);
  ComPtr<IDiscussMsgReceiver> receiver;
  // RemoveSession belongs to another interface of the discussion manager, so that interface must
  // be obtained first.
  if (!discussions || FAILED(discussions->QueryInterface(receiver.Put())) || !receiver) return false;
  return SUCCEEDED(receiver->RemoveSession(discussion));
}

}  // namespace sessionaccess
