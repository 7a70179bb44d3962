// CGroupRoomMgr: the room list of one group in the user's information store (aspect
// "GroupRoom<number>"), fetched with GetRoomList and changed by the lecture-room code.
// Main thread only.
#pragma once

#include "group/group_waiters.h"
#include "interfaces/group_managers.h"
#include "interfaces/platform_core.h"
#include "kernel/cs_request.h"
#include "kernel/groups/group.h"
#include "services/service_source.h"

struct IIMInfoAspect;

namespace groups {

// The destructor is private, so outside code cannot delete the object directly; it lives by its
// reference count.
class CGroupRoomMgr final
    : public ComObject<CGroupRoomMgr, SingleThreadCount, IGroupRoomMgr, DispatchStub<IIMObject>, IProvideClassInfo> {
 public:
  explicit CGroupRoomMgr(ServiceSource services = kernel::PlatformService);

  // Call this before fetching or using rooms: until then the number is 0 and the store is null,
  // which the room methods report as a failure.
  void Init(DWORD number, IGroup* owner);
  // Sends without registering a waiter; FetchRoomList is the entry for callers that want to hear
  // the result.
  [[nodiscard]] bool SendGetRoomList();
  HRESULT DispatchReply(IBaseData* reply, IBaseData* request);
  HRESULT DispatchTimeOut(IBaseData* request);

  // IIMObject
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override;
  // IProvideClassInfo
  HRESULT GetClassInfo(ITypeInfo** info) override;

  // IGroupRoomMgr
  HRESULT FetchRoomList(IGroupRequestCallback* callback) override;
  HRESULT GetRoomList(IBaseArray** rooms) override;
  HRESULT GetRoom(DWORD room, IBaseData** record) override;
  HRESULT MarkChanged() override;
  HRESULT AddRoom(DWORD room, IBaseData* data) override;
  HRESULT DeleteRoom(DWORD room) override;
  HRESULT ModifyRoom(DWORD room, IBaseData* data) override;

 private:
  ~CGroupRoomMgr() override;

  void OnRoomListReply(IBaseData* reply);
  ComPtr<IBaseData> StoredRecord(DWORD room) const;

  ServiceSource m_services;
  DWORD m_number = 0;
  ComPtr<CSReplyAdapter<CGroupRoomMgr>> m_adapter;
  ComPtr<IGroup> m_owner;
  ComPtr<IIMInfoAspect> m_store;
  // Emptied by the reply, a time-out, OnStop or the destructor, whichever comes first, so a waiter
  // is not told twice for one request.
  WaiterList<IGroupRequestCallback> m_waiters;
};

}  // namespace groups
