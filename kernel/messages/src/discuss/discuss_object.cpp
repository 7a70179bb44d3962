/*
 * Holds one discussion: its members in m_members, its stored record behind the manager's aspect,
 * and its requests to the server. Requests go out through SendRequest and come back by sub-command
 * in OnReply or OnTimeOut. Information, quit and name requests let later callers join the one
 * under way, while rename and member changes allow one at a time and answer E_PENDING. A good
 * information reply updates record and members, saves them, then answers the waiters and raises
 * the events. Nearly all work needs an id, so SetId must come first.
 */
#include "discuss/discuss_object.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "common/timer.h"
#include "common/vec_sink.h"
#include "core/msg_log.h"
#include "discuss/data_util.h"
#include "discuss/discuss_codecs.h"
#include "discuss/discuss_mgr.h"
#include "discuss/discuss_request.h"
#include "interfaces/contact_info.h"
#include "interfaces/info_storage.h"
#include "kernel/contacts/contact_util.h"
#include "port/answer_as.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace discuss {

namespace {

// Both the default pause between status updates and the shortest one allowed, whatever the server
// asks for.
constexpr UINT kStatusIntervalMs = 30000;
constexpr std::size_t kNamesPerFetch = 50;

// Set while Kernel is loaded and no discussion has fetched names yet: the first fetch of the
// process asks for every member, named or not.
bool g_firstNameLoad = true;

// The result code of a reply and its call-back data (-2, -3, or -4 with the server's text).
std::pair<LONG, ComPtr<IBaseData>> ReplyResult(IBaseData* reply) {
  // For example, code 5 with a text gives ServerError and the text goes to the caller; code 5
  // without one gives Failed.
  const DWORD code = ReadDword(reply, u"dwRetCode");
  ComPtr<IBaseData> data = NewData();
  if (code == 0) return {CallbackResult::Success, data};
  const QString message = ReadStr(reply, u"strRetMsg");
  if (data) {
    (void)data->SetDword(u"@CallbackResult_dwRetCode", code);
    (void)data->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(message));
  }
  return {message.isEmpty() ? CallbackResult::Failed : CallbackResult::ServerError, data};
}

// Reads what the contact service holds under this number and sends no request of its own; empty
// when there is no record or no name.
QString ContactName(const ServiceSource& services, DWORD uin) {
  const auto info = FindService<IContactInfoCore>(services);
  ComPtr<IBaseData> record;
  if (!info || FAILED(info->GetContactInfo(uin, 1, record.Put()))) return {};
  return ReadStr(record.get(), u"strName");
}

}  // namespace

CDiscuss::CDiscuss(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(CSReplyAdapter<CDiscuss>::Make(this, &CDiscuss::OnReply, &CDiscuss::OnTimeOut)),
      m_statusReply(
          KeyedCallback::Make([this](LONG code, DWORD key, IBaseData* data) { OnStatusReply(code, key, data); })),
      m_namesSink(KeyedCallback::Make([this](LONG code, DWORD, IBaseData*) { OnNamesFetched(code); })),
      m_refreshTimer(TimerCallback::Make([this](UINT) {
        // The timer may still fire after StopWatchMemberStatus, which does not stop it, so the
        // flag decides whether the next round is asked for.
        if (m_watching) (void)WatchMemberStatus();
      })),
      m_statusEvents(StatusEventCallback::Make([this](LONG event, DWORD uin, IBaseData* record) -> HRESULT {
        if (event != kStatusEventChanged) return S_OK;
        if (!record) return E_INVALIDARG;
        // When the user's own account goes offline, the statuses held for members are out of date,
        // so all are put to 0. Changes of other contacts are left alone here, as GetMemberStatus
        // asks the contact service about them.
        if (uin == ContactUtil::GetSelfUin(m_services) && !ContactUtil::IsContactOnline(m_services, uin))
          for (auto& [number, member] : m_members) (void)member->SetWord(u"@wStatus", 0);
        return S_OK;
      })) {
  (void)CsCmd::RegisterExtension(uuidof<IContactIMStatusEvt>(), nullptr,
                                 static_cast<IContactIMStatusEvt*>(m_statusEvents.get()));
}

// The call-back objects can be held elsewhere and point back here without a reference, so each is
// detached. The event sink is unregistered with the same interface pointer it was registered with.
CDiscuss::~CDiscuss() {
  CancelWaiters();
  m_adapter->Detach();
  m_statusReply->Detach();
  m_namesSink->Detach();
  m_refreshTimer->Detach();
  (void)Timer::KillTimer(m_refreshTimer.get(), 0);
  m_statusEvents->Detach();
  (void)CsCmd::UnregisterExtension(uuidof<IContactIMStatusEvt>(),
                                   static_cast<IContactIMStatusEvt*>(m_statusEvents.get()));
}

HRESULT CDiscuss::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IDiscuss>()) return AnswerAs(static_cast<IDiscuss*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CDiscuss::OnStop() {
  // Cleared first, so neither a late status reply nor the timer starts another round after the
  // stop.
  m_watching = false;
  CancelWaiters();
  return S_OK;
}

// Answers everyone still waiting with Cancelled. The rename and member call-backs are moved out
// and their flags cleared before either is called, so a second run, as from the destructor after
// OnStop, finds those two empty.
void CDiscuss::CancelWaiters() {
  m_infoWaiters.Cancel(m_id);
  m_quitWaiters.Cancel(m_id);
  m_nameWaiters.Cancel(m_id);
  const ComPtr<IKeyedSinkBase> rename = std::move(m_renameCallback);
  const ComPtr<IKeyedSinkBase> members = std::move(m_membersCallback);
  m_renameCallback.reset();
  m_membersCallback.reset();
  m_renamePending = m_membersPending = false;
  if (rename) (void)rename->OnResult(CallbackResult::Cancelled, m_id, nullptr);
  if (members) (void)members->OnResult(CallbackResult::Cancelled, m_id, nullptr);
}

// ---- record -----------------------------------------------------------------------------

ComPtr<IIMInfoAspect> CDiscuss::Aspect() const {
  // The manager owns the store, and asking it for the aspect also restarts its commit timer. Every
  // read or write of a record therefore schedules a commit.
  const ComPtr<IDiscussMgrEx> manager = ManagerEx(m_services);
  ComPtr<IIMInfoAspect> result;
  if (!manager || FAILED(manager->GetDiscussAspect(result.Put())) || !result) {
    msglog::Assert(u"infoaspect"_s);
    return {};
  }
  return result;
}

// Reading creates: a discussion without a stored record gets one here, with its number filled in,
// since requests and CreateDiscuss read "dwDisUin" from it. Null comes back for id 0 or without a
// store, and callers treat that as failure.
ComPtr<IBaseData> CDiscuss::Record() {
  const ComPtr<IIMInfoAspect> store = Aspect();
  ComPtr<IBaseData> data;
  if (!store || m_id == 0 || FAILED(store->GetOrCreateData(m_id, data.Put())) || !data) return {};
  if (!HasDword(data.get(), u"dwDisUin")) (void)data->SetDword(u"dwDisUin", m_id);
  return data;
}

// SetModified flags the change, while fetching the aspect sets the one-second timer that writes
// it.
void CDiscuss::MarkChanged() {
  if (const ComPtr<IIMInfoAspect> store = Aspect()) (void)store->SetModified();
}

void CDiscuss::Raise(LONG event) {
  const ComPtr<CDiscuss> self(this);  // a sink may drop the manager's reference
  for (IDiscussEventSink* sink : CVecSink<IDiscussEventSink>()) (void)sink->OnDiscussEvent(event, m_id, nullptr);
}

// Rewrites the stored member list from m_members, using the existing array when there is one.
// LoadMembers reads the same array back at the next start.
void CDiscuss::SaveMembers() {
  const ComPtr<IBaseData> data = Record();
  if (!data) return;
  ComPtr<IBaseArray> list = ReadArray(data.get(), u"arMemsUin");
  if (!list && FAILED(data->CreateArray(u"arMemsUin", list.Put()))) return;
  if (!list) return;
  (void)list->Clear();
  for (const auto& [uin, member] : m_members) (void)list->AddData(member.get());
}

// The manager drops its reference here, which may be the last, so callers need their own; OnReply
// holds one while a reply is handled.
void CDiscuss::RemoveFromManager() {
  if (const ComPtr<IDiscussMgrEx> manager = ManagerEx(m_services)) (void)manager->RemoveDiscuss(m_id);
}

ComPtr<IBaseData> CDiscuss::NewRequest() {
  const ComPtr<IBaseData> data = Record();
  if (!data) return {};
  ComPtr<IBaseData> request = NewData();
  // The codec header fields expect the discussion under "dwGroupId", while the record keeps it as
  // "dwDisUin".
  if (request) (void)request->SetDword(u"dwGroupId", ReadDword(data.get(), u"dwDisUin", m_id));
  return request;
}

HRESULT CDiscuss::SendRequest(WORD subCommand, IBaseData* request) {
  return DiscussionRequest::Send(m_services, subCommand, request, m_adapter.get()) ? S_OK : E_FAIL;
}

// ---- plain operations -------------------------------------------------------------------

HRESULT CDiscuss::SetId(DWORD id) {
  // Until this is called m_id cannot name a record, and Record gives null for 0.
  m_id = id;
  return S_OK;
}

HRESULT CDiscuss::GetData(IBaseData** data) {
  if (!data) return E_POINTER;
  *data = Record().Detach();
  return *data ? S_OK : E_FAIL;
}

HRESULT CDiscuss::GetMember(DWORD uin, IBaseData** member) {
  if (!member) return E_POINTER;
  *member = nullptr;
  const auto it = m_members.find(uin);
  if (it == m_members.end()) return E_FAIL;
  *member = ComPtr<IBaseData>(it->second).Detach();
  return S_OK;
}

HRESULT CDiscuss::GetMemberList(IBaseArray** members) {
  if (!members) return E_POINTER;
  // A new array each time, so adding to or clearing the returned list does not touch m_members.
  ComPtr<IBaseArray> list = NewArray();
  if (!list) return E_OUTOFMEMORY;
  for (const auto& [uin, member] : m_members) (void)list->AddData(member.get());
  *members = list.Detach();
  return S_OK;
}

HRESULT CDiscuss::GetCreator(DWORD* creator) {
  if (!creator) return E_INVALIDARG;
  *creator = 0;
  const ComPtr<IBaseData> data = Record();
  if (!data) return E_FAIL;
  *creator = ReadDword(data.get(), u"dwDiscCreator");
  return S_OK;
}

HRESULT CDiscuss::GetName(BSTR* name) {
  if (!name) return E_INVALIDARG;
  const ComPtr<IBaseData> data = Record();
  if (!data) return E_FAIL;
  *name = SysAllocString(BaseData::Wide(ReadStr(data.get(), u"strDiscussName")));
  return S_OK;
}

HRESULT CDiscuss::SetMsgRecvType(DWORD type) {
  // The accepted types are 0 to 3. Unlike SetName, a valid call raises the event even when the
  // value is the same as before.
  if (type > 3) return E_FAIL;
  const ComPtr<IBaseData> data = Record();
  if (!data) return E_FAIL;
  (void)data->SetDword(u"dwDiscMsgRevType", type);
  Raise(DiscussEvent::kInfoChanged);
  MarkChanged();
  return S_OK;
}

HRESULT CDiscuss::GetMsgRecvType(DWORD* type) {
  if (!type) return E_INVALIDARG;
  *type = 0;
  const ComPtr<IBaseData> data = Record();
  if (!data) return E_FAIL;
  *type = ReadDword(data.get(), u"dwDiscMsgRevType");
  return S_OK;
}

HRESULT CDiscuss::GetMemberStatus(DWORD uin, WORD* status) {
  if (!status) return E_INVALIDARG;
  // For the user and for relation type 1 the contact service keeps the status. For other members
  // the value in "@wStatus" counts, read as 0 when the field is missing.
  if (ContactUtil::GetRelationType(m_services, uin) == 1 || uin == ContactUtil::GetSelfUin(m_services)) {
    (void)ContactUtil::GetContactStatus(m_services, uin, *status);
    return S_OK;
  }
  const auto it = m_members.find(uin);
  if (it != m_members.end()) {
    WORD value = 0;
    *status = SUCCEEDED(it->second->GetWord(u"@wStatus", &value)) ? value : 0;
  }
  return S_OK;
}

HRESULT CDiscuss::GetMemberHeadIndex(DWORD uin, WORD* index) {
  if (!index) return E_INVALIDARG;
  *index = 0;
  const auto it = m_members.find(uin);
  WORD value = 0;
  // An unknown member or a missing field leaves the index at 0 and is still S_OK.
  if (it != m_members.end() && SUCCEEDED(it->second->GetWord(u"wHeadIndex", &value))) *index = value;
  return S_OK;
}

HRESULT CDiscuss::GetMemberName(DWORD uin, BSTR* name) {
  if (!name) return E_INVALIDARG;
  const auto it = m_members.find(uin);
  if (it == m_members.end()) return E_INVALIDARG;
  const QString decimal = QString::number(uin);
  QString result = ContactName(m_services, uin);
  // A contact name that merely repeats the number is no better than none. For 12345 with contact
  // name "12345", the name stored with the member is used, and if that is empty too, the number
  // itself is shown.
  if (result.isEmpty() || result == decimal) result = ReadStr(it->second.get(), u"strDiscMemberName");
  if (result.isEmpty()) result = decimal;
  *name = SysAllocString(BaseData::Wide(result));
  return S_OK;
}

// Fills the map from a stored record. Nothing is cleared first, so stored members are merged into
// those held, and an element with a known number replaces the old one. Elements without a number
// are skipped.
HRESULT CDiscuss::LoadMembers(IBaseData* data) {
  if (!data) return E_FAIL;
  const ComPtr<IBaseArray> list = ReadArray(data, u"arMemsUin");
  for (UINT i = 0; i < CountOf(list.get()); ++i) {
    const ComPtr<IBaseData> member = ArrayItem(list.get(), i);
    if (HasDword(member.get(), u"dwMemUin")) m_members[ReadDword(member.get(), u"dwMemUin")] = member;
  }
  return S_OK;
}

HRESULT CDiscuss::UpdateMember(BOOL add, DWORD uin, BOOL* changed) {
  if (changed) *changed = 0;
  if (uin == 0) return E_INVALIDARG;
  if (add) {
    // A member already held keeps its record, and with it the status and name gathered so far.
    // OnInfoReply relies on this when it passes the whole server list through here, and on 0 being
    // refused.
    if (!m_members.count(uin)) {
      ComPtr<IBaseData> member = NewData();
      if (!member) return E_OUTOFMEMORY;
      (void)member->SetDword(u"dwMemUin", uin);
      m_members[uin] = member;
    }
  } else {
    m_members.erase(uin);
  }
  if (changed) *changed = 1;
  return S_OK;
}

// Changes the local record only; Rename is what asks the server. Event and commit mark follow only
// when the text differs.
HRESULT CDiscuss::SetName(BSTR name) {
  const ComPtr<IBaseData> data = Record();
  if (!data) return E_FAIL;
  const QString text = ToQString(name, true);
  const QString old = ReadStr(data.get(), u"strDiscussName");
  (void)data->SetStr(u"strDiscussName", BaseData::Wide(text));
  if (text != old) {
    Raise(DiscussEvent::kInfoChanged);
    MarkChanged();
  }
  return S_OK;
}

// Takes name and announced sequence number from the account's list. The "@dwDisSeq" stored here is
// the announced one, kept apart from "dwDisSeq", which stands for the information really fetched.
HRESULT CDiscuss::SetBasicInfo(IBaseData* info) {
  const ComPtr<IBaseData> data = Record();
  if (!data) return E_FAIL;
  if (info) {
    (void)BaseData::CopyValue(info, data.get(), u"strDiscussName", u"strDiscussName");
    (void)BaseData::CopyValue(info, data.get(), u"@dwDisSeq", u"@dwDisSeq");
  }
  MarkChanged();
  return S_OK;
}

HRESULT CDiscuss::NeedsInfo(BOOL* needs) {
  if (!needs) return E_FAIL;
  const ComPtr<IBaseData> data = Record();
  if (!data) return E_FAIL;
  const DWORD held = ReadDword(data.get(), u"dwDisSeq", 0);
  const DWORD announced = ReadDword(data.get(), u"@dwDisSeq", 1);
  *needs = ReadStr(data.get(), u"strDiscussName").isEmpty() || held == 0 || held < announced;
  return S_OK;
}

// ---- requests ---------------------------------------------------------------------------

HRESULT CDiscuss::Rename(BSTR name, IKeyedSinkBase* callback) {
  const ComPtr<IBaseData> data = Record();
  // An unchanged name is answered at once, inside this call, and nothing is sent.
  if (data && ReadStr(data.get(), u"strDiscussName") == ToQString(name, true)) {
    if (callback) (void)callback->OnResult(CallbackResult::Success, m_id, nullptr);
    return S_OK;
  }
  return RequestRename(name, callback);
}

HRESULT CDiscuss::RequestRename(BSTR name, IKeyedSinkBase* callback) {
  if (m_renamePending) return E_PENDING;
  QString text = ToQString(name, true);
  // Line breaks are taken out so that the name stays on one line.
  text.remove(u'\r');
  text.remove(u'\n');
  const ComPtr<IBaseData> request = NewRequest();
  if (!request) return E_FAIL;
  (void)request->SetDword(u"dwDiscussFlag", 0);
  (void)request->SetDword(u"dwDiscussFlagMask", 0);
  (void)request->SetStr(u"strDiscussName", BaseData::Wide(text));
  if (FAILED(SendRequest(DiscussSub::kRename, request.get()))) return E_FAIL;
  // Flag and call-back are set after a good send, so a failed one does not block later renames.
  m_renamePending = true;
  m_renameCallback = ComPtr<IKeyedSinkBase>(callback);
  return S_OK;
}

HRESULT CDiscuss::RequestInfo(IKeyedSinkBase* callback) {
  // A reply under way serves everyone who asks meanwhile, so a second request would only repeat
  // it.
  if (m_infoWaiters.Busy()) {
    m_infoWaiters.Add(callback);
    return S_OK;
  }
  const ComPtr<IBaseData> request = NewRequest();
  if (!request || FAILED(SendRequest(DiscussSub::kInfo, request.get()))) return E_FAIL;
  m_infoWaiters.Add(callback);
  return S_OK;
}

// Turns the caller's member records into the three fields the codec sends: "dwMemUin" becomes
// "dwGroupMemUin" and "@cRelation" becomes "cBuddyRelation". Operation 1 is sent as 1 and
// everything else as 2. The call-back is held until the reply, the time-out or a cancel.
HRESULT CDiscuss::RequestModifyMembers(IBaseArray* members, LONG operation, IKeyedSinkBase* callback) {
  if (m_membersPending) return E_PENDING;
  // An empty list has no element 0, so this one test covers both the empty list and a null first
  // element.
  if (!members || !ArrayItem(members, 0)) return E_INVALIDARG;
  if (!Record()) return E_FAIL;
  ComPtr<IBaseArray> list = NewArray();
  if (!list) return E_OUTOFMEMORY;
  std::set<DWORD> taken;
  for (UINT i = 0; i < CountOf(members); ++i) {
    const ComPtr<IBaseData> member = ArrayItem(members, i);
    DWORD uin = 0;
    if (!member || FAILED(member->GetDword(u"dwMemUin", &uin)) || taken.count(uin)) continue;
    // An element without all three fields is not sent: the field coder would refuse the
    // whole request for one incomplete element.
    BYTE relation = 0;
    DWORD group = 0;
    if (FAILED(member->GetByte(u"@cRelation", &relation)) || FAILED(member->GetDword(u"dwGroupId", &group))) continue;
    ComPtr<IBaseData> entry;
    if (FAILED(list->CreateData(entry.Put())) || !entry) return E_OUTOFMEMORY;
    (void)entry->SetDword(u"dwGroupMemUin", uin);
    (void)entry->SetByte(u"cBuddyRelation", relation);
    (void)entry->SetDword(u"dwGroupId", group);
    // Noted only once the entry is complete, so an incomplete element does not shut out a later
    // complete one with the same number. Given A, A again and B without a group, one entry for A
    // is sent.
    taken.insert(uin);
  }
  // Happens when every element was skipped as incomplete or without a number; an empty member
  // change is not sent.
  if (taken.empty()) return E_INVALIDARG;
  const ComPtr<IBaseData> request = NewRequest();
  if (!request) return E_FAIL;
  (void)request->SetArray(u"arrayGroupMemIDList", list.get());
  (void)request->SetByte(u"cGroupMemOpTyp", operation == 1 ? 1 : 2);
  if (FAILED(SendRequest(DiscussSub::kMembers, request.get()))) return E_FAIL;
  m_membersPending = true;
  m_membersCallback = ComPtr<IKeyedSinkBase>(callback);
  return S_OK;
}

HRESULT CDiscuss::Quit(IKeyedSinkBase* callback) {
  (void)RequestQuit(callback);
  return S_OK;
}

HRESULT CDiscuss::RequestQuit(IKeyedSinkBase* callback) {
  // Later callers join the leave request under way and get the same answer from OnQuitReply.
  if (m_quitWaiters.Busy()) {
    m_quitWaiters.Add(callback);
    return S_OK;
  }
  const ComPtr<IBaseData> request = NewRequest();
  if (!request || FAILED(SendRequest(DiscussSub::kQuit, request.get()))) return E_FAIL;
  m_quitWaiters.Add(callback);
  return S_OK;
}

// ---- replies ----------------------------------------------------------------------------

HRESULT CDiscuss::OnReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return E_FAIL;
  WORD sub = 0;
  // Without a sub-command there is no telling which request was answered, so nothing is touched.
  if (FAILED(reply->GetWord(u"wSubCmdNo:", &sub))) return S_OK;
  const ComPtr<CDiscuss> self(this);  // a call-back may drop the manager's reference
  switch (sub) {
    case DiscussSub::kMembers:
      OnMembersReply(reply);
      break;
    case DiscussSub::kInfo:
      OnInfoReply(reply, request);
      break;
    case DiscussSub::kRename:
      OnRenameReply(reply);
      break;
    case DiscussSub::kQuit:
      OnQuitReply(reply);
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT CDiscuss::OnTimeOut(IBaseData* request) {
  WORD sub = 0;
  // There is no reply to look at, so the sub-command is taken from the request that was sent.
  if (!request || FAILED(request->GetWord(u"wSubCmdNo:", &sub))) return E_UNEXPECTED;
  const ComPtr<CDiscuss> self(this);
  switch (sub) {
    case DiscussSub::kMembers: {
      // As in the reply handlers, call-back and flag are cleared before the call, so the caller
      // may try again from within it.
      const ComPtr<IKeyedSinkBase> callback = std::move(m_membersCallback);
      m_membersCallback.reset();
      m_membersPending = false;
      if (callback) (void)callback->OnResult(CallbackResult::TimeOut, m_id, nullptr);
      break;
    }
    case DiscussSub::kInfo:
      m_infoWaiters.Fire(CallbackResult::TimeOut, m_id, nullptr);
      break;
    case DiscussSub::kRename: {
      const ComPtr<IKeyedSinkBase> callback = std::move(m_renameCallback);
      m_renameCallback.reset();
      m_renamePending = false;
      if (callback) (void)callback->OnResult(CallbackResult::TimeOut, m_id, nullptr);
      break;
    }
    case DiscussSub::kQuit:
      m_quitWaiters.Fire(CallbackResult::TimeOut, m_id, nullptr);
      break;
    default:
      break;
  }
  return S_OK;
}

void CDiscuss::OnRenameReply(IBaseData* reply) {
  const auto [code, data] = ReplyResult(reply);
  const ComPtr<IKeyedSinkBase> callback = std::move(m_renameCallback);
  m_renameCallback.reset();
  m_renamePending = false;
  // Asked for before the caller is told, so a further information request from its call-back joins
  // this one.
  if (code == CallbackResult::Success) (void)RequestInfo(nullptr);  // the new name comes with the information
  if (callback) (void)callback->OnResult(code, m_id, data.get());
}

void CDiscuss::OnMembersReply(IBaseData* reply) {
  const auto [code, data] = ReplyResult(reply);
  const ComPtr<IKeyedSinkBase> callback = std::move(m_membersCallback);
  m_membersCallback.reset();
  m_membersPending = false;
  // The caller hears first, before the refresh or removal below. For a discussion just created,
  // this is the call that reaches the manager's OnMembersStep.
  if (callback) (void)callback->OnResult(code, m_id, data.get());
  if (code == CallbackResult::Success)
    (void)Refresh(nullptr);
  else if (ReadDword(reply, u"dwRetCode") == kDiscussGone)
    RemoveFromManager();
}

void CDiscuss::OnInfoReply(IBaseData* reply, IBaseData* request) {
  const auto [code, data] = ReplyResult(reply);
  if (code != CallbackResult::Success) {
    m_infoWaiters.Fire(code, m_id, data.get());
    // The server no longer knows the discussion, so it leaves the manager, but only after the
    // waiters have their answer.
    if (ReadDword(reply, u"dwRetCode") == kDiscussGone) RemoveFromManager();
    return;
  }
  const ComPtr<IBaseData> stored = Record();
  if (stored) {
    (void)stored->SetDword(u"dwDisUin", ReadDword(request, u"dwGroupId", m_id));
    (void)stored->SetStr(u"strDiscussName", BaseData::Wide(ReadStr(reply, u"strDiscussName")));
  }
  std::set<DWORD> listed;
  const ComPtr<IBaseArray> list = ReadArray(reply, u"arrayGroupMemList");
  for (UINT i = 0; i < CountOf(list.get()); ++i) {
    const ComPtr<IBaseData> entry = ArrayItem(list.get(), i);
    const DWORD uin = ReadDword(entry.get(), u"dwGroupMemUin");
    // Entries without a number read as 0 and are refused here, so the lookup below always finds a
    // member object.
    if (FAILED(UpdateMember(TRUE, uin, nullptr))) continue;
    listed.insert(uin);
    IBaseData* member = m_members[uin].get();
    const DWORD relation = ContactUtil::GetRelationType(m_services, uin);
    if (relation == 1 || relation == 3)
      (void)member->SetStr(u"strDiscMemberName", BaseData::Wide(ContactName(m_services, uin)));
    (void)member->SetDword(u"cDisMemFlag", ReadByte(entry.get(), u"cGroupMemFlag"));
  }
  // Members the server no longer lists go now, after the loop, so those who stay keep their
  // records. With 1, 2, 3 held and 2, 3, 4 listed, 4 was added above and 1 goes here; an empty
  // list removes all.
  std::erase_if(m_members, [&](const auto& member) { return !listed.count(member.first); });
  // The record is current before anyone hears of it.
  if (stored) (void)BaseData::CopyValue(stored.get(), stored.get(), u"@dwDisSeq", u"dwDisSeq");
  // Saved before waiters and sinks are called, so whoever reads the record from a call-back sees
  // the new members.
  SaveMembers();
  MarkChanged();
  m_infoWaiters.Fire(CallbackResult::Success, m_id, data.get());
  Raise(DiscussEvent::kInfoChanged);
  Raise(DiscussEvent::kMembersChanged);
}

void CDiscuss::OnQuitReply(IBaseData* reply) {
  const auto [code, data] = ReplyResult(reply);
  const DWORD retCode = ReadDword(reply, u"dwRetCode");
  // A discussion that is already gone counts as left, although the waiters still get the server's
  // error code for it.
  const bool gone = retCode == 0 || retCode == kDiscussGone;
  // Detached before the waiters are called, so answers to other requests no longer come back to a
  // discussion the user has left.
  if (gone) m_adapter->Detach();
  m_quitWaiters.Fire(code, m_id, data.get());
  if (gone) RemoveFromManager();
}

// ---- member names and statuses ----------------------------------------------------------

HRESULT CDiscuss::LoadMemberNames(IKeyedSinkBase* callback) {
  if (m_nameWaiters.Busy()) {
    m_nameWaiters.Add(callback);
    return S_FALSE;
  }
  const auto info = FindService<IContactInfoCore>(m_services);
  if (!info) return E_FAIL;
  std::vector<DWORD> wanted;
  for (const auto& [uin, member] : m_members) {
    if (g_firstNameLoad || ContactName(m_services, uin).isEmpty()) wanted.push_back(uin);
    if (wanted.size() > kNamesPerFetch) break;
  }
  g_firstNameLoad = false;
  const auto answerNow = [&] {
    if (callback) (void)callback->OnResult(CallbackResult::Success, m_id, nullptr);
    return S_OK;
  };
  if (wanted.empty()) return answerNow();
  ComPtr<IBaseArray> uins = NewArray();
  if (!uins) return E_OUTOFMEMORY;
  for (DWORD uin : wanted) (void)uins->AddDword(uin);  // the map is ascending already
  DWORD cookie = 0;
  const HRESULT hr = info->RequestBasicInfo(uins.get(), m_namesSink->Sink(), &cookie);
  // Taken as "already done" and not as an error, so the call-back still gets its Success.
  if (hr == E_INVALIDARG) return answerNow();  // nobody in the list needs fetching
  if (FAILED(hr)) {
    msglog::Assert(u"?!"_s);
    return hr;
  }
  m_nameWaiters.Add(callback);
  return S_OK;
}

// Passes the service's result code on to all who joined; the names themselves are not stored here
// but read by ContactName when needed.
void CDiscuss::OnNamesFetched(LONG code) { m_nameWaiters.Fire(code, m_id, nullptr); }

// Asks for the members' statuses and keeps the cycle going: the reply comes to OnStatusReply,
// which sets the timer, and the timer calls this again while m_watching is set. The flag is set
// only once the request has been accepted.
HRESULT CDiscuss::WatchMemberStatus() {
  if (m_members.empty()) return E_FAIL;
  ComPtr<IBaseArray> uins = NewArray();
  const auto statuses = FindService<IContactStatusMgr>(m_services);
  if (!uins || !statuses) return E_FAIL;
  for (const auto& [uin, member] : m_members) (void)uins->AddDword(uin);
  if (FAILED(statuses->UpdateGroupMembersStatus(m_id, uins.get(), m_statusReply->Sink()))) return E_FAIL;
  m_watching = true;
  return S_OK;
}

// No timer is stopped; with the flag down, a reply or timer still to come ends the cycle by
// itself.
HRESULT CDiscuss::StopWatchMemberStatus() {
  m_watching = false;
  return S_OK;
}

void CDiscuss::OnStatusReply(LONG code, DWORD key, IBaseData* data) {
  // The request was sent under m_id, so an answer with another key does not belong to this
  // discussion.
  if (key != m_id) return;
  UINT interval = kStatusIntervalMs;
  WORD seconds = 0;
  if (code == CallbackResult::Success && data && SUCCEEDED(data->GetWord(u"wUpdateListInterval", &seconds)))
    interval = UINT(seconds) * 1000;
  // Checked here because watching may have stopped while the request was out. Otherwise the next
  // round is set even after an error, at 30 seconds. An interval of 60 seconds gives 60000 ms,
  // while 10 seconds is raised to 30000 ms.
  if (!m_watching) return;
  (void)Timer::KillTimer(m_refreshTimer.get(), 0);
  (void)Timer::SetOnceTimer(std::max(interval, kStatusIntervalMs), m_refreshTimer.get(), 0);
}

}  // namespace discuss
