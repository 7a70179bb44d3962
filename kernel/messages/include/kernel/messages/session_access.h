// What the picture queues and the discussion manager ask of the group and discussion session
// managers: a group's or a discussion's session, and dropping a discussion's session. The
// discussion messages' receiver is Kernel's own, in a namespace of its own.
#pragma once

#include "interfaces/sessions.h"
#include "port/com.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseData;

namespace sessionaccess {

struct ZV_INTERFACE IDiscussMsgReceiver : IUnknown {
  static constexpr IID iid = "{6472213C-AA68-4F74-9B17-871B436B4297}"_guid;
  virtual HRESULT OnDiscussMsg(WORD subCommand, IBaseData* push) = 0;
  virtual HRESULT GetOrCreateSession(DWORD discussion, BOOL* created, ISession** session) = 0;
  virtual HRESULT RemoveSession(DWORD discussion) = 0;

 protected:
  ~IDiscussMsgReceiver() = default;
};

// The session of a group (kind 1) or a discussion (kind 2); null when there is none.
ComPtr<ISession> FindSession(const ServiceSource& services, BYTE kind, DWORD number);
// Stops and drops a discussion's session; false when there was none.
bool RemoveDiscussSession(const ServiceSource& services, DWORD discussion);

}  // namespace sessionaccess
