#include "kernel/messages/session_access.h"

#include "interfaces/group_pictures.h"
#include "interfaces/sessions.h"
#include "shared/cs_cmd.h"

namespace sessionaccess {

ComPtr<ISession> FindSession(BYTE kind, DWORD number) {
  ComPtr<ISession> session;
  if (number == 0) return session;
  if (kind == GroupPicOwner::kGroup) {
    ComPtr<IGroupSessionMgr> groups;
    if (CsCmd::GetService(groups.put())) (void)groups->GetSession(number, session.put());
  } else if (kind == GroupPicOwner::kDiscussion) {
    ComPtr<IDiscussSessionMgr> discussions;
    if (CsCmd::GetService(discussions.put())) (void)discussions->GetSession(number, session.put());
  }
  return session;
}

bool RemoveDiscussSession(DWORD discussion) {
  ComPtr<IDiscussSessionMgr> discussions;
  ComPtr<IDiscussMsgReceiver> receiver;
  if (!CsCmd::GetService(discussions.put()) || FAILED(discussions->QueryInterface(receiver.put())) || !receiver)
    return false;
  return SUCCEEDED(receiver->RemoveSession(discussion));
}

}  // namespace sessionaccess
