// What the picture queues and the discussion manager ask of the group and discussion session
// managers: a group's or a discussion's session, and dropping a discussion's session. The
// interfaces are declared up to the operations used, in a namespace of their own, so that
// the session managers' own headers never clash with them.
#pragma once

#include "port/com.h"
#include "port/visibility.h"

struct IBaseData;
struct ISession;

namespace sessionaccess ZV_API {

struct ZV_INTERFACE IGroupSessionMgr : IUnknown {
  static constexpr IID iid = "{1A783AD1-125C-4676-B25A-2A1ACBEDEA9B}"_guid;
  virtual HRESULT GetSession(DWORD group, ISession** session) = 0;
  virtual HRESULT RemoveSession(DWORD group) = 0;

 protected:
  ~IGroupSessionMgr() = default;
};

struct ZV_INTERFACE IDiscussSessionMgr : IUnknown {
  static constexpr IID iid = "{79080D20-202E-43AA-904F-12C848044613}"_guid;
  virtual HRESULT GetSession(DWORD discussion, ISession** session) = 0;

 protected:
  ~IDiscussSessionMgr() = default;
};

struct ZV_INTERFACE IDiscussMsgReceiver : IUnknown {
  static constexpr IID iid = "{6472213C-AA68-4F74-9B17-871B436B4297}"_guid;
  virtual HRESULT OnDiscussMsg(WORD subCommand, IBaseData* push) = 0;
  virtual HRESULT GetOrCreateSession(DWORD discussion, BOOL* created, ISession** session) = 0;
  virtual HRESULT RemoveSession(DWORD discussion) = 0;

 protected:
  ~IDiscussMsgReceiver() = default;
};

// The session of a group (kind 1) or a discussion (kind 2); null when there is none.
ComPtr<ISession> FindSession(BYTE kind, DWORD number);
// Stops and drops a discussion's session; false when there was none.
bool RemoveDiscussSession(DWORD discussion);

}  // namespace ZV_API
