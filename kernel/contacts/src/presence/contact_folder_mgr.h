// The contact folders: the folder list downloaded page by page, added, renamed and deleted
// on the server, kept in the user's info storage with the two system folders.
#pragma once

#include <set>

#include "interfaces/account_list.h"
#include "interfaces/contact_folders.h"
#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "presence/component_base.h"

struct IIMInfoAspect;

namespace presence {

class CContactFolderMgr final
    : public CComponentObject<CContactFolderMgr, DispatchStub<IContactFolderMgr>, IIMListUpdateSink> {
 public:
  static constexpr WORD kDefaultFolderLimit = 30;
  static constexpr int kMaxNameBytes = 48;

  CContactFolderMgr();

  HRESULT GetFolder(DWORD folder, IBaseData** record) override;
  HRESULT RefreshFolders(ISinkHelper* sink) override;
  HRESULT GetFolderIds(IBaseArray** folders) override;
  HRESULT RenameFolder(DWORD folder, BSTR name, ISinkHelper* sink) override;
  HRESULT CancelRenameFolder(ISinkHelper* sink) override;
  HRESULT AddFolder(BSTR name, ISinkHelper* sink) override;
  HRESULT CancelAddFolder(ISinkHelper* sink) override;
  HRESULT DeleteFolder(DWORD folder, ISinkHelper* sink) override;
  HRESULT CancelDeleteFolder(ISinkHelper* sink) override;
  HRESULT IsFolderListLoaded(BOOL* loaded) override;

  HRESULT OnListUpdate(LONG kind, IBaseArray* list) override;
  HRESULT OnListUpdateEnd(LONG) override { return 1; }

  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

 private:
  ~CContactFolderMgr() override;

  HRESULT SendList(IBaseData* cookieSource);
  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  void OnListReply(IBaseData* reply);
  void FinishList(LONG code, IBaseData* data);
  void StoreName(DWORD folder, const QString& name);
  bool IsStored(DWORD folder);
  std::set<DWORD> StoredFolders();
  void TellPresentation();
  static void TellChanged(DWORD folder);

  ComPtr<IIMInfoAspect> m_store;
  bool m_loaded = false;
  // Folders named by the pages of the download under way, and its server time stamp.
  std::set<DWORD> m_seen;
  CCallbackSinkList m_listWaiters;
  CCallbackSinkList m_renameWaiters;
  CCallbackSinkList m_addWaiters;
  CCallbackSinkList m_deleteWaiters;
  ComPtr<CSReplyAdapter<CContactFolderMgr>> m_adapter;
};

}  // namespace presence
