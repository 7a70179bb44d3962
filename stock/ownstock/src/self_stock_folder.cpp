/*
 * Keeps a cache of folder names by folder id and, apart from the default folder made at the start,
 * changes it when the server has answered. A change call checks the gate and the cached state,
 * packs its parameters into a request and sends it with a waiter list. The request comes back to
 * Finish together with the reply, and the matching step edits the cache from both and completes
 * the waiters. OnStart has to open the cache first, and a folder list update has to mark the list
 * as current before folders can be added, renamed or deleted. The two free functions are the gate
 * shared with the stock lists.
 */
#include "self_stock_folder.h"

#include <algorithm>
#include <set>

#include "common/vec_sink.h"
#include "folder_packets.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/cs_processor.h"
#include "interfaces/info_storage.h"
#include "kernel/cs_request.h"
#include "list_update.h"
#include "local_time_stamp.h"
#include "port/bstr.h"
#include "reply_fields.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "shared/module_log.h"
#include "stock_log.h"
#include "stock_request.h"
#include "stock_services.h"

namespace stock {
namespace {

constexpr const char16_t* kNameKey = u"strFolderName";
// The stock lists keep their time stamp under a domain of their own, so the two updates do not
// overwrite each other's stamp.
constexpr const char16_t* kFolderRegistryDomain = u"SelfStockFolder";

// A null BSTR reads as an empty name, so callers need no null check of their own.
QString TextOf(BSTR text) { return text ? QString::fromUtf16(text) : QString(); }

// Null when the data object cannot be created; the waiters are then completed without a result.
ComPtr<IBaseData> FolderResult(DWORD folder) {
  ComPtr<IBaseData> result;
  if (BaseData::CreateData(result.Put())) (void)result->SetDword(u"dwFolderID", folder);
  return result;
}

using BaseData::Wide;

// Handed to BeginListUpdate for the ends an update can have before its list is read. The ok1 line
// stands for an answer that no update is needed.
constexpr ListUpdateLines kFolderUpdateLines{u"UpdateFolderList_Finish fail0!(%d)",
                                             u"UpdateFolderList_Finish fail1!(%d)",
                                             u"UpdateFolderList_Finish fail0!(%u,%s,nNetRet:%d)",
                                             u"UpdateFolderList_Finish ok1不需要更新!(%u,%s,nNetRet:%d)",
                                             false,
                                             u"UpdateFolderList_Finish fail2!(%u,%s,nNetRet:%d)"};

}  // namespace

BOOL IsOwnStockIdle(const ServiceSource& services) {
  const ComPtr<ISelfStockMgr> lists = FindService<ISelfStockMgr>(services);
  const ComPtr<ISelfStockFolder> folders = FindService<ISelfStockFolder>(services);
  // Both flags start as busy: a service that reports success without writing its flag still holds
  // requests back.
  BOOL listsBusy = TRUE;
  BOOL foldersBusy = TRUE;
  if (!lists || !folders || FAILED(lists->IsBusy(&listsBusy)) || FAILED(folders->IsBusy(&foldersBusy))) return FALSE;
  return !listsBusy && !foldersBusy;
}

BOOL IsOwnStockReady(const ServiceSource& services) {
  const ComPtr<ISelfStockFolder> folders = FindService<ISelfStockFolder>(services);
  BOOL updated = FALSE;
  // Being up to date is not enough: a request still under way could change the very folders the
  // caller is about to check against, so the idle test is part of the condition.
  return IsOwnStockIdle(services) && folders && SUCCEEDED(folders->IsFolderListUpdated(&updated)) && updated;
}

// The handler captures this object. m_requests is the last member and so is destroyed first, while
// the waiter lists its handler completes still exist.
CSelfStockFolder::CSelfStockFolder()
    : m_requests([this](WORD subCommand, LONG net, IBaseData* reply, IBaseData* request) {
        Finish(subCommand, net, reply, request);
      }) {}

HRESULT CSelfStockFolder::OnStart() {
  m_aspect = OpenUserAspect(m_requests.Services(), u"SelfStockFolder");
  if (!m_aspect) return E_FAIL;
  // A default folder already cached keeps its name, which an earlier update may have set. A new
  // one is made without telling the sinks.
  if (!IsCached(kDefaultFolder)) SetFolderName(kDefaultFolder, QString::fromUtf16(u"我的股票"), false);
  return S_OK;
}

HRESULT CSelfStockFolder::OnStop() {
  // This comes before the waiters are cancelled: an answer handled after that would still change
  // the cache, with nobody left waiting for it.
  m_requests.Stop();
  // No answer can come any more: every waiter hears that its request was given up.
  for (CCallbackSinkList* waiters : {&m_updateWaiters, &m_renameWaiters, &m_addWaiters, &m_deleteWaiters})
    waiters->Cancel();
  return S_OK;
}

HRESULT CSelfStockFolder::UpdateFolderList(ISinkHelper* sink) {
  // Asks for idleness and not for readiness. This call is what makes the list ready, so demanding
  // readiness here would lock it out for good.
  if (!IsOwnStockIdle(m_requests.Services())) return E_PENDING;
  ComPtr<IBaseData> request;
  if (!BaseData::CreateData(request.Put())) return E_FAIL;
  (void)request->SetDword(u"local_timestamp", LocalTimeStamp());
  // Looked up before sending, so that a missing sender ends here without the log line about a
  // failed send.
  if (!FindService<ICSSender>(m_requests.Services())) return E_FAIL;
  const HRESULT hr = m_requests.Send<CUpdateFolderListPacket>(kUpdateFolderList, request.get(), m_updateWaiters, sink);
  if (FAILED(hr)) ModuleLog::Write(u"-", 0, u"--", 2, kFolderRegistryDomain, u"更新自选股分组发包失败");
  return hr;
}

HRESULT CSelfStockFolder::AddFolder(BSTR name, ISinkHelper* sink) {
  if (!IsOwnStockReady(m_requests.Services())) return E_PENDING;
  const QString text = TextOf(name);
  // QString counts UTF-16 units: 20 pass and 21 are refused, and a character outside the basic
  // plane counts as two.
  if (text.size() > kLongestName) return E_INVALIDARG;
  // The default folder counts too. With it and eight others cached the size is 9 and the request
  // goes out; with 10 cached an eleventh is refused.
  if (CachedIds().size() >= kMostFolders) return kLimitPassed;
  ComPtr<IBaseData> request;
  if (!BaseData::CreateData(request.Put())) return E_FAIL;
  (void)request->SetStr(u"bsGroupName", Wide(text));
  return m_requests.Send<CAddFolderPacket>(kAddFolder, request.get(), m_addWaiters, sink);
}

HRESULT CSelfStockFolder::RenameFolder(DWORD folder, BSTR name, ISinkHelper* sink) {
  if (!IsOwnStockReady(m_requests.Services())) return E_PENDING;
  if (folder == kDefaultFolder) return kNotAllowed;
  const QString text = TextOf(name);
  // The current name is refused here, so no request goes out for a rename that changes nothing.
  // The comparison is exact: a change of case alone goes through.
  if (!IsCached(folder) || text.size() > kLongestName || text == CachedName(folder)) return E_INVALIDARG;
  ComPtr<IBaseData> request;
  if (!BaseData::CreateData(request.Put())) return E_FAIL;
  (void)request->SetDword(u"dwGroup_id", folder);
  (void)request->SetStr(u"bsGroupName", Wide(text));
  return m_requests.Send<CRenameFolderPacket>(kRenameFolder, request.get(), m_renameWaiters, sink);
}

HRESULT CSelfStockFolder::DeleteFolder(DWORD folder, ISinkHelper* sink) {
  if (!IsOwnStockReady(m_requests.Services())) return E_PENDING;
  if (folder == kDefaultFolder) return kNotAllowed;
  // IsCached also turns down the cache's reserved ids, so a request to delete one of those is not
  // sent.
  if (!IsCached(folder)) return E_INVALIDARG;
  ComPtr<IBaseData> request;
  if (!BaseData::CreateData(request.Put())) return E_FAIL;
  (void)request->SetDword(u"dwGroup_id", folder);
  return m_requests.Send<CDeleteFolderPacket>(kDeleteFolder, request.get(), m_deleteWaiters, sink);
}

// Acts on the waiter list alone. Nothing here takes back a request already sent, so the folder may
// still be renamed; the two cancel methods below work the same way.
HRESULT CSelfStockFolder::CancelRenameFolder(ISinkHelper* sink) { return m_renameWaiters.Withdraw(sink); }

HRESULT CSelfStockFolder::CancelAddFolder(ISinkHelper* sink) { return m_addWaiters.Withdraw(sink); }

HRESULT CSelfStockFolder::CancelDeleteFolder(ISinkHelper* sink) { return m_deleteWaiters.Withdraw(sink); }

HRESULT CSelfStockFolder::IsFolderListUpdated(BOOL* updated) {
  if (!updated) return E_INVALIDARG;
  *updated = m_listUpdated;
  return S_OK;
}

HRESULT CSelfStockFolder::IsBusy(BOOL* busy) {
  if (!busy) return E_INVALIDARG;
  *busy = m_updateWaiters.IsBusy() || m_renameWaiters.IsBusy() || m_addWaiters.IsBusy() || m_deleteWaiters.IsBusy();
  return S_OK;
}

// Closes the gate: until an update marks the list as current again, adding, renaming and deleting
// return E_PENDING. The cached folders stay readable meanwhile.
HRESULT CSelfStockFolder::ResetFolderListUpdated() {
  m_listUpdated = false;
  return S_OK;
}

// The caller receives the record with its reference. On failure *record is not written, so the
// result has to be checked first.
HRESULT CSelfStockFolder::GetFolder(DWORD folder, IBaseData** record) {
  if (!record) return E_INVALIDARG;
  ComPtr<IBaseData> found;
  if (!m_aspect || FAILED(m_aspect->GetData(folder, found.Put())) || !found) return E_FAIL;
  *record = found.Detach();
  return S_OK;
}

HRESULT CSelfStockFolder::GetFolderIdList(IBaseArray** ids) {
  if (!ids) return E_INVALIDARG;
  ComPtr<IBaseArray> list = BaseData::DwordArray(CachedIds());
  if (!list) return E_FAIL;
  *ids = list.Detach();
  return S_OK;
}

// The change steps get the request as well, since it holds what was asked for. An update has no
// such parameters, so its step takes the reply alone.
void CSelfStockFolder::Finish(WORD subCommand, LONG net, IBaseData* reply, IBaseData* request) {
  switch (subCommand) {
    case kUpdateFolderList:
      return FinishUpdate(net, reply);
    case kAddFolder:
      return FinishAdd(net, reply, request);
    case kRenameFolder:
      return FinishRename(net, reply, request);
    case kDeleteFolder:
      return FinishDelete(net, reply, request);
    default:
      ModuleLog::Write(u"-", 0, u"--", 2, u"DORASSERT", u"unhandled case!!!");
  }
}

void CSelfStockFolder::FinishUpdate(LONG net, IBaseData* reply) {
  const ListUpdateReply update =
      BeginListUpdate(net, reply, u"arrGroupList", true, kFolderUpdateLines, m_updateWaiters, m_listUpdated);
  // Without a list the update has ended already; BeginListUpdate was given the waiters and the
  // flag to settle such ends.
  if (!update.list) return;
  const DWORD code = update.code;
  const QString& message = update.message;
  IBaseArray* folders = update.list.get();
  // Only the differences are applied: a folder whose name is unchanged fires nothing.
  std::set<DWORD> serverIds;
  // Gathered here and applied after the loop, so the comparison with the cache is complete before
  // sinks run.
  std::vector<std::pair<DWORD, QString>> changed;
  const UINT count = BaseData::CountOf(folders);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    DWORD id = 0;
    QString name;
    // The cache's own reserved ids cannot be folders.
    if (FAILED(folders->GetData(i, element.Put())) || !element || FAILED(element->GetDword(u"dwGroup_id", &id)) ||
        id >= INFO_ID_FIRST_RESERVED || !BaseData::GetStr(element.get(), u"bsGroupName", name)) {
      // A bad element costs itself and not the whole list. Its id does not enter serverIds, so a
      // cached folder named by no other element counts as stale below.
      StockLog(u"UpdateFolderList_Finish fail3!(%u,%s,nNetRet:%d)", unsigned(code), Wide(message), int(net));
      continue;
    }
    serverIds.insert(id);
    // IsCached is asked as well because CachedName gives an empty string both for an unknown
    // folder and for one with an empty name.
    if (!IsCached(id) || CachedName(id) != name) changed.emplace_back(id, name);
  }
  // With 1:A, 2:B and 3:C cached and 1:A, 2:X and 4:D from the server, changed holds 2 and 4 and
  // stale holds 3; folder 1 is left alone.
  std::vector<DWORD> stale;
  for (DWORD id : CachedIds())
    if (!serverIds.count(id)) stale.push_back(id);
  for (const auto& [id, name] : changed) SetFolderName(id, name, true);
  for (DWORD id : stale) RemoveFolder(id);
  // The stamp belongs to the list just applied and goes out with the next update. A reply without
  // one stores 0.
  DWORD stamp = 0;
  (void)reply->GetDword(u"server_timestamp", &stamp);
  SetLocalTimeStamp(stamp);
  (void)m_aspect->SetModified();
  // Set before the waiters are completed, so a waiter that asks IsFolderListUpdated in its
  // callback is told that the list is current.
  m_listUpdated = true;
  StockLog(u"UpdateFolderList_Finish succeed!(%u,%s,nNetRet:%d)", unsigned(code), Wide(message), int(net));
  m_updateWaiters.Complete(CallbackResult::Success, nullptr);
}

void CSelfStockFolder::FinishAdd(LONG net, IBaseData* reply, IBaseData* request) {
  if (net != CallbackResult::Success) {
    StockLog(u"AddFolder_Finish fail0!(%d)", int(net));
    m_addWaiters.Complete(net, nullptr);
    return;
  }
  QString message;
  const DWORD code = RetCodeOf(reply, 0, message);
  if (code != 0) {
    StockLog(u"AddFolder_Finish fail2!(%u,%s,nNetRet:%d)", unsigned(code), Wide(message), int(net));
    m_addWaiters.Complete(CallbackResult::ServerError, FailPrompt(message).get());
    return;
  }
  // The server's reply supplies the new id and the request supplies the name.
  QString name;
  DWORD folder = 0;
  (void)BaseData::GetStr(request, u"bsGroupName", name);
  // A reserved id is refused like a missing one, because storing a folder under it could hit the
  // cache's own records.
  if (FAILED(reply->GetDword(u"dwGroup_id", &folder)) || folder >= INFO_ID_FIRST_RESERVED) {
    StockLog(u"AddFolder_Finish fail4!(%u,%s,nNetRet:%d)", unsigned(code), Wide(message), int(net));
    m_addWaiters.Complete(CallbackResult::Failed, nullptr);
    return;
  }
  // Stored silently: here the waiters hear of the new folder first, and the sinks are told at the
  // end.
  SetFolderName(folder, name, false);
  StockTrace(u"AddFolder_Finish succeed!(%u)", unsigned(folder));
  m_addWaiters.Complete(CallbackResult::Success, FolderResult(folder).get());
  for (ISelfStockFolderSink* sink : CVecSink<ISelfStockFolderSink>()) (void)sink->OnFolderChanged(folder);
}

void CSelfStockFolder::FinishRename(LONG net, IBaseData* reply, IBaseData* request) {
  if (net != CallbackResult::Success) {
    StockLog(u"RenameFolder_Finish fail0!(%d)", int(net));
    m_renameWaiters.Complete(net, nullptr);
    return;
  }
  QString message;
  const DWORD code = RetCodeOf(reply, DWORD(-1), message);
  if (code != 0) {
    StockLog(u"RenameFolder_Finish fai4!(%u,%s,nNetRet:%d)", unsigned(code), Wide(message), int(net));
    m_renameWaiters.Complete(CallbackResult::ServerError, FailPrompt(message).get());
    return;
  }
  DWORD folder = 0;
  QString name;
  if (FAILED(request->GetDword(u"dwGroup_id", &folder)) || !BaseData::GetStr(request, u"bsGroupName", name)) {
    StockLog(u"RenameFolder_Finish fail2!(%u,%s,nNetRet:%d)", unsigned(code), Wide(message), int(net));
    m_renameWaiters.Complete(CallbackResult::Failed, nullptr);
    return;
  }
  // SetFolderName creates a missing record, so without this check a folder no longer cached would
  // come back.
  if (!IsCached(folder)) {
    StockLog(u"RenameFolder_Finish fai3!(%u,%s,nNetRet:%d)", unsigned(code), Wide(message), int(net));
    m_renameWaiters.Complete(CallbackResult::Failed, nullptr);
    return;
  }
  // Announces too, so after a rename the sinks hear of it before the waiters do.
  SetFolderName(folder, name, true);
  StockTrace(u"RenameFolder_Finish succeed!(%u)", unsigned(folder));
  m_renameWaiters.Complete(CallbackResult::Success, FolderResult(folder).get());
}

void CSelfStockFolder::FinishDelete(LONG net, IBaseData* reply, IBaseData* request) {
  if (net != CallbackResult::Success) {
    StockLog(u"DelFolder_Finish fail0!(%d)", int(net));
    m_deleteWaiters.Complete(net, nullptr);
    return;
  }
  // Read before the server's code is looked at because the refusal line logs it as well.
  DWORD folder = DWORD(-1);
  (void)request->GetDword(u"dwGroup_id", &folder);
  QString message;
  const DWORD code = RetCodeOf(reply, 0, message);
  if (code != 0) {
    StockLog(u"DelFolder_Finish fail2!(%u,%s,%u,nNetRet:%d)", unsigned(code), Wide(message), unsigned(folder),
             int(net));
    m_deleteWaiters.Complete(CallbackResult::ServerError, FailPrompt(message).get());
    return;
  }
  RemoveFolder(folder);
  StockTrace(u"DelFolder_Finish succeed!(%u,%u)", unsigned(code), unsigned(folder));
  // Has to come before the stock list update below, which returns E_PENDING as long as this delete
  // keeps its waiter list busy.
  m_deleteWaiters.Complete(CallbackResult::Success, FolderResult(folder).get());
  // The folder's stocks went with it.
  if (const ComPtr<ISelfStockMgr> lists = FindService<ISelfStockMgr>(m_requests.Services()))
    (void)lists->UpdateSelfStockList(nullptr);
}

bool CSelfStockFolder::IsCached(DWORD folder) const {
  ComPtr<IBaseData> record;
  return m_aspect && folder < INFO_ID_FIRST_RESERVED && SUCCEEDED(m_aspect->GetData(folder, record.Put())) && record;
}

// An empty result can mean no cache, no record or a record without a name; whoever needs the
// difference asks IsCached.
QString CSelfStockFolder::CachedName(DWORD folder) const {
  ComPtr<IBaseData> record;
  QString name;
  if (m_aspect && SUCCEEDED(m_aspect->GetData(folder, record.Put())) && record)
    (void)BaseData::GetStr(record.get(), kNameKey, name);
  return name;
}

// Returns a sorted vector of its own, so the caller can remove folders from the cache while
// walking the result.
std::vector<DWORD> CSelfStockFolder::CachedIds() const {
  ComPtr<IBaseArray> ids;
  std::vector<DWORD> folders;
  if (!m_aspect || FAILED(m_aspect->GetIdList(ids.Put()))) return folders;
  // Reserved ids are left out: they must not count towards the folder limit or be removed as stale
  // folders.
  for (DWORD id : BaseData::DwordsOf(ids.get()))
    if (id < INFO_ID_FIRST_RESERVED) folders.push_back(id);
  std::sort(folders.begin(), folders.end());
  return folders;
}

// Creates the record if there is none, otherwise overwrites its name. With announce false the
// caller decides whether and when the sinks are told.
void CSelfStockFolder::SetFolderName(DWORD folder, const QString& name, bool announce) {
  if (!m_aspect) return;
  ComPtr<IBaseData> record;
  if (FAILED(m_aspect->GetOrCreateData(folder, record.Put())) || !record) return;
  (void)record->SetStr(kNameKey, Wide(name));
  (void)m_aspect->SetModified();
  if (!announce) return;
  for (ISelfStockFolderSink* sink : CVecSink<ISelfStockFolderSink>()) (void)sink->OnFolderChanged(folder);
}

// The record goes before the sinks are called. They get the same event as for a new name, so a
// sink learns of the removal by asking for the folder.
void CSelfStockFolder::RemoveFolder(DWORD folder) {
  if (!m_aspect) return;
  (void)m_aspect->RemoveData(folder);
  (void)m_aspect->SetModified();
  for (ISelfStockFolderSink* sink : CVecSink<ISelfStockFolderSink>()) (void)sink->OnFolderChanged(folder);
}

DWORD CSelfStockFolder::LocalTimeStamp() const {
  return ReadLocalTimeStamp(m_requests.Services(), kFolderRegistryDomain);
}

// Has to use the domain LocalTimeStamp reads, since the stored value is sent with the next update.
void CSelfStockFolder::SetLocalTimeStamp(DWORD stamp) {
  WriteLocalTimeStamp(m_requests.Services(), kFolderRegistryDomain, stamp);
}

}  // namespace stock
