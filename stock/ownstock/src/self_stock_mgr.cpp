/*
 * Keeps each folder's stocks as an array of keys in the user's info storage and brings it into
 * line with what the server accepts. A change call passes the gate, checks its arguments and sends
 * one request. Finish routes the answer to a step that edits the arrays, collects the real changes
 * per folder, announces them and then completes the waiters. A list update takes over the server's
 * arrays instead. UpdateAllSelfStock retries on timers while another request is outstanding.
 * OnStart has to open the store before any of this finds data.
 */
#include "self_stock_mgr.h"

#include <set>

#include "common/timer.h"
#include "common/vec_sink.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/cs_processor.h"
#include "interfaces/info_storage.h"
#include "kernel/cs_request.h"
#include "list_packets.h"
#include "list_update.h"
#include "local_time_stamp.h"
#include "reply_fields.h"
#include "self_stock_folder.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "shared/module_log.h"
#include "shared/owner_sinks.h"
#include "stock_keys.h"
#include "stock_log.h"
#include "stock_request.h"
#include "stock_services.h"

namespace stock {
namespace {

// Opened for the key lists and also for the sort helper, so a folder's record carries its stocks
// together with their custom order, and removing the record drops both.
constexpr const char16_t* kKeyListStoreName = u"SelfStockKeyList";
constexpr const char16_t* kMgrRegistryDomain = u"SelfStockMgr";
// The caller's own arrays are put into the request under these names beside the wire fields, so
// that ChangeResult can hand them back when the answer comes.
constexpr const char16_t* kTargetKeys = u"parTargetStkKeyList";
// Holds the folders of an add or delete and the source folders of a move; the targets of a move go
// into the second list.
constexpr const char16_t* kFolders1 = u"pardwFolderIDList1";
constexpr const char16_t* kFolders2 = u"pardwFolderIDList2";
constexpr HRESULT kNotFound = HRESULT(0x80070490);

using BaseData::CountOf;
using BaseData::Wide;

constexpr ListUpdateLines kStockUpdateLines{u"UpdateSelfStockList_Finish fail0!(%d)",
                                            u"UpdateSelfStockList_Finish fail1!(%d)",
                                            u"UpdateSelfStockList_Finish fail2!(%u,%s,nNetRet:%d)",
                                            u"UpdateSelfStockList_Finish succeed0!(%u,%s,nNetRet:%d)",
                                            true,
                                            u"UpdateSelfStockList_Finish fail3!(%u,%s,nNetRet:%d)"};

// Callers pass any IUnknown. A null sink, or one without ISinkHelper, gives a null helper, and
// that is passed on to Send as it is.
ComPtr<ISinkHelper> SinkHelperOf(IUnknown* sink) {
  ComPtr<ISinkHelper> helper;
  if (sink) (void)sink->QueryInterface(uuidof<ISinkHelper>(), helper.PutVoid());
  return helper;
}

// Null when the array cannot be created; the argument check in MoveSelfStockList then ends with
// E_FAIL.
ComPtr<IBaseArray> OneKeyArray(IBaseData* key) {
  ComPtr<IBaseArray> array;
  if (BaseData::CreateArray(array.Put())) (void)array->AddData(key);
  return array;
}

ComPtr<IBaseArray> OneDwordArray(DWORD value) { return BaseData::DwordArray({value}); }

// The key a request element names with "dwStockType" and "bsStockCode".
bool WireKeyOf(IBaseData* element, StockKey& key) {
  return element && SUCCEEDED(element->GetDword(u"dwStockType", &key.marketType)) &&
         BaseData::GetStr(element, u"bsStockCode", key.code);
}

// Writes the fields that WireKeyOf reads back from the request when the answer comes, so the two
// have to change together.
void SetWireKey(IBaseData* element, const StockKey& key) {
  (void)element->SetDword(u"dwStockType", key.marketType);
  (void)element->SetStr(u"bsStockCode", Wide(key.code));
}

// The result handed to the waiters of a change: the request's own parameters, and the
// server's text when it refused.
ComPtr<IBaseData> ChangeResult(IBaseData* request, const QString* prompt = nullptr) {
  ComPtr<IBaseData> result;
  if (!BaseData::CreateData(result.Put())) return {};
  // A parameter the request does not have is left out: the result of an add carries no second
  // folder list. Without a request the result holds no parameters at all.
  if (request)
    for (const char16_t* name : {kTargetKeys, kFolders1, kFolders2}) {
      ComPtr<IBaseArray> parameter;
      if (SUCCEEDED(request->GetArray(name, parameter.Put())) && parameter)
        (void)result->SetArray(name, parameter.get());
    }
  if (prompt) (void)result->SetStr(u"@CallbackResult_strFailPrompt", Wide(*prompt));
  return result;
}

// The log lines of a change's failures: on the network, without a reply (null: none), and
// refused by the server.
struct FailureLines {
  const char16_t* network;
  const char16_t* noReply;
  const char16_t* refused;
};

// The null means that an add without a reply ends its waiters with Failed but writes no log line.
constexpr FailureLines kAddOneLines{u"AddSelfStock_Finish fail0!(%d)", nullptr,
                                    u"AddSelfStock_Finish fail1!(%u,%s,nNetRet:%d)"};
constexpr FailureLines kDeleteOneLines{u"DelSelfStock_Finish fail0!(%d)", u"DelSelfStock_Finish fail1!(%d)",
                                       u"DelSelfStock_Finish fail2!(%u,%s,nNetRet:%d)"};
constexpr FailureLines kAddListLines{u"AddSelfStockList_Finish fail0!(%d)", u"AddSelfStockList_Finish fail1!(%d)",
                                     u"AddSelfStockList_Finish fail2!(%u,%s,nNetRet:%d)"};
constexpr FailureLines kDeleteListLines{u"DelSelfStockList_Finish fail0!(%d)", u"DelSelfStockList_Finish fail1!(%d)",
                                        u"DelSelfStockList_Finish fail0!(%u,%s,nNetRet:%d)"};
constexpr FailureLines kMoveLines{u"MoveSelfStockList_Finish fail0!(%d)", u"MoveSelfStockList_Finish fail1!(%d)",
                                  u"UpdateFolderList_Finish fail0!(%u,%s,nNetRet:%d)"};

// Ends `waiters` for a change that failed on the network, came back without a reply or was
// refused by the server, and logs it; false when it succeeded, with the reply's text in
// `message`, and the waiters still wait.
bool EndFailedChange(CCallbackSinkList& waiters, LONG net, IBaseData* reply, IBaseData* request,
                     const FailureLines& lines, QString& message) {
  if (net != CallbackResult::Success) {
    StockLog(lines.network, int(net));
    // The network code goes to the waiters unchanged, so they can tell it from a refusal, which
    // reaches them as ServerError.
    waiters.Complete(net, ChangeResult(request).get());
    return true;
  }
  // Callers use the request without a check once this function has returned false, so both
  // pointers are tested before that can happen.
  if (!reply || !request) {
    if (lines.noReply) StockLog(lines.noReply, int(net));
    waiters.Complete(CallbackResult::Failed, ChangeResult(request).get());
    return true;
  }
  const DWORD code = RetCodeOf(reply, 0, message);
  if (code == 0) return false;
  StockLog(lines.refused, unsigned(code), Wide(message), int(net));
  // Of the three failures only a refusal has a server text to pass on.
  waiters.Complete(CallbackResult::ServerError, ChangeResult(request, &message).get());
  return true;
}

}  // namespace

CSelfStockMgr::CSelfStockMgr()
    : m_sort(*this, [this] { return OpenUserAspect(m_requests.Services(), kKeyListStoreName); }),
      m_timer(OwnerTimerSink<CSelfStockMgr>::Make(this, &CSelfStockMgr::OnTimer)),
      m_requests([this](WORD subCommand, LONG net, IBaseData* reply, IBaseData* request) {
        Finish(subCommand, net, reply, request);
      }) {}

CSelfStockMgr::~CSelfStockMgr() {
  (void)Timer::KillTimer(m_timer.get(), kListRetryTimer);
  (void)Timer::KillTimer(m_timer.get(), kFolderRetryTimer);
  // The timer sink was made around this object. It is detached once both timers are killed, so
  // that a late tick cannot reach a destroyed manager.
  m_timer->Detach();
  m_requests.Stop();
}

HRESULT CSelfStockMgr::OnStart() {
  // Until the store is open, GetFolderStockList answers kNotFound and GetStockFolderIds E_FAIL.
  m_store = OpenUserAspect(m_requests.Services(), kKeyListStoreName);
  return m_store ? S_OK : E_FAIL;
}

// Stops the requests first, then the timers: a retry that fired after the stop would send a new
// update.
HRESULT CSelfStockMgr::OnStop() {
  m_requests.Stop();
  (void)Timer::KillTimer(m_timer.get(), kListRetryTimer);
  (void)Timer::KillTimer(m_timer.get(), kFolderRetryTimer);
  // No answer can come any more: every waiter hears that its request was given up.
  for (CCallbackSinkList* waiters :
       {&m_addWaiters, &m_deleteWaiters, &m_updateWaiters, &m_addListWaiters, &m_deleteListWaiters, &m_moveWaiters})
    waiters->Cancel();
  return S_OK;
}

HRESULT CSelfStockMgr::AddSelfStock(IBaseData* key, DWORD folder, IUnknown* sink) {
  if (!IsOwnStockReady(m_requests.Services())) return E_PENDING;
  StockKey wanted;
  if (!key || !StockKeyOf(key, wanted)) return E_INVALIDARG;
  // Refused only for this very folder; a stock held elsewhere goes on to the count below.
  if (IsStockInFolder(folder, key) == S_OK) return kNotAllowed;
  // A stock held in another folder already counts.
  const StockKeySet held = HeldStocks();
  // Counts distinct stocks. With 3 held, adding one of them to a second folder leaves the total at
  // 3, while a new one makes it 4. A total of exactly kMostStocks is still allowed.
  const std::size_t total = held.size() + (held.count(wanted) ? 0 : 1);
  if (total > kMostStocks) return kLimitPassed;
  ComPtr<IBaseData> request;
  if (!BaseData::CreateData(request.Put())) return E_FAIL;
  // The parameters go in twice: as wire fields, which FinishSingle reads back to edit the store,
  // and as one-element arrays for the waiters' result.
  SetWireKey(request.get(), wanted);
  (void)request->SetDword(u"dwGroupId", folder);
  (void)request->SetArray(kTargetKeys, OneKeyArray(key).get());
  (void)request->SetArray(kFolders1, OneDwordArray(folder).get());
  return m_requests.Send<CSelfStockPacket>(kAddSelfStock, request.get(), m_addWaiters, SinkHelperOf(sink).get());
}

HRESULT CSelfStockMgr::DelSelfStock(IBaseData* key, DWORD folder, IUnknown* sink) {
  if (!IsOwnStockReady(m_requests.Services())) return E_PENDING;
  StockKey held;
  // An unreadable key ends here too, because IsStockInFolder answers S_FALSE for it.
  if (IsStockInFolder(folder, key) != S_OK || !StockKeyOf(key, held)) return kNotInFolder;
  ComPtr<IBaseData> request;
  if (!BaseData::CreateData(request.Put())) return E_FAIL;
  SetWireKey(request.get(), held);
  (void)request->SetDword(u"dwGroupId", folder);
  (void)request->SetArray(kTargetKeys, OneKeyArray(key).get());
  (void)request->SetArray(kFolders1, OneDwordArray(folder).get());
  return m_requests.Send<CSelfStockPacket>(kDelSelfStock, request.get(), m_deleteWaiters, SinkHelperOf(sink).get());
}

// A single move is a list of one, so its answer runs through FinishMove and its waiters stand in
// the move list.
HRESULT CSelfStockMgr::MoveSelfStock(IBaseData* key, DWORD from, DWORD to, IUnknown* sink) {
  return MoveSelfStockList(OneKeyArray(key).get(), OneDwordArray(from).get(), OneDwordArray(to).get(), sink);
}

HRESULT CSelfStockMgr::AddSelfStockList(IBaseArray* keys, IBaseArray* folders, IUnknown* sink) {
  if (!IsOwnStockReady(m_requests.Services())) return E_PENDING;
  // The arrays run in step, folders[i] being the folder for keys[i], so their lengths have to
  // match. An empty list is refused and not sent.
  if (!keys || !folders || CountOf(keys) == 0 || CountOf(keys) != CountOf(folders)) return E_FAIL;
  // Keys already held are counted again: the server decides on the whole list.
  if (HeldStocks().size() + CountOf(keys) > kMostStocks) return kLimitPassed;
  return SendList(kAddSelfStockList, u"arrAddList", keys, folders, m_addListWaiters, sink);
}

HRESULT CSelfStockMgr::DelSelfStockList(IBaseArray* keys, IBaseArray* folders, IUnknown* sink) {
  if (!IsOwnStockReady(m_requests.Services())) return E_PENDING;
  if (!keys || !folders || CountOf(keys) == 0 || CountOf(keys) != CountOf(folders)) return E_FAIL;
  return SendList(kDelSelfStockList, u"arrDelList", keys, folders, m_deleteListWaiters, sink);
}

// Shared by adding and deleting. listName has to be the name FinishList reads for the same
// sub-command; otherwise the accepted change would not reach the store.
HRESULT CSelfStockMgr::SendList(WORD subCommand, const char16_t* listName, IBaseArray* keys, IBaseArray* folders,
                                CCallbackSinkList& waiters, IUnknown* sink) {
  ComPtr<IBaseData> request;
  ComPtr<IBaseArray> list;
  if (!BaseData::CreateData(request.Put()) || FAILED(request->CreateArray(listName, list.Put())) || !list)
    return E_FAIL;
  const UINT count = CountOf(keys);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> source;
    ComPtr<IBaseData> element;
    StockKey key;
    DWORD folder = 0;
    (void)keys->GetData(i, source.Put());
    (void)StockKeyOf(source.get(), key);
    (void)folders->GetDword(i, &folder);
    // One element that cannot be created gives up the whole request, so the server does not get a
    // shorter list than the caller asked for.
    if (FAILED(list->CreateData(element.Put())) || !element) return E_FAIL;
    SetWireKey(element.get(), key);
    (void)element->SetDword(u"dwGroupId", folder);
  }
  (void)request->SetArray(kTargetKeys, keys);
  (void)request->SetArray(kFolders1, folders);
  return m_requests.Send<CSelfStockListPacket>(subCommand, request.get(), waiters, SinkHelperOf(sink).get(), listName);
}

HRESULT CSelfStockMgr::MoveSelfStockList(IBaseArray* keys, IBaseArray* from, IBaseArray* to, IUnknown* sink) {
  if (!IsOwnStockReady(m_requests.Services())) return E_PENDING;
  const UINT count = CountOf(keys);
  // Three arrays run in step here. Keys A and B with from 1, 2 and to 3, 3 move A from folder 1 to
  // 3 and B from folder 2 to 3.
  if (!keys || !from || !to || count == 0 || CountOf(from) != count || CountOf(to) != count) return E_FAIL;
  ComPtr<IBaseData> request;
  ComPtr<IBaseArray> list;
  if (!BaseData::CreateData(request.Put()) || FAILED(request->CreateArray(u"arrMoveList", list.Put())) || !list)
    return E_FAIL;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> source;
    ComPtr<IBaseData> element;
    StockKey key;
    DWORD oldFolder = 0;
    DWORD newFolder = 0;
    (void)keys->GetData(i, source.Put());
    (void)StockKeyOf(source.get(), key);
    (void)from->GetDword(i, &oldFolder);
    (void)to->GetDword(i, &newFolder);
    if (FAILED(list->CreateData(element.Put())) || !element) return E_FAIL;
    SetWireKey(element.get(), key);
    (void)element->SetDword(u"dwGroupIdOld", oldFolder);
    (void)element->SetDword(u"dwGroupIdNew", newFolder);
  }
  (void)request->SetArray(kTargetKeys, keys);
  (void)request->SetArray(kFolders1, from);
  (void)request->SetArray(kFolders2, to);
  return m_requests.Send<CMoveSelfStockListPacket>(kMoveSelfStockList, request.get(), m_moveWaiters,
                                                   SinkHelperOf(sink).get());
}

HRESULT CSelfStockMgr::UpdateSelfStockList(IUnknown* sink) {
  // Idleness is enough: the stocks can be fetched even when the folder list has not been brought
  // up to date.
  if (!IsOwnStockIdle(m_requests.Services())) return E_PENDING;
  // The request carries the stamp of the last update, and the answer may be that nothing needs
  // updating.
  ComPtr<IBaseData> request;
  if (!BaseData::CreateData(request.Put())) return E_FAIL;
  (void)request->SetDword(u"dwGroupId", 0);
  (void)request->SetDword(u"dwLocalTimestamp", LocalTimeStamp());
  (void)request->SetWord(u"wNumber", 0);
  (void)request->SetMem(u"bufCookie", nullptr);
  // Looked up so that the failure line below is written only when there was a sender; a missing
  // sender is returned to the caller without that line.
  const bool hasSender = bool(FindService<ICSSender>(m_requests.Services()));
  const HRESULT hr = m_requests.Send<CUpdateSelfStockListPacket>(kUpdateSelfStockList, request.get(), m_updateWaiters,
                                                                 SinkHelperOf(sink).get());
  if (FAILED(hr) && hasSender) ModuleLog::Write(u"-", 0, u"--", 2, u"CSelfStockMgr", u"更新自选股列表发包失败");
  return hr;
}

HRESULT CSelfStockMgr::GetFolderStockList(DWORD folder, IBaseArray** keys) {
  if (!keys) return E_INVALIDARG;
  *keys = nullptr;
  ComPtr<IBaseData> record;
  if (!m_store || FAILED(m_store->GetData(folder, record.Put())) || !record) return kNotFound;
  // ApplyRemoved edits the array it gets here and does not write it back, so this has to hand out
  // the stored array itself. A caller that changes the array changes the store.
  return record->GetArray(kStoredKeysField, keys);
}

HRESULT CSelfStockMgr::GetAllSelfStockKeys(IBaseArray** keys) {
  if (!keys) return E_INVALIDARG;
  // A set, so a stock held in several folders appears once: folders with A, B and B, C give A, B
  // and C. The limit in AddSelfStock rests on this.
  StockKeySet all;
  ComPtr<IBaseArray> ids;
  (void)GetStockFolderIds(ids.Put());
  for (DWORD folder : BaseData::DwordsOf(ids.get())) {
    ComPtr<IBaseArray> held;
    // An id without a stored key list adds nothing and does not end the walk.
    if (SUCCEEDED(GetFolderStockList(folder, held.Put()))) all.merge(StockKeysOf(held.get()));
  }
  ComPtr<IBaseArray> array = NewStockKeyArray(all);
  if (!array) return E_FAIL;
  *keys = array.Detach();
  return S_OK;
}

HRESULT CSelfStockMgr::GetStockFolderIds(IBaseArray** ids) {
  if (!ids) return E_INVALIDARG;
  *ids = nullptr;
  if (!m_store) return E_FAIL;
  return m_store->GetIdList(ids);
}

// An unknown folder, an unreadable key and an absent stock all give S_FALSE. SUCCEEDED accepts
// that as well, so callers have to compare with S_OK.
HRESULT CSelfStockMgr::IsStockInFolder(DWORD folder, IBaseData* key) {
  StockKey wanted;
  ComPtr<IBaseArray> held;
  if (!StockKeyOf(key, wanted) || FAILED(GetFolderStockList(folder, held.Put()))) return S_FALSE;
  const UINT count = CountOf(held.get());
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    StockKey candidate;
    if (SUCCEEDED(held->GetData(i, element.Put())) && StockKeyOf(element.get(), candidate) && candidate == wanted)
      return S_OK;
  }
  return S_FALSE;
}

HRESULT CSelfStockMgr::MovePos(DWORD folder, int fromPos, int toPos) { return m_sort.MovePos(folder, fromPos, toPos); }

HRESULT CSelfStockMgr::GetSortPos(DWORD folder, IBaseData* key, int* position) {
  if (!position) return E_INVALIDARG;
  StockKey wanted;
  *position = StockKeyOf(key, wanted) ? m_sort.Find(folder, wanted) : -1;
  // An unreadable key and a stock without a position both end up as -1 and kNotFound; 0 is a valid
  // position.
  return *position < 0 ? kNotFound : S_OK;
}

// While the folder update is out, the stock list update finds own stock busy, gets E_PENDING and
// comes back by its timer. S_OK says nothing about how either of them ends.
HRESULT CSelfStockMgr::UpdateAllSelfStock(IUnknown*) {
  StockTrace(u"UpdateAllSelfStock ...");
  RetryFolderList();
  RetryStockList();
  return S_OK;
}

void CSelfStockMgr::RetryFolderList() {
  const ComPtr<ISelfStockFolder> folders = FindService<ISelfStockFolder>(m_requests.Services());
  // Only E_PENDING is worth waiting for. Success and other failures both end the retries.
  if (folders && folders->UpdateFolderList(nullptr) == E_PENDING)
    (void)Timer::SetOnceTimer(kRetryDelayMs, m_timer.get(), kFolderRetryTimer);
}

// Calls itself again through OnTimer after each delay until the update is sent or fails for a
// reason other than a request under way.
void CSelfStockMgr::RetryStockList() {
  if (UpdateSelfStockList(nullptr) == E_PENDING)
    (void)Timer::SetOnceTimer(kRetryDelayMs, m_timer.get(), kListRetryTimer);
}

void CSelfStockMgr::OnTimer(UINT id) {
  (void)Timer::KillTimer(m_timer.get(), id);
  // The timer is killed before the retry because the retry may set the same id again; killing it
  // afterwards would cancel the new one. Separate ids let the two retries run independently.
  if (id == kListRetryTimer) RetryStockList();
  if (id == kFolderRetryTimer) RetryFolderList();
}

// Clears the flag alone; the stored stocks stay as they are and can still be read.
HRESULT CSelfStockMgr::ResetSelfStockListUpdated() {
  m_listUpdated = false;
  return S_OK;
}

// IsOwnStockIdle relies on this answer, so a waiter list added to the class has to be added here,
// and in OnStop too.
HRESULT CSelfStockMgr::IsBusy(BOOL* busy) {
  if (!busy) return E_INVALIDARG;
  *busy = m_addWaiters.IsBusy() || m_deleteWaiters.IsBusy() || m_updateWaiters.IsBusy() || m_addListWaiters.IsBusy() ||
          m_deleteListWaiters.IsBusy() || m_moveWaiters.IsBusy();
  return S_OK;
}

// The request handed back is where the change steps find the stocks and folders, so no member has
// to remember them while the answer is awaited.
void CSelfStockMgr::Finish(WORD subCommand, LONG net, IBaseData* reply, IBaseData* request) {
  switch (subCommand) {
    case kAddSelfStock:
    case kDelSelfStock:
      return FinishSingle(subCommand, net, reply, request);
    case kAddSelfStockList:
    case kDelSelfStockList:
      return FinishList(subCommand, net, reply, request);
    case kMoveSelfStockList:
      return FinishMove(net, reply, request);
    case kUpdateSelfStockList:
      return FinishUpdate(net, reply);
    default:
      ModuleLog::Write(u"-", 0, u"--", 2, u"DORASSERT", u"unhandled case!!!");
  }
}

void CSelfStockMgr::FinishSingle(WORD subCommand, LONG net, IBaseData* reply, IBaseData* request) {
  const bool adding = subCommand == kAddSelfStock;
  CCallbackSinkList& waiters = adding ? m_addWaiters : m_deleteWaiters;
  QString message;
  if (EndFailedChange(waiters, net, reply, request, adding ? kAddOneLines : kDeleteOneLines, message)) return;
  StockKey key;
  DWORD folder = 0;
  (void)WireKeyOf(request, key);
  (void)request->GetDword(u"dwGroupId", &folder);
  // Stays empty when the store already was in the wanted state. Nothing is announced then, but the
  // waiters still hear of a success.
  ChangeMap changes;
  if (adding)
    ApplyAdded(changes, folder, key);
  else
    ApplyRemoved(changes, folder, key);
  // The store is edited and announced before the waiters are completed, so a waiter that reads the
  // lists in its callback sees the new state.
  Announce(changes);
  StockTrace(
      adding ? u"AddSelfStock_Finish succeed!(%d,%s,nNetRet:%d)" : u"DelSelfStock_Finish succeed!(%d,%s,nNetRet:%d)", 0,
      Wide(message), int(net));
  waiters.Complete(CallbackResult::Success, ChangeResult(request).get());
}

void CSelfStockMgr::FinishList(WORD subCommand, LONG net, IBaseData* reply, IBaseData* request) {
  const bool adding = subCommand == kAddSelfStockList;
  CCallbackSinkList& waiters = adding ? m_addListWaiters : m_deleteListWaiters;
  QString message;
  if (EndFailedChange(waiters, net, reply, request, adding ? kAddListLines : kDeleteListLines, message)) return;
  ComPtr<IBaseArray> list;
  (void)request->GetArray(adding ? u"arrAddList" : u"arrDelList", list.Put());
  // One map for the whole list, so a folder is announced once with all its stocks: adding A and B
  // to folder 1 and C to folder 2 makes two announcements.
  ChangeMap changes;
  const UINT count = CountOf(list.get());
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    StockKey key;
    DWORD folder = 0;
    // An element that cannot be read is passed over, and the rest of the list is still applied.
    if (FAILED(list->GetData(i, element.Put())) || !WireKeyOf(element.get(), key) ||
        FAILED(element->GetDword(u"dwGroupId", &folder)))
      continue;
    if (adding)
      ApplyAdded(changes, folder, key);
    else
      ApplyRemoved(changes, folder, key);
  }
  Announce(changes);
  StockTrace(adding ? u"AddSelfStockList_Finish succeed!(%d)" : u"DelSelfStockList_Finish succeed!(%d)", int(net));
  waiters.Complete(CallbackResult::Success, ChangeResult(request).get());
}

void CSelfStockMgr::FinishMove(LONG net, IBaseData* reply, IBaseData* request) {
  QString message;
  if (EndFailedChange(m_moveWaiters, net, reply, request, kMoveLines, message)) return;
  ComPtr<IBaseArray> list;
  (void)request->GetArray(u"arrMoveList", list.Put());
  // Kept apart because one folder can lose and gain in the same move. Moving A from 1 to 2 and B
  // from 2 to 1 announces A as removed from 1 and later B as added to it; one map would mix them.
  ChangeMap removals;
  ChangeMap additions;
  const UINT count = CountOf(list.get());
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    StockKey key;
    DWORD from = 0;
    DWORD to = 0;
    if (FAILED(list->GetData(i, element.Put())) || !WireKeyOf(element.get(), key) ||
        FAILED(element->GetDword(u"dwGroupIdOld", &from)) || FAILED(element->GetDword(u"dwGroupIdNew", &to)))
      continue;
    // The removal has to come first. With the same folder as source and target, adding first would
    // find the stock still there and do nothing, and the removal would then lose it.
    ApplyRemoved(removals, from, key);
    ApplyAdded(additions, to, key);
  }
  // By now both halves of the move are in the store, so a sink that hears of a removal can already
  // find the stock in its new folder.
  Announce(removals);
  Announce(additions);
  StockTrace(u"UpdateFolderList_Finish succeed!(%d)", int(net));
  m_moveWaiters.Complete(CallbackResult::Success, ChangeResult(request).get());
}

void CSelfStockMgr::FinishUpdate(LONG net, IBaseData* reply) {
  const ListUpdateReply update = BeginListUpdate(net, reply, u"arrStockList", m_store != nullptr, kStockUpdateLines,
                                                 m_updateWaiters, m_listUpdated);
  // The steps below use m_store unchecked. BeginListUpdate is told whether the store is open and
  // has to return no list when it is not.
  if (!update.list) return;
  const DWORD code = update.code;
  const QString& message = update.message;
  IBaseArray* stocks = update.list.get();
  ComPtr<IBaseArray> storedIds;
  (void)m_store->GetIdList(storedIds.Put());
  const std::vector<DWORD> stored = BaseData::DwordsOf(storedIds.get());
  // Starts with all stored folders, and those found in the answer are struck out. With 1, 2 and 3
  // stored and stocks listed for 1 and 3, folder 2 remains and is removed, even if it merely
  // became empty on the server.
  std::set<DWORD> dropped(stored.begin(), stored.end());

  // The server's stocks grouped by folder, in the server's order within each.
  ChangeMap groups;
  const UINT count = CountOf(stocks);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    StockKey key;
    DWORD folder = 0;
    // The store's own reserved ids cannot be folders.
    if (FAILED(stocks->GetData(i, element.Put())) || !WireKeyOf(element.get(), key) ||
        FAILED(element->GetDword(u"dwGroupId", &folder)) || folder >= INFO_ID_FIRST_RESERVED) {
      StockLog(u"UpdateSelfStockList_Finish fail4!(%u,%s,nNetRet:%d)", unsigned(code),
               Wide(message + QStringLiteral("协议中传来的pArrayStockListServer")), int(net));
      continue;
    }
    // The first stock of a folder makes a null entry in the map; the reference lets the new array
    // be put there in place.
    ComPtr<IBaseArray>& group = groups[folder];
    if (!group && !BaseData::CreateArray(group.Put())) continue;
    if (const ComPtr<IBaseData> stock = NewStockKey(key)) (void)group->AddData(stock.get());
  }
  for (const auto& [folder, group] : groups) {
    ComPtr<IBaseArray> held;
    (void)GetFolderStockList(folder, held.Put());
    // Decides whether the folder is touched at all: an empty difference leaves the stored array
    // alone and fires nothing.
    const ComPtr<IBaseArray> difference = StockKeyDifference(held.get(), group.get());
    if (CountOf(difference.get()) != 0) {
      ComPtr<IBaseData> record;
      // The new array is stored before the folder is announced, so sinks reading the folder get
      // the server's list.
      if (SUCCEEDED(m_store->GetOrCreateData(folder, record.Put())) && record)
        (void)record->SetArray(kStoredKeysField, group.get());
      AnnounceFolder(folder, difference.get());
    }
    // Struck out even when nothing differed, since the server still lists the folder.
    dropped.erase(folder);
  }
  // Folders the server no longer lists go quietly, their custom order with them.
  for (DWORD folder : dropped) (void)m_store->RemoveData(folder);
  // Sent back with the next list update; 0 is stored when the reply has no stamp.
  DWORD stamp = 0;
  (void)reply->GetDword(u"dwServerTimestamp", &stamp);
  SetLocalTimeStamp(stamp);
  (void)m_store->SetModified();
  m_listUpdated = true;
  StockTrace(u"UpdateSelfStockList_Finish succeed1!(%u,%s,nNetRet:%d)", unsigned(code), Wide(message), int(net));
  m_updateWaiters.Complete(CallbackResult::Success, nullptr);
}

// Reads the store afresh on each call, so the limit checks see the changes applied by the latest
// answer.
StockKeySet CSelfStockMgr::HeldStocks() {
  ComPtr<IBaseArray> all;
  (void)GetAllSelfStockKeys(all.Put());
  return StockKeysOf(all.get());
}

void CSelfStockMgr::ApplyAdded(ChangeMap& changes, DWORD folder, const StockKey& key) {
  ComPtr<IBaseData> record;
  ComPtr<IBaseArray> held;
  const ComPtr<IBaseData> stock = NewStockKey(key);
  if (!m_store || !stock || FAILED(m_store->GetOrCreateData(folder, record.Put())) || !record) return;
  // A folder that is new to the store has no array yet. It is created inside the record, so the
  // key added below lands in the store without being written back.
  if (FAILED(record->GetArray(kStoredKeysField, held.Put())) || !held)
    (void)record->CreateArray(kStoredKeysField, held.Put());
  // A folder holds a stock once. One that is already there is neither added again nor reported as
  // changed.
  if (!held || IsStockInFolder(folder, stock.get()) == S_OK) return;
  (void)held->AddData(stock.get());
  ComPtr<IBaseArray>& changed = changes[folder];
  if (!changed && !BaseData::CreateArray(changed.Put())) return;
  // A second key object goes into the change list, so the sinks are not given the one held in the
  // store.
  if (const ComPtr<IBaseData> copy = NewStockKey(key)) (void)changed->AddData(copy.get());
}

void CSelfStockMgr::ApplyRemoved(ChangeMap& changes, DWORD folder, const StockKey& key) {
  ComPtr<IBaseArray> held;
  // A folder without a stored list has nothing to lose, and no change is recorded for it.
  if (FAILED(GetFolderStockList(folder, held.Put()))) return;
  const UINT count = CountOf(held.get());
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    StockKey candidate;
    if (FAILED(held->GetData(i, element.Put())) || !StockKeyOf(element.get(), candidate) || !(candidate == key))
      continue;
    (void)held->RemoveAt(i);
    ComPtr<IBaseArray>& changed = changes[folder];
    if (!changed && !BaseData::CreateArray(changed.Put())) return;
    if (const ComPtr<IBaseData> copy = NewStockKey(key)) (void)changed->AddData(copy.get());
    // Stopping at the first match is enough, as ApplyAdded lets no duplicate in, and it is needed,
    // as count no longer fits the array after the removal.
    return;
  }
}

// Marks the store as modified once for all the folders, before the first sink runs. An empty map
// does neither.
void CSelfStockMgr::Announce(const ChangeMap& changes) {
  if (changes.empty()) return;
  if (m_store) (void)m_store->SetModified();
  for (const auto& [folder, changed] : changes) AnnounceFolder(folder, changed.get());
}

// The sort information is synchronised first, so a sink that asks for positions gets those of the
// new list. The event names the stocks that changed but not whether they came or went;
// IsStockInFolder tells.
void CSelfStockMgr::AnnounceFolder(DWORD folder, IBaseArray* changed) {
  (void)m_sort.SyncSortInfo(folder, changed);
  for (ISelfStockListEvent* sink : CVecSink<ISelfStockListEvent>()) (void)sink->OnSelfStockChanged(folder, changed);
}

DWORD CSelfStockMgr::LocalTimeStamp() const { return ReadLocalTimeStamp(m_requests.Services(), kMgrRegistryDomain); }

// Writes to the domain LocalTimeStamp reads from, which is not the one the folder list uses.
void CSelfStockMgr::SetLocalTimeStamp(DWORD stamp) {
  WriteLocalTimeStamp(m_requests.Services(), kMgrRegistryDomain, stamp);
}

}  // namespace stock
