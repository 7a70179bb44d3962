// The folder each contact is shown in, and moving a contact to another folder.
#pragma once

#include "interfaces/account_list.h"
#include "interfaces/contact_folders.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "presence/component_base.h"
#include "services/service_source.h"

struct IIMInfoAspect;

namespace presence {

// The destructor is private, so code outside the class can neither put this object on the stack
// nor delete it directly.
class CIMContactPresentationMgr final
    : public CComponentObject<CIMContactPresentationMgr, DispatchStub<IIMContactPresentationMgr>, IIMListUpdateSink,
                              IIMContactPresentationCtrl> {
 public:
  explicit CIMContactPresentationMgr(ServiceSource services = kernel::PlatformService);

  HRESULT GetPresentation(DWORD uin, IBaseData** record) override;
  HRESULT GetContactsInFolder(DWORD folder, IBaseArray** uins) override;
  // Unlike the local calls below, this one takes a sink, because the outcome of the move comes
  // later.
  HRESULT MoveContact(DWORD uin, DWORD folder, ISinkHelper* sink) override;

  HRESULT FolderListChanged(IBaseArray* folders) override;
  // The relation manager calls this once the contact has already stopped being a buddy in its own
  // store.
  HRESULT RemoveContact(DWORD uin) override;
  // The relation manager calls this for a new buddy. The choice may name a folder under
  // "cTargetFolderID" or be an empty record.
  HRESULT PlaceContact(DWORD uin, IBaseData* choice) override;

  HRESULT OnListUpdate(LONG kind, IBaseArray* list) override;
  // 1 is a success code but not S_OK, so a caller that compares with S_OK sees a different result.
  HRESULT OnListUpdateEnd(LONG) override { return 1; }

  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

 private:
  ~CIMContactPresentationMgr() override;

  ServiceSource m_services;

  // The contact's record, normalised ("dwFolderID" a dword); null when there is none.
  ComPtr<IBaseData> Record(DWORD uin, bool create);
  void SetFolder(DWORD uin, DWORD folder);
  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  void Finish(LONG code, IBaseData* data);

  ComPtr<IIMInfoAspect> m_store;
  CCallbackSinkList m_moveWaiters;
  ComPtr<CSReplyAdapter<CIMContactPresentationMgr>> m_adapter;
};

}  // namespace presence
