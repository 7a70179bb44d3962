// The list's two call-back objects: contact status changes and the user search of the
// add-contact command. They reach the list until it lets go of them.
#pragma once

#include "interfaces/callback_sinks.h"
#include "interfaces/contact_status.h"
#include "port/com.h"

class CMemberList;

namespace talkpane::members {

class StatusSink;
class FoundUserSink;

class MemberListSinks {
 public:
  explicit MemberListSinks(CMemberList* owner);
  ~MemberListSinks();
  MemberListSinks(const MemberListSinks&) = delete;
  MemberListSinks& operator=(const MemberListSinks&) = delete;

  IContactIMStatusEvt* Status() const;
  IKeyedCallbackSink* FoundUser() const;

  // Status changes only mark the rows for the next sort.
  static HRESULT OnStatus(CMemberList* list);
  // A found user goes to the add-contact flow.
  static HRESULT OnFoundUser(CMemberList* list, LONG code, IBaseData* user);

 private:
  ComPtr<StatusSink> m_status;
  ComPtr<FoundUserSink> m_foundUser;
};

}  // namespace talkpane::members
