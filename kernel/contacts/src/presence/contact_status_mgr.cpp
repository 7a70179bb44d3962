/*
 * Keeps one status record per uin, fed by server replies, pushes and local changes, and tells the
 * status event sinks when a record changes. Requests go out under one command with a sub-command
 * for their kind; OnReply and OnTimeOut read that sub-command back from the request and complete
 * the waiters kept for it. Online status passes through SetStatus and rich status items through
 * CommitRichItems, which both drop unchanged values before firing. Timers drive the buddy poll,
 * the temporary online marks and the automatic status. SetSelfUin has to come before calls that
 * change the own status, since they use the stored number.
 */
#include "presence/contact_status_mgr.h"

#include <algorithm>

#include "common/timer.h"
#include "common/vec_sink.h"
#include "kernel/extension_provider.h"
#include "port/messages.h"
#include "presence/presence_util.h"
#include "presence/status_codecs.h"
#include "shared/buffer.h"

using namespace Qt::StringLiterals;

namespace presence {
namespace {

constexpr const char16_t* kTag = u"CSLog";
constexpr WORD kStatusCommand = 6;
constexpr UINT kTempOnlineMinutes = 3;

QString Uin(DWORD uin) { return QString::number(uin); }

// A missing codec, a missing body and a failed decode all give null, so callers need one check.
ComPtr<IBaseData> Decode(IProtocolParseBase* codec, IBuffer* body) {
  ComPtr<IBaseData> data;
  if (!codec || !body || FAILED(codec->Decode(body, data.Put(), nullptr))) return {};
  return data;
}

}  // namespace

// m_automatic is built from m_services and m_timers, so both have to be declared before it in the
// class.
CContactStatusMgr::CContactStatusMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(
          CSReplyAdapter<CContactStatusMgr>::Make(this, &CContactStatusMgr::OnReply, &CContactStatusMgr::OnTimeOut)),
      m_timers(OwnerTimerSink<CContactStatusMgr>::Make(this, &CContactStatusMgr::OnTimer)),
      m_automatic(m_services, m_timers.get(),
                  {[this] { return OwnStatus(); }, [this](WORD status) { return ChangeSelfStatus(status); }}) {}

CContactStatusMgr::~CContactStatusMgr() {
  // The call-back objects are detached first, so that no late reply or tick reaches an object that
  // is being destroyed.
  m_adapter->Detach();
  m_timers->Detach();
  m_contactWaiters.Clear();
  m_groupWaiters.Clear();
  m_addWaiters.Clear();
  m_removeWaiters.Clear();
}

// --- records and events -------------------------------------------------------------------

IBaseData* CContactStatusMgr::Record(DWORD uin) {
  // operator[] inserts an empty slot for an unknown uin, so merely asking for a record creates
  // one, with status 0 and two empty item lists.
  ComPtr<IBaseData>& record = m_records[uin];
  if (!record) {
    record = NewData();
    if (!record) {
      // Takes the empty slot out again, so that later lookups find no null record in the map.
      m_records.erase(uin);
      return nullptr;
    }
    record->SetWord(u"@wStatus", 0);
    record->SetWord(u"@wPreviousStatus", 0);
    ComPtr<IBaseArray> items;
    (void)record->CreateArray(u"arRSItems", items.Put());
    (void)record->CreateArray(u"arPreviousRSItems", items.Put());
  }
  // The pointer is borrowed: the reference stays with m_records and the caller must not release
  // it.
  return record.get();
}

// Sinks run inside this call, so callers write the record before firing; a sink that asks
// GetStatus then sees the new value.
void CContactStatusMgr::FireEvent(LONG event, DWORD uin, IBaseData* record) {
  for (IContactIMStatusEvt* sink : CVecSink<IContactIMStatusEvt>())
    (void)sink->OnContactIMStatusEvt(event, uin, record);
}

// Callers edit the returned list and pass it to CommitRichItems, which compares it with the stored
// one. An unknown uin gives an empty list and leaves a new record behind.
ComPtr<IBaseArray> CContactStatusMgr::CopyItems(DWORD uin) {
  ComPtr<IBaseArray> copy = NewArray();
  IBaseData* record = Record(uin);
  const ComPtr<IBaseArray> items = ReadArray(record, u"arRSItems");
  if (copy && items) (void)items->CopyTo(copy.get());
  return copy;
}

void CContactStatusMgr::CommitRichItems(DWORD uin, IBaseArray* items) {
  IBaseData* record = Record(uin);
  if (!record || !items) return;
  const ComPtr<IBaseArray> current = ReadArray(record, u"arRSItems");
  // An equal list ends here, so callers may commit without checking first whether they changed
  // anything.
  if (current && current->Compare(items) == S_OK) return;
  // `current` keeps the old list alive while new arrays are created under both names, so its items
  // can still be copied to arPreviousRSItems.
  ComPtr<IBaseArray> previous;
  ComPtr<IBaseArray> next;
  if (FAILED(record->CreateArray(u"arPreviousRSItems", previous.Put())) ||
      FAILED(record->CreateArray(u"arRSItems", next.Put())))
    return;
  if (current) (void)current->CopyTo(previous.get());
  (void)items->CopyTo(next.get());
  FireEvent(kStatusEventRichChanged, uin, record);
}

// Sets the online status and fires the change event; S_FALSE means that nothing was changed.
// `force` lets an offline status through in spite of a temporary online mark: pushes and local
// changes use it, replies to status requests do not.
HRESULT CContactStatusMgr::SetStatus(DWORD uin, WORD status, bool force) {
  IBaseData* record = Record(uin);
  if (!record) return E_OUTOFMEMORY;
  const WORD old = ReadWord(record, u"@wStatus");
  if (old == status) return S_FALSE;
  const bool goingOffline = !OnlineStatus::IsOnline(status);
  if (goingOffline && !force) {
    // With a mark of 2 minutes left, for example, an unforced offline status is dropped and the
    // contact stays online.
    const auto mark = m_tempOnline.find(uin);
    if (mark != m_tempOnline.end() && mark->second > 0) return S_FALSE;
  }
  // These details are cleared before the new status is written. If there were rich items, their
  // event fires first, while the record still shows the old status.
  if (goingOffline) {
    const ComPtr<IBaseArray> none = NewArray();
    CommitRichItems(uin, none.get());
    record->SetDword(u"@dwClientVer", 0);
    record->SetByte(u"@cSourceType", 0);
  }
  record->SetWord(u"@wPreviousStatus", old);
  record->SetWord(u"@wStatus", status);
  FireEvent(kStatusEventChanged, uin, record);
  // A change of the own status to kOnline starts the automatic status, and a change to another
  // one, offline included, stops it. A uin of 0 means that none has been set.
  if (uin == m_selfUin && m_selfUin != 0) {
    Log(kTag, u"自己状态切换\t从%1到\t%2"_s.arg(old).arg(status));
    if (status == OnlineStatus::kOnline)
      m_automatic.Start();
    else
      m_automatic.Stop();
  }
  return S_OK;
}

// Takes over one status record. SetStatus deals with the status and its event; client version and
// source type follow and fire an event of their own if either was copied. The result speaks of
// these two fields only, so S_FALSE can come with a changed status.
HRESULT CContactStatusMgr::ApplyStatusRecord(IBaseData* data, bool force) {
  if (!HasType(data, u"dwUin", BVT_DWORD) || !HasType(data, u"cStatus", BVT_BYTE)) {
    Assert(u"不会吧，关键字段都没有？！"_s);
    return E_FAIL;
  }
  const DWORD uin = ReadDword(data, u"dwUin");
  (void)SetStatus(uin, ReadByte(data, u"cStatus"), force);
  IBaseData* record = Record(uin);
  if (!record) return E_OUTOFMEMORY;
  bool copied = false;
  // Without the comparison, each poll would copy the same value and raise an event for an
  // unchanged contact.
  if (!BaseData::IsValueEqual(data, record, u"dwClientVer", u"@dwClientVer"))
    copied = BaseData::CopyValue(data, record, u"dwClientVer", u"@dwClientVer") || copied;
  if (!BaseData::IsValueEqual(data, record, u"cSourceType", u"@cSourceType"))
    copied = BaseData::CopyValue(data, record, u"cSourceType", u"@cSourceType") || copied;
  if (!copied) return S_FALSE;
  FireEvent(kStatusEventChanged, uin, record);
  return S_OK;
}

// --- IContactStatusMgr ----------------------------------------------------------------------

HRESULT CContactStatusMgr::GetStatus(DWORD uin, WORD* status) {
  if (!status) return E_INVALIDARG;
  // A uin without a record reads as status 0; unlike Record, this lookup adds none.
  const auto it = m_records.find(uin);
  *status = it == m_records.end() ? WORD(0) : ReadWord(it->second.get(), u"@wStatus");
  return S_OK;
}

HRESULT CContactStatusMgr::GetRichStatusItems(DWORD uin, IBaseArray** items) {
  if (!items) return E_INVALIDARG;
  ComPtr<IBaseArray> copy = CopyItems(uin);
  if (!copy) return E_OUTOFMEMORY;
  *items = copy.Detach();
  return S_OK;
}

// Asks for one page of buddy states. A null source asks with an empty cookie, for the first page;
// OnBuddyReply passes its reply, whose cookie leads to the next page.
HRESULT CContactStatusMgr::SendBuddyPage(IBaseData* cookieSource) {
  ComPtr<IBaseData> request;
  if (!CSRequest::Create(kStatusCommand, 0, 0, request.Put())) return E_FAIL;
  request->SetWord(u"CS_PageSize", 0);
  CBuffer cookie;
  if (cookieSource) (void)BaseData::GetMem(cookieSource, u"CS_bufCookie", cookie);
  request->SetMem(u"CS_bufCookie", cookie.IsEmpty() ? nullptr : cookie.GetBuffer());
  const HRESULT hr = SendData<CStatusCodec>(request.get(), m_adapter.get(), WORD(0));
  return FAILED(hr) ? hr : S_OK;
}

// While waiters are pending, a new caller joins them instead of sending a second request. Past
// kBusyRequestLimitMs they are cancelled and a fresh request goes out.
HRESULT CContactStatusMgr::UpdateBuddyStatus(ISinkHelper* sink) {
  if (m_buddyWaiters.IsBusy()) {
    const DWORD now = GetTickCount();
    if (!m_buddyStampSet) {
      m_buddyStamp = now;
      m_buddyStampSet = true;
    }
    // The unsigned difference stays right when GetTickCount wraps after about 49.7 days: from
    // 0xFFFFFF00 to 0x100 it gives 0x200, which is 512 ms.
    if (now - m_buddyStamp <= kBusyRequestLimitMs) {
      Log(kTag, u"嘘，正在更新好友状态！"_s, kLogDetail);
      if (sink) m_buddyWaiters.Add(sink);
      return S_OK;
    }
    // The request is given up: its waiters hear that it was cancelled.
    m_buddyStamp = now;
    m_buddyWaiters.Cancel();
  }
  if (FAILED(SendBuddyPage(nullptr))) {
    Log(kTag, u"更新好友状态，发包失败！"_s);
    return E_FAIL;
  }
  // The first page counts as 1. The sink is added only after the send succeeded, so a caller who
  // got E_FAIL is not kept as a waiter.
  m_buddyPages = 1;
  m_buddyWaiters.Add(sink);
  return S_OK;
}

HRESULT CContactStatusMgr::CancelUpdateBuddyStatus(ISinkHelper* sink) { return m_buddyWaiters.Withdraw(sink); }

// `op` is 1 to add and 2 to remove, as in RichWaiters. The type travels as one byte and the
// waiters are looked up by that byte later, so types have to stay below 256.
HRESULT CContactStatusMgr::SendRichStatus(BYTE op, WORD type, const QString& info) {
  ComPtr<IBaseData> request;
  if (!CSRequest::Create(kStatusCommand, 3, 0, request.Put())) return E_FAIL;
  request->SetByte(u"cOpType", op);
  request->SetByte(u"cRichStatusType", BYTE(type & 0xFF));
  request->SetStr(u"strRichStatusInfo", BaseData::Wide(info));
  return SendData<CStatusCodec>(request.get(), m_adapter.get(), WORD(3));
}

HRESULT CContactStatusMgr::AddRichStatus(WORD type, IBaseData* item, IKeyedSinkBase* sink) {
  // The default type + 1 is sure to differ from `type`, so an item without wRichStatus is refused:
  // for type 3 it reads as 4.
  if (!item || ReadWord(item, u"wRichStatus", WORD(type + 1)) != type) return E_FAIL;
  if (m_addWaiters.JoinKey(type, sink)) return S_OK;
  ComPtr<IBaseArray> items = CopyItems(m_selfUin);
  if (!items) return E_OUTOFMEMORY;
  bool found = false;
  bool changed = false;
  const UINT count = CountOf(items.get());
  for (UINT i = 0; i < count; ++i) {
    const ComPtr<IBaseData> current = ArrayItem(items.get(), i);
    if (!current || ReadWord(current.get(), u"wRichStatus") != type) continue;
    found = true;
    if (current->Compare(item) != S_OK) {
      (void)item->CopyTo(current.get());
      changed = true;
    }
  }
  if (!found) {
    changed = SUCCEEDED(items->AddData(item));
  }
  // Adding an item that is already there with the same content also ends here, before anything is
  // sent or the sink is kept.
  if (!changed) return E_FAIL;
  // The change shows locally at once, ahead of the server's answer. OnRichReply and OnTimeOut only
  // complete the sinks and leave the list as it is.
  CommitRichItems(m_selfUin, items.get());
  return m_addWaiters.AddWhenSent(SendRichStatus(1, type, ReadStr(item, u"strInfo")), type, sink);
}

HRESULT CContactStatusMgr::CancelAddRichStatus(WORD type, IKeyedSinkBase* sink) {
  m_addWaiters.RemoveSink(type, sink);
  return S_OK;
}

HRESULT CContactStatusMgr::RemoveRichStatus(WORD type, IKeyedSinkBase* sink) {
  if (m_removeWaiters.JoinKey(type, sink)) return S_OK;
  ComPtr<IBaseArray> items = CopyItems(m_selfUin);
  const UINT count = CountOf(items.get());
  // index == count stands for "not found" and also keeps the loop going: with 3 items and a match
  // at 1, index becomes 1 and item 2 is not read.
  UINT index = count;
  for (UINT i = 0; i < count && index == count; ++i)
    if (ReadWord(ArrayItem(items.get(), i).get(), u"wRichStatus", WORD(type + 1)) == type) index = i;
  if (index == count) return E_FAIL;
  (void)items->RemoveAt(index);
  CommitRichItems(m_selfUin, items.get());
  return m_removeWaiters.AddWhenSent(SendRichStatus(2, type, QString()), type, sink);
}

HRESULT CContactStatusMgr::CancelRemoveRichStatus(WORD type, IKeyedSinkBase* sink) {
  m_removeWaiters.RemoveSink(type, sink);
  return S_OK;
}

HRESULT CContactStatusMgr::UpdateGroupMembersStatus(DWORD group, IBaseArray* uins, IKeyedSinkBase* sink) {
  if (!uins || CountOf(uins) == 0) return E_INVALIDARG;
  if (m_groupWaiters.IsPending(group)) {
    const DWORD now = GetTickCount();
    if (!m_groupStampSet) {
      m_groupStamp = now;
      m_groupStampSet = true;
    }
    if (now - m_groupStamp <= kBusyRequestLimitMs) {
      Log(kTag, u"嘘，正在更新群(%1)成员状态！"_s.arg(group), kLogDetail);
      m_groupWaiters.AddSink(group, sink);
      return S_OK;
    }
    m_groupStamp = now;
    // Callers still waiting for this group hear Cancelled, then a new request is made below.
    CancelGroupWaiters(group);
  }
  // If the filter leaves nobody, the result is the same E_INVALIDARG as for an empty input, and no
  // sink is kept.
  const std::vector<DWORD> members = NonBuddies(m_services, uins, true);
  if (members.empty()) return E_INVALIDARG;
  ComPtr<IBaseData> request;
  if (!CSRequest::Create(kStatusCommand, 4, 0, request.Put())) return E_FAIL;
  request->SetArray(u"arUinList", DwordArray(members).get());
  request->SetDword(u"dwGroupId", group);
  if (FAILED(SendData<CStatusCodec>(request.get(), m_adapter.get(), WORD(4)))) {
    Log(kTag, u"CsUpdateStatusByList FAIL!"_s);
    return E_FAIL;
  }
  m_groupWaiters.AddSink(group, sink);
  return S_OK;
}

void CContactStatusMgr::CancelGroupWaiters(DWORD group) {
  m_groupWaiters.CompleteKey(CallbackResult::Cancelled, group, nullptr);
}

// Only the caller's own sink goes; other callers of the group still hear the result.
HRESULT CContactStatusMgr::CancelGroupStatusSink(DWORD group, IKeyedSinkBase* sink) {
  // A null sink stands for the whole request, so every waiter of the group is cancelled.
  if (!sink) return CancelGroupStatusRequest(group);
  m_groupWaiters.RemoveSink(group, sink);
  return S_OK;
}

HRESULT CContactStatusMgr::CancelGroupStatusRequest(DWORD group) {
  CancelGroupWaiters(group);
  return S_OK;
}

HRESULT CContactStatusMgr::UpdateContactStatus(DWORD uin, IKeyedSinkBase* sink) {
  // Waiters are keyed by uin, so a second caller for the same uin shares the request already under
  // way.
  if (m_contactWaiters.JoinKey(uin, sink)) return S_OK;
  ComPtr<IBaseData> request;
  if (!CSRequest::Create(kStatusCommand, 1, uin, request.Put())) return E_FAIL;
  const HRESULT hr = SendData<CStatusCodec>(request.get(), m_adapter.get(), WORD(1));
  if (FAILED(hr)) return hr;
  m_contactWaiters.AddSink(uin, sink);
  return S_OK;
}

HRESULT CContactStatusMgr::CancelUpdateContactStatus(IKeyedSinkBase* sink) { return m_contactWaiters.Withdraw(sink); }

HRESULT CContactStatusMgr::SetAutoChangeConfig(IBaseData* config) { return m_automatic.SetConfig(config); }

HRESULT CContactStatusMgr::GetAutoChangeConfig(IBaseData** config) { return m_automatic.GetConfig(config); }

// --- IContactSelfStatus ---------------------------------------------------------------------

HRESULT CContactStatusMgr::SetSelfUin(DWORD uin) {
  m_selfUin = uin;
  return S_OK;
}

// Answers nothing while no own uin is set, so that m_automatic can tell this from a status of 0.
std::optional<WORD> CContactStatusMgr::OwnStatus() {
  if (m_selfUin == 0) return std::nullopt;
  WORD status = 0;
  (void)GetStatus(m_selfUin, &status);
  return status;
}

HRESULT CContactStatusMgr::ChangeSelfStatus(WORD status) {
  WORD old = 0;
  (void)GetStatus(m_selfUin, &old);
  (void)SetStatus(m_selfUin, status, true);
  if (!OnlineStatus::IsOnline(status)) {
    Log(kTag, u"自己下线了，设置所有好友为离线！"_s);
    // The uins are collected first, because SetStatus fires events and a sink may add records
    // while the map would be under iteration. The forced call below also overrides temporary
    // online marks.
    std::vector<DWORD> known;
    for (const auto& [uin, record] : m_records) known.push_back(uin);
    for (DWORD uin : known) (void)SetStatus(uin, OnlineStatus::kOffline, true);
  }
  // The server is told only of a move between two different online states. Going online from
  // offline, or the other way, is stored here but not sent.
  if (status != old && OnlineStatus::IsOnline(status) && OnlineStatus::IsOnline(old)) {
    ComPtr<IBaseData> request;
    if (!CSRequest::Create(kStatusCommand, 2, 0, request.Put())) return E_FAIL;
    request->SetByte(u"cStatus", BYTE(status));
    if (FAILED(SendData<CStatusCodec>(request.get(), m_adapter.get(), WORD(2)))) return E_FAIL;
    Log(kTag, u"设置自己状态为：%1，并上报Server！"_s.arg(status));
  } else {
    Log(kTag, u"设置自己状态为：%1，不用上报Server！"_s.arg(status), kLogDetail);
  }
  return S_OK;
}

HRESULT CContactStatusMgr::SetTempOnline(DWORD uin) {
  WORD status = 0;
  (void)GetStatus(uin, &status);
  if (OnlineStatus::IsOnline(status)) {
    Log(kTag, u"%1本来就是在线滴！"_s.arg(Uin(uin)), kLogDetail);
    return S_FALSE;
  }
  // If SetTimer returns 0 the flag stays false, so the next call tries again.
  if (!m_tempTimerRunning) m_tempTimerRunning = Timer::SetTimer(60000, m_timers.get(), kTempOnlineTimer) != 0;
  Log(kTag, u"将%1设置为临时在线，同时启动定时器！"_s.arg(Uin(uin)), kLogDetail);
  // The mark ends at the third tick of a timer shared by all marks: 3, 2, 1, erased. If that timer
  // was already running, the first tick may come early, so the mark lasts between two and three
  // minutes.
  m_tempOnline[uin] = kTempOnlineMinutes;
  (void)SetStatus(uin, OnlineStatus::kOnline, true);
  return S_OK;
}

int CContactStatusMgr::TempOnlineMinutes(DWORD uin) const {
  const auto it = m_tempOnline.find(uin);
  return it == m_tempOnline.end() ? 0 : it->second;
}

// An expired mark is only erased. The contact stays online until a later offline status, which
// SetStatus then lets through.
void CContactStatusMgr::TickTempOnline() {
  for (auto it = m_tempOnline.begin(); it != m_tempOnline.end();) {
    if (--it->second <= 0)
      it = m_tempOnline.erase(it);
    else
      ++it;
  }
  if (m_tempOnline.empty()) {
    (void)Timer::KillTimer(m_timers.get(), kTempOnlineTimer);
    m_tempTimerRunning = false;
  }
}

// --- IIMComponent and call-backs ------------------------------------------------------------

HRESULT CContactStatusMgr::OnStart() {
  m_automatic.LoadConfig();
  return S_OK;
}

HRESULT CContactStatusMgr::OnStop() {
  (void)Timer::KillTimer(m_timers.get(), 0);
  (void)Timer::CancelPostCall(m_timers.get(), 0);
  // Left true after the timers are killed, the flag would keep SetTempOnline from starting its
  // timer after a restart.
  m_tempTimerRunning = false;
  m_automatic.TimersKilled();
  m_addWaiters.Clear();
  m_removeWaiters.Clear();
  return S_OK;
}

HRESULT CContactStatusMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_INVALIDARG;
  return ProvideSelfAs<IIMLoginEventSink, ICSReceiverSink, IContactRelationEvt>(this, pointId, provider, E_NOINTERFACE);
}

// 0xFF01 carries a contact's online status and 0xFF02 one change to its rich items; S_FALSE marks
// sub-commands that are not handled here.
HRESULT CContactStatusMgr::OnReceive(DWORD subCommand, IBaseData*, IBuffer* body) {
  if (subCommand == 0xFF01) {
    ComPtr<IProtocolParseBase> codec;
    if (FAILED(CPacketFieldCoder::Create<CStatusPushCodec>(codec.Put()))) return E_FAIL;
    const ComPtr<IBaseData> push = Decode(codec.get(), body);
    return push ? ApplyStatusRecord(push.get(), true) : E_FAIL;
  }
  if (subCommand != 0xFF02) return S_FALSE;
  ComPtr<IProtocolParseBase> codec;
  if (FAILED(CPacketFieldCoder::Create<CRichStatusPushCodec>(codec.Put()))) return E_FAIL;
  const ComPtr<IBaseData> push = Decode(codec.get(), body);
  if (!push) return E_FAIL;
  const DWORD uin = ReadDword(push.get(), u"dwUin");
  const WORD type = ReadByte(push.get(), u"cRichStatusType");
  const BYTE op = ReadByte(push.get(), u"cOpType");
  ComPtr<IBaseArray> items = CopyItems(uin);
  if (!items) return E_OUTOFMEMORY;
  const UINT count = CountOf(items.get());
  UINT index = count;
  for (UINT i = 0; i < count && index == count; ++i)
    if (ReadWord(ArrayItem(items.get(), i).get(), u"wRichStatus", WORD(type + 1)) == type) index = i;
  // Op 1 overwrites the item of that type or creates it, op 2 removes it. With nothing to remove,
  // the list stays equal and CommitRichItems fires no event.
  if (op == 1) {
    ComPtr<IBaseData> item = index < count ? ArrayItem(items.get(), index) : ComPtr<IBaseData>();
    if (!item) {
      (void)items->CreateData(item.Put());
      if (item) item->SetWord(u"wRichStatus", type);
    }
    if (item) item->SetStr(u"strInfo", BaseData::Wide(ReadStr(push.get(), u"strRichStatusInfo")));
  } else if (op == 2 && index < count) {
    (void)items->RemoveAt(index);
  }
  CommitRichItems(uin, items.get());
  return S_OK;
}

HRESULT CContactStatusMgr::OnRelationChanged(DWORD uin, DWORD oldType, DWORD newType) {
  // Only a new buddy needs a fetch. Cancelling the pending call before posting again lets five
  // buddies added in quick succession end in one refresh.
  if (oldType != RelationType::kNone || newType != RelationType::kBuddy) return S_OK;
  Log(kTag, u"%1好友关系变更引发状态拉取！"_s.arg(Uin(uin)), kLogDetail);
  (void)Timer::CancelPostCall(m_timers.get(), kRelationRefreshCall);
  (void)Timer::PostCall(m_timers.get(), kRelationRefreshCall);
  return S_OK;
}

void CContactStatusMgr::OnTimer(UINT id) {
  switch (id) {
    case kPollTimer:
      (void)UpdateBuddyStatus(nullptr);
      break;
    case kTempOnlineTimer:
      TickTempOnline();
      break;
    case AutoStatus::kCheckTimer:
      m_automatic.RunAutoStatusCheck();
      break;
    case AutoStatus::kRestoreTimer:
      m_automatic.RunRestoreCheck();
      break;
    case kRelationRefreshCall:
      // UpdateBuddyStatus would otherwise just join a running request, which may have been sent
      // before the new buddy was added.
      m_buddyWaiters.Cancel();
      (void)UpdateBuddyStatus(nullptr);
      break;
    default:
      break;
  }
}

// --- replies --------------------------------------------------------------------------------

HRESULT CContactStatusMgr::OnReply(IBaseData* reply, IBaseData* request) {
  if (!request || ReadWord(request, u"wCsCmdNo:") != kStatusCommand) return E_FAIL;
  // The request decides the route, not the reply. The default 0xFFFF makes a missing field end in
  // E_FAIL instead of passing for sub-command 0.
  switch (ReadWord(request, u"wSubCmdNo:", 0xFFFF)) {
    case 0:
      OnBuddyReply(reply, request);
      break;
    case 1:
      OnContactReply(reply, request);
      break;
    // No waiters are kept for this report, so its result is only logged; a reply without dwRetCode
    // counts as an error.
    case 2:
      CSReply::LogCallbackResult(
          ReadDword(reply, u"dwRetCode", 1) == 0 ? CallbackResult::Success : CallbackResult::ServerError, kTag,
          u"上报自己状态"_s, FailPrompt(reply).get());
      break;
    case 3:
      OnRichReply(reply, request);
      break;
    case 4:
      OnGroupReply(reply, request);
      break;
    default:
      return E_FAIL;
  }
  return S_OK;
}

void CContactStatusMgr::OnBuddyReply(IBaseData* reply, IBaseData* request) {
  // A reply without a return code reads as 0xFFFFFFFF and so counts as failed.
  const DWORD code = ReadDword(reply, u"dwRetCode", 0xFFFFFFFF);
  if (code != 0) {
    Log(kTag, u"拉取状态出错，返回码：0x%1"_s.arg(code, 0, 16));
    FinishBuddyRequest(CallbackResult::ServerError, FailPrompt(reply).get(), 0);
    return;
  }
  const ComPtr<IBaseArray> list = ReadArray(reply, u"arStatusList");
  const UINT count = CountOf(list.get());
  Log(kTag, u"拉取到%1位好友状态。"_s.arg(count), kLogDetail);
  for (UINT i = 0; i < count; ++i)
    if (const ComPtr<IBaseData> item = ArrayItem(list.get(), i)) (void)ApplyStatusRecord(item.get(), false);
  CBuffer cookie;
  (void)BaseData::GetMem(reply, u"CS_bufCookie", cookie);
  if (!cookie.IsEmpty()) {
    // More buddies follow on the next page; the waiters hear once the last page is in. A
    // cookie that does not move on, or pages without end, would keep them waiting for ever.
    Log(kTag, u"需要接力？！"_s, kLogDetail);
    CBuffer asked;
    (void)BaseData::GetMem(request, u"CS_bufCookie", asked);
    // m_buddyPages starts at 1, so a limit of 3 would allow two follow-up pages.
    const bool endless = cookie.ToByteArray() == asked.ToByteArray() || m_buddyPages >= kMaxBuddyPages;
    if (!endless && SUCCEEDED(SendBuddyPage(reply))) {
      ++m_buddyPages;
      // The waiters stay pending and the poll timer is left alone until the last page or a
      // failure.
      return;
    }
    if (endless) Log(kTag, u"好友状态的接力没有尽头，放弃。"_s);
    // Pages already applied stay in the records; only the waiters hear of the failure.
    FinishBuddyRequest(CallbackResult::Failed, nullptr, ReadWord(reply, u"wInterval"));
    return;
  }
  FinishBuddyRequest(CallbackResult::Success, nullptr, ReadWord(reply, u"wInterval"));
}

// Success, error and timeout all end here, so polling goes on after a failed request too.
void CContactStatusMgr::FinishBuddyRequest(LONG code, IBaseData* data, WORD interval) {
  m_buddyWaiters.Complete(code, data);
  RestartPoll(interval);
}

void CContactStatusMgr::RestartPoll(WORD intervalSec) {
  // Polls at most once a minute: an interval of 0 or 30 becomes 60 seconds, 300 stays 300.
  const DWORD seconds = std::max<DWORD>(intervalSec, 60);
  Log(kTag, u"拉状态，起定时器：%1"_s.arg(seconds), kLogDetail);
  (void)Timer::KillTimer(m_timers.get(), kPollTimer);
  (void)Timer::SetTimer(seconds * 1000, m_timers.get(), kPollTimer);
}

void CContactStatusMgr::OnContactReply(IBaseData* reply, IBaseData* request) {
  const DWORD uin = ReadDword(request, u"dwToUin");
  const DWORD code = ReadDword(reply, u"dwRetCode", 0xFFFFFFFF);
  ComPtr<IBaseData> result = FailPrompt(reply);
  if (result) result->SetDword(u"dwRetCode", code);
  if (code != 0) {
    m_contactWaiters.CompleteKey(CallbackResult::ServerError, uin, result.get());
    return;
  }
  // ApplyStatusRecord refuses data without dwUin, so the number is filled in from the request.
  reply->SetDword(u"dwUin", uin);
  (void)ApplyStatusRecord(reply, false);
  m_contactWaiters.CompleteKey(CallbackResult::Success, uin, nullptr);
}

void CContactStatusMgr::OnGroupReply(IBaseData* reply, IBaseData* request) {
  const DWORD group = ReadDword(request, u"dwGroupId");
  if (ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) != 0) {
    if (m_groupWaiters.IsPending(group)) {
      m_groupWaiters.CompleteKey(CallbackResult::ServerError, group, FailPrompt(reply).get());
    }
    return;
  }
  const ComPtr<IBaseArray> list = ReadArray(reply, u"arStatusList");
  const UINT count = CountOf(list.get());
  for (UINT i = 0; i < count; ++i)
    if (const ComPtr<IBaseData> item = ArrayItem(list.get(), i)) (void)ApplyStatusRecord(item.get(), false);
  const ComPtr<IBaseData> result = NewData();
  // The interval is handed to the callers; no group poll is started here.
  if (result) result->SetWord(u"wUpdateListInterval", ReadWord(reply, u"wInterval"));
  // The waiters may have been cancelled while the request was under way. The records are updated
  // all the same and only the completion is skipped.
  if (m_groupWaiters.IsPending(group)) {
    m_groupWaiters.CompleteKey(CallbackResult::Success, group, result.get());
  }
}

// Adding and removing keep separate waiters, so that a reply to one does not complete the sinks of
// the other for the same type.
CKeyedSinkMap* CContactStatusMgr::RichWaiters(BYTE op) {
  if (op == 1) return &m_addWaiters;
  if (op == 2) return &m_removeWaiters;
  return nullptr;
}

void CContactStatusMgr::OnRichReply(IBaseData* reply, IBaseData* request) {
  CKeyedSinkMap* waiters = RichWaiters(ReadByte(request, u"cOpType"));
  if (!waiters) return;
  const DWORD type = ReadByte(request, u"cRichStatusType");
  if (ReadDword(reply, u"dwRetCode", 0xFFFFFFFF) == 0)
    waiters->CompleteKey(CallbackResult::Success, type, nullptr);
  else
    waiters->CompleteKey(CallbackResult::ServerError, type, FailPrompt(reply).get());
}

HRESULT CContactStatusMgr::OnTimeOut(IBaseData* request) {
  // Routes like OnReply, from the request alone. The records keep their last values, and only the
  // waiters learn of the timeout.
  if (!request || ReadWord(request, u"wCsCmdNo:") != kStatusCommand) return E_FAIL;
  switch (ReadWord(request, u"wSubCmdNo:", 0xFFFF)) {
    case 0:
      Log(kTag, u"拉取状态超时"_s);
      FinishBuddyRequest(CallbackResult::TimeOut, nullptr, 0);
      break;
    case 1: {
      const DWORD uin = ReadDword(request, u"dwToUin");
      m_contactWaiters.CompleteKey(CallbackResult::TimeOut, uin, nullptr);
      break;
    }
    case 2:
      Log(kTag, u"上报自己状态超时。"_s);
      break;
    case 3:
      if (CKeyedSinkMap* waiters = RichWaiters(ReadByte(request, u"cOpType"))) {
        const DWORD type = ReadByte(request, u"cRichStatusType");
        waiters->CompleteKey(CallbackResult::TimeOut, type, nullptr);
      }
      break;
    case 4: {
      const DWORD group = ReadDword(request, u"dwGroupId");
      m_groupWaiters.CompleteKey(CallbackResult::TimeOut, group, nullptr);
      break;
    }
    default:
      return E_FAIL;
  }
  return S_OK;
}

}  // namespace presence
