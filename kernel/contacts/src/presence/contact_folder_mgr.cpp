/*
 * Keeps the user's contact folders in a local info store in step with the server. Add, rename and
 * delete go out as kFolderCommand requests, and the store follows only when OnReply sees the
 * server accept them; the callers' sinks wait in one list per kind of operation until a reply or a
 * timeout completes them. The list download is a chain of pages running through SendList and
 * OnListReply and ending in FinishList, which has the presentation manager place contacts again.
 * OnStart has to run first, because m_store is empty until then.
 */
#include "presence/contact_folder_mgr.h"

#include "common/vec_sink.h"
#include "interfaces/info_storage.h"
#include "interfaces/storage_registry.h"
#include "kernel/extension_provider.h"
#include "port/codepage.h"
#include "presence/folder_codecs.h"
#include "presence/presence_util.h"
#include "shared/buffer.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace presence {
namespace {

constexpr const char16_t* kName = u"strFolderName";
constexpr DWORD kRenameDefaultLimit = 30;

// Wraps the server's message text under the key the waiting sinks get with a ServerError.
ComPtr<IBaseData> OperationError(IBaseData* reply) {
  ComPtr<IBaseData> result = NewData();
  if (result) result->SetStr(u"strOperationError", BaseData::Wide(ReadStr(reply, u"strRetMsg")));
  return result;
}

// The default is set again after a failed read, so the result does not depend on what that read
// left in limit.
WORD FolderLimit() {
  WORD limit = CContactFolderMgr::kDefaultFolderLimit;
  if (!DOR::Config::GetWord(u"SCOPE_CONTACTFOLDER_MAXNUM"_s, limit)) limit = CContactFolderMgr::kDefaultFolderLimit;
  return limit;
}

// The limit counts code page 936 bytes, not characters: 24 Chinese characters at two bytes each
// fill the 48 bytes, as do 48 ASCII letters.
bool NameFits(const QString& name) { return port::ToCp936(name).size() <= CContactFolderMgr::kMaxNameBytes; }

}  // namespace

CContactFolderMgr::CContactFolderMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(
          CSReplyAdapter<CContactFolderMgr>::Make(this, &CContactFolderMgr::OnReply, &CContactFolderMgr::OnTimeOut)) {}

CContactFolderMgr::~CContactFolderMgr() { m_adapter->Detach(); }

void CContactFolderMgr::TellChanged(DWORD folder) {
  for (IIMContactFolderEvent* sink : CVecSink<IIMContactFolderEvent>()) (void)sink->OnFolderChanged(folder);
}

// Returns a sorted copy, so callers may remove records while walking it. A missing store and a
// failed read both give an empty set, which callers cannot tell from having no folders.
std::set<DWORD> CContactFolderMgr::StoredFolders() {
  ComPtr<IBaseArray> ids;
  if (!m_store || FAILED(m_store->GetIdList(ids.Put()))) return {};
  const std::vector<DWORD> folders = DwordsOf(ids.get());
  return {folders.begin(), folders.end()};
}

bool CContactFolderMgr::IsStored(DWORD folder) {
  ComPtr<IBaseData> record;
  return m_store && SUCCEEDED(m_store->GetData(folder, record.Put())) && record;
}

// Creates the record if needed, so callers that must not bring a folder back check IsStored first.
// The event goes out even when the name is the same as before.
void CContactFolderMgr::StoreName(DWORD folder, const QString& name) {
  if (!m_store) return;
  ComPtr<IBaseData> record;
  if (FAILED(m_store->GetOrCreateData(folder, record.Put())) || !record) return;
  record->SetStr(kName, BaseData::Wide(name));
  (void)m_store->SetModified();
  TellChanged(folder);
}

// Passes on the whole set of stored folders; the presentation manager moves contacts of any folder
// not in it to the default one. The store must therefore be up to date before this is called.
void CContactFolderMgr::TellPresentation() {
  const ComPtr<IIMContactPresentationMgr> presentation = FindService<IIMContactPresentationMgr>(m_services);
  const ComPtr<IIMContactPresentationCtrl> control =
      presentation ? presentation.As<IIMContactPresentationCtrl>() : ComPtr<IIMContactPresentationCtrl>();
  const std::set<DWORD> stored = StoredFolders();
  if (control) (void)control->FolderListChanged(DwordArray({stored.begin(), stored.end()}).get());
}

// --- IContactFolderMgr ----------------------------------------------------------------------

HRESULT CContactFolderMgr::GetFolder(DWORD folder, IBaseData** record) {
  if (!record) return E_INVALIDARG;
  ComPtr<IBaseData> found;
  if (!m_store || FAILED(m_store->GetData(folder, found.Put())) || !found) return E_FAIL;
  *record = found.Detach();
  return S_OK;
}

// Asks for one page of the list. A null cookieSource starts from the first page with an empty
// cookie; otherwise it is the previous reply, whose cookie tells the server where to go on.
HRESULT CContactFolderMgr::SendList(IBaseData* cookieSource) {
  ComPtr<IBaseData> request;
  if (!CSRequest::Create(kFolderCommand, 4, 0, request.Put())) return E_FAIL;
  request->SetDword(u"dwLocal_timestamp", 0);
  request->SetWord(u"wNumber", 0);
  CBuffer cookie;
  if (cookieSource) (void)BaseData::GetMem(cookieSource, u"strCookie", cookie);
  request->SetMem(u"strCookie", cookie.IsEmpty() ? nullptr : cookie.GetBuffer());
  const HRESULT hr = SendData<CFolderCodec>(request.get(), m_adapter.get(), WORD(4));
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CContactFolderMgr::RefreshFolders(ISinkHelper* sink) {
  // A sink that can join a running download needs no request of its own; a second chain of pages
  // would mix its folders into the same m_seen.
  if (m_listWaiters.Join(sink)) return S_OK;
  if (FAILED(SendList(nullptr))) {
    Log(u"CFLog", u"更新分组发包失败"_s);
    return S_OK;
  }
  m_seen.clear();
  m_listWaiters.Add(sink);
  return S_OK;
}

HRESULT CContactFolderMgr::GetFolderIds(IBaseArray** folders) {
  if (!folders) return E_INVALIDARG;
  const std::set<DWORD> stored = StoredFolders();
  ComPtr<IBaseArray> array = DwordArray({stored.begin(), stored.end()});
  if (!array) return E_FAIL;
  *folders = array.Detach();
  return S_OK;
}

// Only checks and sends: the stored name stays as it is until OnReply gets the server's consent.
// An unchanged name is refused like one that is too long.
HRESULT CContactFolderMgr::RenameFolder(DWORD folder, BSTR name, ISinkHelper* sink) {
  if (m_renameWaiters.IsBusy()) return E_PENDING;
  ComPtr<IBaseData> record;
  if (FAILED(GetFolder(folder, record.Put()))) return E_INVALIDARG;
  const QString text = ToQString(name);
  if (!NameFits(text) || ReadStr(record.get(), kName) == text) return E_INVALIDARG;
  // Applies to the default folder alone: with 30 stored folders it can still be renamed, with 31
  // it cannot.
  if (folder == ContactFolder::kDefault && StoredFolders().size() > kRenameDefaultLimit) return E_BD_NOTFOUND;
  ComPtr<IBaseData> request;
  if (!CSRequest::Create(kFolderCommand, 2, 0, request.Put())) return E_FAIL;
  request->SetDword(u"dwFolderSvrIndex", folder);
  request->SetStr(kName, BaseData::Wide(text));
  return m_renameWaiters.AddWhenSent(SendData<CFolderCodec>(request.get(), m_adapter.get(), WORD(2)), sink);
}

HRESULT CContactFolderMgr::CancelRenameFolder(ISinkHelper* sink) { return m_renameWaiters.Withdraw(sink); }

// The request carries just the name, since the server picks the new folder's number and returns it
// in the reply.
HRESULT CContactFolderMgr::AddFolder(BSTR name, ISinkHelper* sink) {
  if (m_addWaiters.IsBusy()) return E_PENDING;
  const QString text = ToQString(name);
  if (!NameFits(text)) return E_INVALIDARG;
  const WORD limit = FolderLimit();
  // The count takes in the system folders OnStart stores. With a limit of 30, the 30th stored
  // folder is the last, and the next add is refused before anything is sent.
  if (StoredFolders().size() >= limit) {
    Assert(u"分组数超过：%1了！"_s.arg(limit));
    return E_BD_NOTFOUND;
  }
  ComPtr<IBaseData> request;
  if (!CSRequest::Create(kFolderCommand, 0, 0, request.Put())) return E_FAIL;
  request->SetStr(kName, BaseData::Wide(text));
  return m_addWaiters.AddWhenSent(SendData<CFolderCodec>(request.get(), m_adapter.get(), WORD(0)), sink);
}

HRESULT CContactFolderMgr::CancelAddFolder(ISinkHelper* sink) { return m_addWaiters.Withdraw(sink); }

HRESULT CContactFolderMgr::DeleteFolder(DWORD folder, ISinkHelper* sink) {
  if (m_deleteWaiters.IsBusy()) return E_PENDING;
  // The default folder must stay, because contacts of a deleted folder are moved there.
  if (folder == ContactFolder::kDefault || !IsStored(folder)) return E_INVALIDARG;
  ComPtr<IBaseData> request;
  if (!CSRequest::Create(kFolderCommand, 1, 0, request.Put())) return E_FAIL;
  request->SetDword(u"dwFolderSvrIndex", folder);
  return m_deleteWaiters.AddWhenSent(SendData<CFolderCodec>(request.get(), m_adapter.get(), WORD(1)), sink);
}

HRESULT CContactFolderMgr::CancelDeleteFolder(ISinkHelper* sink) { return m_deleteWaiters.Withdraw(sink); }

HRESULT CContactFolderMgr::IsFolderListLoaded(BOOL* loaded) {
  if (!loaded) return E_INVALIDARG;
  *loaded = m_loaded ? 1 : 0;
  return S_OK;
}

// The buddy list can arrive before the folder list. Folders it names that are not stored yet get a
// placeholder name, which the download later overwrites, or prunes if the server does not list the
// folder. Once the folder list is loaded it alone decides which folders exist, so nothing is added
// here.
HRESULT CContactFolderMgr::OnListUpdate(LONG kind, IBaseArray* list) {
  if (m_loaded) return 1;
  if (kind != AccountListKind::kBuddies) return 1;
  if (!list) return E_INVALIDARG;
  const UINT count = CountOf(list);
  for (UINT i = 0; i < count; ++i) {
    const DWORD folder = ReadDword(ArrayItem(list, i).get(), u"dwFolderID", ContactFolder::kDefault);
    if (!IsStored(folder)) StoreName(folder, DOR::LoadStringW(u"ContactFolderUnknown"_s));
  }
  return S_OK;
}

// --- replies --------------------------------------------------------------------------------

HRESULT CContactFolderMgr::OnReply(IBaseData* reply, IBaseData* request) {
  if (ReadWord(request, u"wCsCmdNo:") != kFolderCommand) {
    Assert(u"unhandled case!!!"_s);
    return E_FAIL;
  }
  // The operation is read from the request, as there may be no reply. The fallback 0xFFFF keeps a
  // request without a sub-command from passing as 0, which is an add.
  const WORD subCommand = ReadWord(request, u"wSubCmdNo:", 0xFFFF);
  if (subCommand == 4) {
    OnListReply(reply);
    return S_OK;
  }
  CCallbackSinkList* waiters = subCommand == 0   ? &m_addWaiters
                               : subCommand == 1 ? &m_deleteWaiters
                               : subCommand == 2 ? &m_renameWaiters
                                                 : nullptr;
  if (!waiters) {
    Assert(u"unhandled case!!!"_s);
    return E_FAIL;
  }
  if (!reply) {
    waiters->Complete(CallbackResult::Failed, nullptr);
    return S_OK;
  }
  // A reply without a return code reads as 0xFFFFFFFF and so counts as a server error, not as
  // success.
  if (ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) != 0) {
    waiters->Complete(CallbackResult::ServerError, OperationError(reply).get());
    return S_OK;
  }
  switch (subCommand) {
    case 0: {
      const DWORD folder = ReadDword(reply, u"dwFolderSvrIndex", ContactFolder::kDefault);
      // The default folder's number doubles as the fallback for a missing one; neither can be a
      // newly added folder, so the add is reported as failed.
      if (folder == ContactFolder::kDefault) {
        waiters->Complete(CallbackResult::Failed, nullptr);
        break;
      }
      // The number comes from the reply but the name from the request.
      StoreName(folder, ReadStr(request, kName));
      waiters->Complete(CallbackResult::Success, nullptr);
      break;
    }
    case 1: {
      const DWORD folder = ReadDword(request, u"dwFolderSvrIndex", ContactFolder::kNone);
      if (m_store) {
        (void)m_store->RemoveData(folder);
        (void)m_store->SetModified();
      }
      // The record is already gone here, so the list passed on lacks this folder and its contacts
      // move to the default one before the folder event and the caller's sink are served.
      TellPresentation();
      TellChanged(folder);
      waiters->Complete(CallbackResult::Success, nullptr);
      break;
    }
    default: {
      const DWORD folder = ReadDword(request, u"dwFolderSvrIndex", ContactFolder::kNone);
      // The folder may have been pruned by a list download while the rename was on its way;
      // StoreName would create it again.
      if (!HasType(request, kName, BVT_STR) || !IsStored(folder)) {
        waiters->Complete(CallbackResult::Failed, nullptr);
        break;
      }
      StoreName(folder, ReadStr(request, kName));
      waiters->Complete(CallbackResult::Success, nullptr);
      break;
    }
  }
  return S_OK;
}

// Handles one page: names are stored at once, while removals wait for the last page. A failure
// part way therefore keeps the names already stored and deletes nothing.
void CContactFolderMgr::OnListReply(IBaseData* reply) {
  if (!reply) return FinishList(CallbackResult::Failed, nullptr);
  if (ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) != 0)
    return FinishList(CallbackResult::ServerError, OperationError(reply).get());
  const BYTE flag = ReadByte(reply, u"cGet_flag");
  if (flag != 0) {
    const ComPtr<IBaseArray> folders = ReadArray(reply, u"arqdFolderInfo");
    if (!folders) return FinishList(CallbackResult::Failed, nullptr);
    const UINT count = CountOf(folders.get());
    for (UINT i = 0; i < count; ++i) {
      const ComPtr<IBaseData> item = ArrayItem(folders.get(), i);
      if (!HasType(item.get(), u"dwFolderSvrIndex", BVT_DWORD) || !HasType(item.get(), kName, BVT_STR)) continue;
      const DWORD folder = ReadDword(item.get(), u"dwFolderSvrIndex");
      // Collected over all pages. If page one names 5 and 6 and page two names 7, a stored folder
      // 9 is removed after page two, while 5, 6 and 7 stay.
      m_seen.insert(folder);
      StoreName(folder, ReadStr(item.get(), kName));
    }
  }
  CBuffer cookie;
  (void)BaseData::GetMem(reply, u"strCookie", cookie);
  // A cookie in the reply means another page is due, and the waiters stay queued until it has
  // come.
  if (!cookie.IsEmpty()) {
    // More folders follow; nothing is pruned before the last page is in.
    if (SUCCEEDED(SendList(reply))) return;
    return FinishList(CallbackResult::Failed, nullptr);
  }
  // With a flag of 0 the page's folder array was not read, so there is nothing to prune against;
  // the stored folders stay and the list still counts as loaded.
  if (flag != 0) {
    for (DWORD folder : StoredFolders()) {
      // The two system folders are kept whether or not the server lists them.
      if (m_seen.count(folder) || folder == ContactFolder::kDefault || folder == ContactFolder::kRecent) continue;
      (void)m_store->RemoveData(folder);
      TellChanged(folder);
    }
    if (const ComPtr<IIMRegistryKey> key = RegistryDomain(m_services, u"ContactFolder"))
      (void)key->SetDWord(BStr(u"Local_TimeStamp").get(), ReadDword(reply, u"dwServer_timestamp"));
    if (m_store) (void)m_store->SetModified();
  }
  // Set before FinishList, so that the presentation manager and the sinks it calls already find
  // the list loaded.
  m_loaded = true;
  FinishList(CallbackResult::Success, nullptr);
}

// Every way out of a download ends here, which leaves m_seen empty for the next one. Contacts are
// placed again only on success, and before the waiters hear of it; after a failure they stay where
// they are.
void CContactFolderMgr::FinishList(LONG code, IBaseData* data) {
  m_seen.clear();
  if (code == CallbackResult::Success) TellPresentation();
  m_listWaiters.Complete(code, data);
}

// A timeout on any page ends the whole download, and its waiters get Failed, where the other
// operations report TimeOut.
HRESULT CContactFolderMgr::OnTimeOut(IBaseData* request) {
  switch (ReadWord(request, u"wSubCmdNo:", 0xFFFF)) {
    case 0:
      m_addWaiters.Complete(CallbackResult::TimeOut, nullptr);
      break;
    case 1:
      m_deleteWaiters.Complete(CallbackResult::TimeOut, nullptr);
      break;
    case 2:
      m_renameWaiters.Complete(CallbackResult::TimeOut, nullptr);
      break;
    case 4:
      FinishList(CallbackResult::Failed, nullptr);
      break;
    default:
      break;
  }
  return S_OK;
}

// --- lifecycle ------------------------------------------------------------------------------

HRESULT CContactFolderMgr::OnStart() {
  m_store = InfoAspect(m_services, u"Contact", u"ContactFolder");
  if (!m_store) return E_FAIL;
  const auto ensure = [this](DWORD folder, const QString& key) {
    ComPtr<IBaseData> record;
    // A record that already has a name is left alone, so a default folder the user renamed keeps
    // that name over restarts.
    if (SUCCEEDED(m_store->GetData(folder, record.Put())) && HasType(record.get(), kName, BVT_STR)) return;
    StoreName(folder, DOR::LoadStringW(key));
  };
  ensure(ContactFolder::kDefault, u"ContactFolderSys"_s);
  ensure(ContactFolder::kRecent, u"ContactFolderRecent"_s);
  return S_OK;
}

HRESULT CContactFolderMgr::OnStop() {
  // Cuts the link to the reply adapter, so that a late answer does not reach a stopped manager.
  m_adapter->Detach();
  return S_OK;
}

// Offers this object as a list update sink, the interface through which OnListUpdate receives the
// buddy list.
HRESULT CContactFolderMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return S_OK;
  return ProvideSelfAs<IIMListUpdateSink>(this, pointId, provider, S_OK);
}

}  // namespace presence
