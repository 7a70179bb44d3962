// One discussion: its members in memory, its record in the discussion manager's aspect, the
// command 19 requests that rename it, change or list its members and leave it, the names and
// statuses of its members, and its events to the user interface.
#pragma once

#include <map>

#include "discuss/callback_objects.h"
#include "interfaces/discuss.h"
#include "interfaces/platform_core.h"
#include "kernel/cs_request.h"
#include "shared/service_source.h"

struct IIMInfoAspect;

namespace discuss {

class CDiscuss final : public ComObject<CDiscuss, SingleThreadCount, IDiscussEx, DispatchStub<IIMObject>> {
 public:
  explicit CDiscuss(ServiceSource services);

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT Refresh(IKeyedSinkBase* callback) override { return RequestInfo(callback); }
  HRESULT Rename(BSTR name, IKeyedSinkBase* callback) override;
  HRESULT ModifyMembers(IBaseArray* members, LONG operation, IKeyedSinkBase* callback) override {
    return RequestModifyMembers(members, operation, callback);
  }
  HRESULT WatchMemberStatus() override;
  HRESULT StopWatchMemberStatus() override;
  HRESULT LoadMemberNames(IKeyedSinkBase* callback) override;
  HRESULT Quit(IKeyedSinkBase* callback) override;
  HRESULT GetData(IBaseData** data) override;
  HRESULT GetMember(DWORD uin, IBaseData** member) override;
  HRESULT GetMemberList(IBaseArray** members) override;
  HRESULT GetCreator(DWORD* creator) override;
  HRESULT GetName(BSTR* name) override;
  HRESULT SetMsgRecvType(DWORD type) override;
  HRESULT GetMsgRecvType(DWORD* type) override;
  HRESULT GetMemberStatus(DWORD uin, WORD* status) override;
  HRESULT GetMemberHeadIndex(DWORD uin, WORD* index) override;
  HRESULT GetMemberName(DWORD uin, BSTR* name) override;
  HRESULT RequestRename(BSTR name, IKeyedSinkBase* callback) override;
  HRESULT RequestInfo(IKeyedSinkBase* callback) override;
  HRESULT RequestModifyMembers(IBaseArray* members, LONG operation, IKeyedSinkBase* callback) override;
  HRESULT RequestQuit(IKeyedSinkBase* callback) override;
  HRESULT SetId(DWORD id) override;
  HRESULT LoadMembers(IBaseData* record) override;
  HRESULT UpdateMember(BOOL add, DWORD uin, BOOL* changed) override;
  HRESULT SetName(BSTR name) override;
  HRESULT SetBasicInfo(IBaseData* info) override;
  HRESULT NeedsInfo(BOOL* needs) override;

  HRESULT OnStart() override { return S_OK; }
  // The manager drops the discussion: every call-back still waiting hears -6.
  HRESULT OnStop() override;

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);

 private:
  ~CDiscuss() override;

  // The record in the manager's aspect (made when missing); null without the aspect.
  ComPtr<IBaseData> Record();
  ComPtr<IIMInfoAspect> Aspect() const;
  void MarkChanged();
  void Raise(LONG event);
  void SaveMembers();
  void RemoveFromManager();
  HRESULT SendRequest(WORD subCommand, IBaseData* request);
  // The request data object of this discussion: "dwGroupId" from the record's "dwDisUin".
  ComPtr<IBaseData> NewRequest();

  void OnRenameReply(IBaseData* reply);
  void OnInfoReply(IBaseData* reply, IBaseData* request);
  void OnMembersReply(IBaseData* reply);
  void OnQuitReply(IBaseData* reply);
  void OnStatusReply(LONG code, DWORD key, IBaseData* data);
  void OnNamesFetched(LONG code);
  void CancelWaiters();

  DWORD m_id = 0;
  std::map<DWORD, ComPtr<IBaseData>> m_members;
  ServiceSource m_services;  // where the manager and the contact services are found
  ComPtr<CSReplyAdapter<CDiscuss>> m_adapter;
  ComPtr<KeyedCallback> m_statusReply;
  ComPtr<KeyedCallback> m_namesSink;
  ComPtr<TimerCallback> m_refreshTimer;
  ComPtr<StatusEventCallback> m_statusEvents;
  WaitingList m_infoWaiters;
  WaitingList m_quitWaiters;
  WaitingList m_nameWaiters;
  bool m_renamePending = false;
  ComPtr<IKeyedSinkBase> m_renameCallback;
  bool m_membersPending = false;
  ComPtr<IKeyedSinkBase> m_membersCallback;
  bool m_watching = false;
};

}  // namespace discuss
