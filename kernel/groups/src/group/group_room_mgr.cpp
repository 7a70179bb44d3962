/*
 * Keeps the stored room records of one group in step with the server and lets other code read and
 * edit them. A fetch goes out through the reply adapter, and the answer or time-out comes back to
 * the dispatch methods, which pick the handler by the sub-command in the original request. A good
 * reply is merged into the store, and the callers that waited are then told the outcome. Init has
 * to run first, because it sets the group number and opens the store that the other methods work
 * on.
 */
#include "group/group_room_mgr.h"

#include <map>
#include <vector>

#include "group/group_data.h"
#include "group/group_info_mgr.h"
#include "group/group_store.h"
#include "interfaces/info_storage.h"
#include "kernel/groups/group_cmd.h"
#include "kernel/groups/group_packets.h"
#include "kernel/join_or_send.h"
#include "shared/base_data.h"

namespace groups {

namespace {

// The keys of a room record that the administrator's settings carry.
constexpr std::initializer_list<const char16_t*> kSettingKeys = {
    u"dwRoomId",      u"strRoomName",       u"strPassWord",  u"strRoomBoard",
    u"wMicOrderTime", u"wRoomMaxUserCount", u"wChatInterval"};

}  // namespace

// The adapter is given this object's address and the two handlers it forwards to, which is why the
// destructor must detach it.
CGroupRoomMgr::CGroupRoomMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(
          CSReplyAdapter<CGroupRoomMgr>::Make(this, &CGroupRoomMgr::DispatchReply, &CGroupRoomMgr::DispatchTimeOut)) {}

// Detaching comes first, so that an answer arriving later cannot reach a destroyed object. Callers
// still waiting then hear "cancelled" instead of being dropped silently.
CGroupRoomMgr::~CGroupRoomMgr() {
  m_adapter->Detach();
  TellWaiters(m_waiters.Take(), GroupResult::Cancelled, m_number, nullptr);
}

// The number is part of the aspect name, so groups do not share records: group 123 uses
// "GroupRoom123". If the aspect cannot be opened, m_store stays null and the methods that need it
// fail.
void CGroupRoomMgr::Init(DWORD number, IGroup* owner) {
  m_owner = ComPtr<IGroup>(owner);
  m_number = number;
  m_store = OpenAspect(m_services, QStringLiteral("User"), QStringLiteral("GroupRoom%1").arg(number));
}

// Take leaves the list empty, so the destructor does not tell the same waiters again. The store
// stays open after a stop.
HRESULT CGroupRoomMgr::OnStop() {
  m_owner.reset();
  TellWaiters(m_waiters.Take(), GroupResult::Cancelled, m_number, nullptr);
  return S_OK;
}

HRESULT CGroupRoomMgr::GetClassInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

// An empty result stands for a missing store as well as a missing record; callers that must tell
// the two apart test m_store first.
ComPtr<IBaseData> CGroupRoomMgr::StoredRecord(DWORD room) const {
  ComPtr<IBaseData> record;
  if (!m_store || FAILED(m_store->GetData(room, record.Put()))) return {};
  return record;
}

bool CGroupRoomMgr::SendGetRoomList() {
  ComPtr<IBaseData> request = NewData();
  ComPtr<IProtocolParseBase> packet;
  if (!request || FAILED(GroupPackets::Create(GroupPacket::GetRoomList, packet.Put()))) return false;
  (void)request->SetDword(u"dwGroupId", m_number);
  return GroupCmd::SendRequest(m_services, GroupCmd::kGetRoomList, request.get(), packet.get(), m_adapter.get());
}

HRESULT CGroupRoomMgr::FetchRoomList(IGroupRequestCallback* callback) {
  return JoinOrSend(m_waiters, callback, S_FALSE, [this] { return SendGetRoomList(); });
}

// Both objects are needed: the request says what was asked, the reply holds the answer. A
// sub-command other than the room list is accepted and ignored.
HRESULT CGroupRoomMgr::DispatchReply(IBaseData* reply, IBaseData* request) {
  WORD sub = 0;
  if (!request || !reply || FAILED(request->GetWord(u"wSubCmdNo:", &sub))) return E_FAIL;
  if (sub == GroupCmd::kGetRoomList) OnRoomListReply(reply);
  return S_OK;
}

// A time-out leaves the stored rooms untouched; the waiters are released, so a later fetch can
// start afresh.
HRESULT CGroupRoomMgr::DispatchTimeOut(IBaseData* request) {
  WORD sub = 0;
  if (!request || FAILED(request->GetWord(u"wSubCmdNo:", &sub))) return E_UNEXPECTED;
  if (sub == GroupCmd::kGetRoomList) TellWaiters(m_waiters.Take(), GroupResult::TimeOut, m_number, nullptr);
  return S_OK;
}

// Makes the store match the reply by walking two id sequences side by side. Rooms in both are
// updated, rooms just in the reply are added and rooms just in the store are removed.
void CGroupRoomMgr::OnRoomListReply(IBaseData* reply) {
  const ComPtr<IBaseData> result = NewData();
  LONG code = ResultCode(reply, result.get(), true);
  if (RetCodeOf(reply) == 0) {
    const ComPtr<IBaseArray> rooms = ReadArray(reply, u"arrayGroupRoomList");
    if (!rooms || !m_store) {
      // Nothing can be merged: the list is left as it was and the waiters hear a failure.
      TellWaiters(m_waiters.Take(), GroupResult::Failed, m_number, result.get());
      return;
    }
    // The map sorts the reply by room id, which the walk below depends on; the server's order does
    // not matter.
    std::map<DWORD, ComPtr<IBaseData>> merged;
    UINT count = 0;
    (void)rooms->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> element;
      if (FAILED(rooms->GetData(i, element.Put()))) continue;
      const DWORD room = ReadDword(element.get(), u"dwRoomId");
      // When a room id occurs twice in the reply, its first usable element wins.
      if (merged.count(room)) continue;
      ComPtr<IBaseData> record = NewData();
      if (!record) continue;
      CopyKeys(element.get(), record.get(), kSettingKeys);
      CopyKeys(element.get(), record.get(), {u"wRoomUserCount"});
      merged.emplace(room, std::move(record));
    }
    ComPtr<IBaseArray> ids;
    std::vector<DWORD> stored;
    // If the ids cannot be read, the stored list counts as empty and each room of the reply goes
    // through the create branch.
    if (SUCCEEDED(m_store->GetIdList(ids.Put()))) stored = BaseData::DwordsOf(ids.get());
    auto s = stored.begin();
    // Needs the stored ids in ascending order. With {2, 5, 7} stored and {2, 3, 7} received: 2 is
    // updated, 3 is created because it lies before 5, 5 is removed because it lies before 7, and 7
    // is updated.
    for (auto m = merged.begin(); m != merged.end();) {
      if (s != stored.end() && *s < m->first) {
        (void)m_store->RemoveData(*s++);
      } else if (s != stored.end() && *s == m->first) {
        // Writes into the existing record where it can be read, and puts the new record in its
        // place otherwise.
        if (const ComPtr<IBaseData> record = StoredRecord(*s))
          (void)m->second->CopyTo(record.get());
        else
          (void)m_store->SetData(m->first, m->second.get());
        ++s;
        ++m;
      } else {
        ComPtr<IBaseData> record;
        if (SUCCEEDED(m_store->GetOrCreateData(m->first, record.Put())) && record)
          (void)m->second->CopyTo(record.get());
        ++m;
      }
    }
    // Stored ids above the last received one remain here. An empty room list in the reply
    // therefore clears the store.
    for (; s != stored.end(); ++s) (void)m_store->RemoveData(*s);
  }
  (void)MarkChanged();
  // Every waiter hears the outcome once: -2 with the room list applied, -3/-4 otherwise.
  TellWaiters(m_waiters.Take(), code, m_number, result.get());
}

// Rooms whose record cannot be read are left out, and an empty list is still a success. The out
// parameter is written on success alone.
HRESULT CGroupRoomMgr::GetRoomList(IBaseArray** rooms) {
  if (!rooms) return E_POINTER;
  ComPtr<IBaseArray> ids;
  if (!m_store || FAILED(m_store->GetIdList(ids.Put())) || !ids) return E_FAIL;
  ComPtr<IBaseArray> out = NewArray();
  if (!out) return E_OUTOFMEMORY;
  for (DWORD id : BaseData::DwordsOf(ids.get()))
    if (const ComPtr<IBaseData> record = StoredRecord(id)) (void)out->AddData(record.get());
  *rooms = out.Detach();
  return S_OK;
}

// Hands out the result of CopyOf, not the stored record as GetRoomList does; changes are meant to
// go through ModifyRoom.
HRESULT CGroupRoomMgr::GetRoom(DWORD room, IBaseData** record) {
  if (!record) return E_POINTER;
  const ComPtr<IBaseData> stored = StoredRecord(room);
  if (!stored) return E_FAIL;
  *record = CopyOf(stored.get()).Detach();
  return *record ? S_OK : E_OUTOFMEMORY;
}

HRESULT CGroupRoomMgr::MarkChanged() { return m_store ? m_store->SetModified() : E_FAIL; }

// Replaces a room that already exists: the old record is removed and a new one is built from the
// setting keys, so a former wRoomUserCount is not carried over.
HRESULT CGroupRoomMgr::AddRoom(DWORD room, IBaseData* data) {
  if (room == 0 || !data) return E_INVALIDARG;
  if (!m_store) return E_FAIL;
  if (StoredRecord(room)) {
    Log(2, u"DORASSERT", QStringLiteral("增加房间之前，居然已经存在了！"));
    (void)m_store->RemoveData(room);
  }
  ComPtr<IBaseData> record = NewData();
  if (!record) return E_OUTOFMEMORY;
  CopyKeys(data, record.get(), kSettingKeys);
  (void)m_store->SetData(room, record.get());
  (void)m_store->SetModified();
  return S_OK;
}

// Overlays the setting keys on the stored record. wRoomUserCount is not among them, so the count
// from the last fetch survives an edit.
HRESULT CGroupRoomMgr::ModifyRoom(DWORD room, IBaseData* data) {
  if (room == 0 || !data) return E_INVALIDARG;
  if (!m_store) return E_FAIL;
  const ComPtr<IBaseData> record = StoredRecord(room);
  if (!record) {
    Log(2, u"DORASSERT", QStringLiteral("此房间居然不存在！"));
    // S_FALSE passes a SUCCEEDED test; a caller that must know whether the room existed has to
    // compare with S_OK. DeleteRoom answers the same way.
    return S_FALSE;
  }
  CopyKeys(data, record.get(), kSettingKeys);
  (void)m_store->SetData(room, record.get());
  (void)m_store->SetModified();
  return S_OK;
}

HRESULT CGroupRoomMgr::DeleteRoom(DWORD room) {
  if (room == 0) return E_INVALIDARG;
  if (!m_store) return E_FAIL;
  if (!StoredRecord(room)) {
    Log(2, u"DORASSERT", QStringLiteral("此房间居然不存在！"));
    return S_FALSE;
  }
  (void)m_store->RemoveData(room);
  (void)m_store->SetModified();
  return S_OK;
}

}  // namespace groups
