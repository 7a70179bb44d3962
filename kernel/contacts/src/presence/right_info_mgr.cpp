/*
 * Keeps a registry copy of the black list and handles the add-contact authentication setting
 * through command 17. Public calls build a request, send it with CRightCodec and park the caller's
 * sink in a waiter list; OnReply or OnTimeOut later picks the list to complete from the request's
 * sub-command. A download gathers pages in m_working and replaces the stored list after the last
 * one, whereas an update sends just the differences and commits the wanted list when the server
 * agrees. Sinks are added after a successful send, so a call that fails reports through its return
 * value.
 */
#include "presence/right_info_mgr.h"

#include <algorithm>
#include <iterator>

#include "common/vec_sink.h"
#include "interfaces/storage_registry.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/extension_provider.h"
#include "presence/presence_util.h"
#include "presence/right_codecs.h"
#include "shared/buffer.h"

using namespace Qt::StringLiterals;

namespace presence {
namespace {

constexpr WORD kRightCommand = 17;
constexpr const char16_t* kDomain = u"BlackList";
constexpr const char16_t* kArray = u"DefaultArray";
constexpr const char16_t* kTimeStamp = u"dwLocal_TimeStamp";
// The one authentication type for which SetAddBuddyAuth sends a question and an answer.
constexpr BYTE kQuestionAuth = 3;
// OnUpdateReply treats this return code like 0: the wanted list is still committed.
constexpr DWORD kUpdatedElsewhere = 0xFF00;

// Drops zeros and duplicates and returns the uins in ascending order, which the set_difference
// calls in UpdateBlackList depend on.
std::set<DWORD> NonZero(IBaseArray* array) {
  std::set<DWORD> uins;
  for (DWORD uin : DwordsOf(array))
    if (uin != 0) uins.insert(uin);
  return uins;
}

// The request's sub-command; 0xFFFF, which no case handles, for another command.
WORD RightSubCommandOf(IBaseData* request) {
  return ReadWord(request, u"wCsCmdNo:") == kRightCommand ? ReadWord(request, u"wSubCmdNo:", 0xFFFF) : WORD(0xFFFF);
}

}  // namespace

CRightInfoMgr::CRightInfoMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(CSReplyAdapter<CRightInfoMgr>::Make(this, &CRightInfoMgr::OnReply, &CRightInfoMgr::OnTimeOut)) {}

CRightInfoMgr::~CRightInfoMgr() {
  // The adapter was made with a pointer to this object, so it is detached before the members go
  // away.
  m_adapter->Detach();
  m_authQueries.Clear();
}

// --- the stored list ------------------------------------------------------------------------

ComPtr<IBaseArray> CRightInfoMgr::StoredArray() {
  // Opens the array, or creates it on first use. The result is null when the domain is missing or
  // the array can be neither opened nor created, and callers must check for that.
  const ComPtr<IIMRegistryKey> domain = RegistryDomain(m_services, kDomain);
  ComPtr<IBaseArray> array;
  if (!domain) return {};
  if (SUCCEEDED(domain->OpenArrayData(BStr(kArray).get(), array.Put())) && array) return array;
  if (FAILED(domain->CreateArrayData(BStr(kArray).get(), array.Put()))) return {};
  return array;
}

// On failure *uins keeps its old content, so a caller can tell an unreadable list (false) from an
// empty one (true).
bool CRightInfoMgr::ReadStored(std::set<DWORD>* uins) {
  const ComPtr<IBaseArray> array = StoredArray();
  if (!array) return false;
  *uins = NonZero(array.get());
  return true;
}

// Replaces the whole stored array instead of patching it, then brings m_current in line. It does
// not save the domain; FinishDownload and OnStop do that.
void CRightInfoMgr::Commit(const std::set<DWORD>& uins) {
  if (const ComPtr<IBaseArray> array = StoredArray()) {
    (void)array->Clear();
    for (DWORD uin : uins) (void)array->AddDword(uin);
  }
  // FinishDownload passes m_working itself as `uins`, so this copy must be taken before m_working
  // is cleared.
  m_current = uins;
  m_working.clear();
}

HRESULT CRightInfoMgr::GetBlackList(IBaseArray** uins) {
  if (!uins) return E_INVALIDARG;
  std::set<DWORD> stored;
  if (!ReadStored(&stored)) return E_FAIL;
  // The caller gets a separate array in ascending order and owns the reference that Detach hands
  // over; changing it does not touch the stored list.
  ComPtr<IBaseArray> copy = DwordArray({stored.begin(), stored.end()});
  if (!copy) return E_FAIL;
  *uins = copy.Detach();
  return S_OK;
}

HRESULT CRightInfoMgr::IsInBlackList(DWORD uin, BOOL* blocked, BOOL* isBuddy) {
  if (!blocked) return E_INVALIDARG;
  // Reloads m_current from the registry on every call, so the answer follows the stored array and
  // not an earlier copy.
  if (!ReadStored(&m_current)) return E_FAIL;
  *blocked = m_current.count(uin) ? 1 : 0;
  // `isBuddy` is optional. Until OnListUpdate has reported the buddy list the answer is 0, even
  // for a uin that is a buddy.
  if (isBuddy) *isBuddy = m_buddyListKnown && ContactUtil::IsBuddy(m_services, uin) ? 1 : 0;
  return S_OK;
}

// --- download -------------------------------------------------------------------------------

HRESULT CRightInfoMgr::SendPage(IBaseData* cookieSource) {
  // Asks for one page. A null `cookieSource` starts from the beginning; otherwise the cookie of
  // the previous page's reply is sent back to continue after it.
  ComPtr<IBaseData> request;
  if (!CSRequest::Create(kRightCommand, 14, 0, request.Put())) return E_FAIL;
  request->SetDword(u"CS_dwTimeStamp", 0);
  request->SetWord(u"CS_PageSize", kPageSize);
  CBuffer cookie;
  if (cookieSource) (void)BaseData::GetMem(cookieSource, u"CS_bufCookie", cookie);
  request->SetMem(u"CS_bufCookie", cookie.IsEmpty() ? nullptr : cookie.GetBuffer());
  const HRESULT hr = SendData<CRightCodec>(request.get(), m_adapter.get(), WORD(14));
  // Folds other success codes into S_OK, so SyncBlackList and OnPageReply need to test just for
  // failure.
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CRightInfoMgr::SyncBlackList(ISinkHelper* sink) {
  // A caller that comes while a download is under way shares its result, and no second first page
  // is requested.
  if (m_syncWaiters.Join(sink)) return S_OK;
  const HRESULT hr = SendPage(nullptr);
  if (FAILED(hr)) {
    Assert(u"SendData<ICSSender, CCSBlackListUpdateCodec>"_s);
    return hr;
  }
  // Starts the new download empty, so uins left from earlier pages cannot slip into the committed
  // list.
  m_working.clear();
  m_syncWaiters.Add(sink);
  return S_OK;
}

HRESULT CRightInfoMgr::CancelSyncBlackList(ISinkHelper* sink) { return m_syncWaiters.Withdraw(sink); }

// Handles one page: adds its uins to m_working, then either asks for the next page or finishes.
// For example, 600 uins in pages of 250 arrive as 250, 250 and 100; the first two replies carry a
// cookie and lead to another SendPage, the third has none and commits all 600.
void CRightInfoMgr::OnPageReply(IBaseData* reply) {
  ComPtr<IBaseData> result = NewData();
  // The default makes a reply without a return code count as an error, since 0 would mean success.
  const DWORD code = ReadDword(reply, u"dwRetCode", 0xFFFFFFFF);
  if (result) {
    result->SetDword(u"@CallbackResult_dwRetCode", code);
    result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(ReadStr(reply, u"strRetMsg")));
  }
  if (code != 0) return FinishDownload(CallbackResult::ServerError, result.get(), nullptr);
  const ComPtr<IBaseArray> page = ReadArray(reply, u"CSBLACKLIST_arrUpdate");
  // A page without its list cannot be trusted to be complete: the download fails.
  if (!page) return FinishDownload(CallbackResult::ServerError, result.get(), nullptr);
  const std::set<DWORD> uins = NonZero(page.get());
  // Inserting into a set merges a uin that turns up on two pages.
  m_working.insert(uins.begin(), uins.end());
  CBuffer cookie;
  (void)BaseData::GetMem(reply, u"CS_bufCookie", cookie);
  // A cookie means that more pages follow; the waiters stay parked until the last one is in.
  if (!cookie.IsEmpty()) {
    if (SUCCEEDED(SendPage(reply))) return;
    // The rest of the list cannot be asked for: the stored list stays as it was.
    return FinishDownload(CallbackResult::Failed, result.get(), nullptr);
  }
  // The stamp of the last page is the one stored; those of earlier pages are not used.
  const DWORD timeStamp = ReadDword(reply, u"CS_dwTimeStamp");
  FinishDownload(CallbackResult::Success, nullptr, &timeStamp);
}

// Common end of a download, whether it succeeded, was refused or timed out. On success the list is
// committed, saved and announced before the waiters are completed, so a waiter that calls
// GetBlackList from its callback already sees the new list. On failure the gathered pages are
// dropped and the stored list is left alone.
void CRightInfoMgr::FinishDownload(LONG code, IBaseData* data, const DWORD* timeStamp) {
  if (code == CallbackResult::Success) {
    Commit(m_working);
    // A pointer and not a value, so that null can mean "no stamp to store" while 0 remains a valid
    // stamp.
    if (timeStamp)
      if (const ComPtr<IIMRegistryKey> domain = RegistryDomain(m_services, kDomain))
        (void)domain->SetDWord(BStr(kTimeStamp).get(), *timeStamp);
    (void)SaveRegistryDomain(m_services, kDomain);
    for (IIMBlackListEvent* sink : CVecSink<IIMBlackListEvent>()) (void)sink->OnBlackListChanged(0);
  } else {
    Log(u"RILog", u"拉屏蔽列表失败！"_s);
    m_working.clear();
  }
  m_syncWaiters.Complete(code, data);
}

// --- update ---------------------------------------------------------------------------------

HRESULT CRightInfoMgr::UpdateBlackList(IBaseArray* newList, ISinkHelper* sink) {
  if (!newList) return E_FAIL;
  // One update at a time: another caller's list is refused, not dropped in silence.
  if (m_updateWaiters.IsBusy()) return E_PENDING;
  // The comparison is made against the registry copy, so an update cannot be built when that copy
  // is unreadable.
  std::set<DWORD> stored;
  if (!ReadStored(&stored)) return E_FAIL;
  const std::set<DWORD> wanted = NonZero(newList);
  std::vector<DWORD> added;
  std::vector<DWORD> removed;
  // Both inputs are sorted sets, as set_difference requires. With {1, 2, 3} stored and {2, 3, 4}
  // wanted, `added` becomes {4} and `removed` becomes {1}.
  std::set_difference(wanted.begin(), wanted.end(), stored.begin(), stored.end(), std::back_inserter(added));
  std::set_difference(stored.begin(), stored.end(), wanted.begin(), wanted.end(), std::back_inserter(removed));
  // Nothing to change: no packet is sent and the sink is not kept, so the caller must take this
  // code as its final answer.
  if (added.empty() && removed.empty()) return E_NOTFOUND;
  ComPtr<IBaseData> request;
  if (!CSRequest::Create(kRightCommand, 13, 0, request.Put())) return E_FAIL;
  request->SetArray(u"CSBLACKLIST_arrAddList", DwordArray(added).get());
  request->SetArray(u"CSBLACKLIST_arrDelList", DwordArray(removed).get());
  // CRightCodec does not encode this field. It rides along in the request object so that
  // OnUpdateReply can commit the full list, which the reply body does not contain.
  request->SetArray(u"__NewBlackList", newList);
  const HRESULT hr = SendData<CRightCodec>(request.get(), m_adapter.get(), WORD(13));
  if (FAILED(hr)) return hr;
  m_updateWaiters.Add(sink);
  return S_OK;
}

HRESULT CRightInfoMgr::CancelUpdateBlackList(ISinkHelper* sink) { return m_updateWaiters.Withdraw(sink); }

// Finishes an update. The list to commit comes from the request, the return code and time stamp
// from the reply.
void CRightInfoMgr::OnUpdateReply(IBaseData* reply, IBaseData* request) {
  ComPtr<IBaseData> result = NewData();
  const DWORD code = ReadDword(reply, u"dwRetCode", 0xFFFFFFFF);
  if (result) {
    result->SetDword(u"@CallbackResult_dwRetCode", code);
    result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(ReadStr(reply, u"strRetMsg")));
  }
  // Any other code leaves the stored list as it was and passes the server's message to the
  // waiters.
  if (code != 0 && code != kUpdatedElsewhere)
    return m_updateWaiters.Complete(CallbackResult::ServerError, result.get());
  const DWORD timeStamp = ReadDword(reply, u"CS_dwTimeStamp");
  const ComPtr<IBaseArray> list = ReadArray(request, u"__NewBlackList");
  if (result) {
    result->SetDword(u"CS_dwTimeStamp", timeStamp);
    if (list) result->SetArray(u"__NewBlackList", list.get());
  }
  Commit(NonZero(list.get()));
  const ComPtr<IIMRegistryKey> domain = RegistryDomain(m_services, kDomain);
  // The reply's stamp is compared with the stored one but not written here. With 100 stored and
  // 105 in the reply a full download starts, and its FinishDownload stores the stamp of its last
  // page; with 100 in both, none is needed.
  DWORD stored = 0;
  if (!domain || FAILED(domain->GetDWord(BStr(kTimeStamp).get(), &stored)) || stored != timeStamp)
    (void)SyncBlackList(nullptr);
  // The waiters are completed without waiting for the download that may just have started.
  m_updateWaiters.Complete(CallbackResult::Success, result.get());
}

// --- authentication -------------------------------------------------------------------------

HRESULT CRightInfoMgr::QueryAddBuddyAuth(DWORD uin, IKeyedSinkBase* sink) {
  // Queries for the same uin share one request; another uin gets its own, because the waiters are
  // kept by key.
  if (m_authQueries.JoinKey(uin, sink)) return S_OK;
  ComPtr<IBaseData> request;
  if (!CSRequest::Create(kRightCommand, 5, uin, request.Put())) return E_FAIL;
  return m_authQueries.AddWhenSent(SendData<CRightCodec>(request.get(), m_adapter.get(), WORD(5)), uin, sink);
}

HRESULT CRightInfoMgr::CancelQueryAddBuddyAuth(IKeyedSinkBase* sink) { return m_authQueries.Withdraw(sink); }

HRESULT CRightInfoMgr::SetAddBuddyAuth(IBaseData* setting, ISinkHelper* sink) {
  // One change at a time: another caller's setting is refused, not dropped in silence.
  if (m_setWaiters.IsBusy()) return E_PENDING;
  BYTE type = 0;
  // The type is mandatory, so a setting without it is refused before anything is sent.
  if (!setting || FAILED(setting->GetByte(u"cAddBuddyAuthType", &type))) return E_INVALIDARG;
  ComPtr<IBaseData> request;
  if (!CSRequest::Create(kRightCommand, 11, 0, request.Put())) return E_FAIL;
  request->SetByte(u"cAuthType", type);
  // The body has all three fields for every type, so types other than 3 send empty strings, even
  // if the setting holds a question.
  request->SetStr(u"strQuestion",
                  type == kQuestionAuth ? BaseData::Wide(ReadStr(setting, u"strAddBuddyQuestion")) : u"");
  request->SetStr(u"strAnswer", type == kQuestionAuth ? BaseData::Wide(ReadStr(setting, u"strAddBuddyAnswer")) : u"");
  const HRESULT hr = SendData<CRightCodec>(request.get(), m_adapter.get(), WORD(11));
  if (FAILED(hr)) {
    Log(u"ACLog", u"sned fail?!"_s);
    return hr;
  }
  m_setWaiters.Add(sink);
  return S_OK;
}

HRESULT CRightInfoMgr::CancelSetAddBuddyAuth(ISinkHelper* sink) { return m_setWaiters.Withdraw(sink); }

// --- replies --------------------------------------------------------------------------------

HRESULT CRightInfoMgr::OnReply(IBaseData* reply, IBaseData* request) {
  switch (RightSubCommandOf(request)) {
    case 5: {
      // The sub-command 5 reply does not name the user, so the key of the waiters is taken from
      // the request.
      const DWORD uin = ReadDword(request, u"dwToUin");
      if (ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) == 0) {
        ComPtr<IBaseData> result = NewData();
        if (result) result->SetByte(u"cAddBuddyAuthType", ReadByte(reply, u"cAuthType"));
        m_authQueries.CompleteKey(CallbackResult::Success, uin, result.get());
      } else {
        m_authQueries.CompleteKey(CallbackResult::Failed, uin, FailPrompt(reply).get());
      }
      return S_OK;
    }
    case 11: {
      const DWORD code = ReadDword(reply, u"dwRetCode", 0xFFFFFFFF);
      ComPtr<IBaseData> result = FailPrompt(reply);
      // Added for success and refusal alike, so the waiter can read the server's own code beside
      // the general result.
      if (result) result->SetDword(u"dwRetCode", code);
      m_setWaiters.Complete(code == 0 ? CallbackResult::Success : CallbackResult::ServerError, result.get());
      return S_OK;
    }
    case 13:
      OnUpdateReply(reply, request);
      return S_OK;
    case 14:
      OnPageReply(reply);
      return S_OK;
    default:
      Log(u"ACLog", u"unhandled case?!"_s);
      return E_FAIL;
  }
}

// Counterpart of OnReply for requests that got no answer. It must cover the same sub-commands:
// waiters left uncompleted would never hear back, and a later SetAddBuddyAuth or UpdateBlackList
// would keep getting E_PENDING.
HRESULT CRightInfoMgr::OnTimeOut(IBaseData* request) {
  switch (RightSubCommandOf(request)) {
    case 5: {
      const DWORD uin = ReadDword(request, u"dwToUin");
      m_authQueries.CompleteKey(CallbackResult::TimeOut, uin, nullptr);
      return S_OK;
    }
    case 11:
      m_setWaiters.Complete(CallbackResult::TimeOut, nullptr);
      return S_OK;
    case 13:
      m_updateWaiters.Complete(CallbackResult::TimeOut, nullptr);
      return S_OK;
    case 14:
      // A time-out on any page ends the whole download, and the pages already gathered are
      // discarded.
      FinishDownload(CallbackResult::TimeOut, nullptr, nullptr);
      return S_OK;
    default:
      Log(u"ACLog", u"unhandled case?!"_s);
      return E_FAIL;
  }
}

// --- lifecycle ------------------------------------------------------------------------------

HRESULT CRightInfoMgr::OnListUpdate(LONG kind, IBaseArray*) {
  // Returns 1, a success code other than S_OK, for lists of another kind. The array is ignored
  // because the arrival of the buddy list is what counts.
  if (kind != AccountListKind::kBuddies) return 1;
  m_buddyListKnown = true;
  return S_OK;
}

// Opening the array at start also creates it when it is absent, so a registry that cannot hold the
// list stops the start.
HRESULT CRightInfoMgr::OnStart() { return StoredArray() ? S_OK : E_FAIL; }

HRESULT CRightInfoMgr::OnStop() {
  (void)SaveRegistryDomain(m_services, kDomain);
  return S_OK;
}

HRESULT CRightInfoMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_NOINTERFACE;
  // Offers this object as the list update sink, the interface through which OnListUpdate is
  // called.
  return ProvideSelfAs<IIMListUpdateSink>(this, pointId, provider, E_NOINTERFACE);
}

}  // namespace presence
