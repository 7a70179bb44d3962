/*
 * Keeps one group's members as records in an information store, keyed by Uin, and answers
 * questions by combining them with the contact service's data. UpdateMemberList brings the store
 * in line with a list reply and takes in the roles that SetMemberIdentity parked in m_pending.
 * Init must run first, since without m_store the record lookups come back empty. Status polling is
 * a loop: StartStatusSweep lists the Uins, SendNextBatch asks for a slice, and OnStatusReply sets
 * the timer whose tick, OnStatusPollTimer, sends the next slice or begins a new sweep.
 */
#include "group/group_member_mgr.h"

#include <vector>

#include "common/timer.h"
#include "group/group_data.h"
#include "group/group_store.h"
#include "interfaces/contact_info.h"
#include "interfaces/info_storage.h"
#include "kernel/answer_value.h"
#include "kernel/contacts/contact_util.h"
#include "port/messages.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

namespace groups {

namespace {

constexpr DWORD kAdminBit = 1;
constexpr DWORD kOwnerBit = 2;
constexpr DWORD kRelationBuddy = 1;

ComPtr<IBaseData> ContactInfoOf(const ServiceSource& services, DWORD uin) {
  const auto info = FindService<IContactInfoCore>(services);
  ComPtr<IBaseData> record;
  if (!info || FAILED(info->GetContactInfo(uin, 1, record.Put()))) return {};
  return record;
}

}  // namespace

CGroupMemberMgr::CGroupMemberMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_pollSink(OwnerTimerSink<CGroupMemberMgr>::Make(this, &CGroupMemberMgr::OnStatusPollTimer)),
      m_statusSink(OwnerKeyedSink<CGroupMemberMgr>::Make(this, &CGroupMemberMgr::OnStatusReply)),
      m_statusEvents(CreateMemberSink<CContactStatusSink<CGroupMemberMgr>>(this)),
      m_infoSink(OwnerKeyedSink<CGroupMemberMgr>::Make(this, &CGroupMemberMgr::OnMembersInfoResult)) {
  m_statusEvents->m_callback1 = &CGroupMemberMgr::OnContactIMStatusEvt;
  m_statusEventsRegistered = CsCmd::RegisterExtension(uuidof<IContactIMStatusEvt>(), nullptr,
                                                      static_cast<IContactIMStatusEvt*>(m_statusEvents.get()));
}

// Requests and registrations are cancelled first, then the sinks are detached, because they were
// made with a plain pointer to this object and must not call into it once it is gone. The waiters
// come last and hear Cancelled.
CGroupMemberMgr::~CGroupMemberMgr() {
  (void)Timer::KillTimer(m_pollSink.get(), 0);
  if (m_polling) (void)StopStatusPolling();
  if (m_statusEventsRegistered)
    (void)CsCmd::UnregisterExtension(uuidof<IContactIMStatusEvt>(),
                                     static_cast<IContactIMStatusEvt*>(m_statusEvents.get()));
  if (const auto info = FindService<IContactInfoCore>(m_services))
    (void)info->CancelBasicInfoRequests(m_infoSink.get());
  m_pollSink->Detach();
  m_statusSink->Detach();
  ReleaseCallbackSink(m_statusEvents);
  m_infoSink->Detach();
  TellWaitersCancelled();
}

void CGroupMemberMgr::TellWaitersCancelled() {
  for (const ComPtr<IGroupRequestCallback>& waiter : m_infoWaiters.Take())
    (void)waiter->OnResult(GroupResult::Cancelled, m_number, nullptr);
}

// The manager holds a counted reference to its group while the group holds one to the manager;
// OnStop breaks this ring, without which neither count could reach zero. Number 12345 opens
// "Group12345".
void CGroupMemberMgr::Init(DWORD number, IGroup* owner) {
  m_owner = ComPtr<IGroup>(owner);
  m_number = number;
  m_store = OpenAspect(m_services, QStringLiteral("User"), QStringLiteral("Group%1").arg(number));
}

HRESULT CGroupMemberMgr::OnStop() {
  m_owner.reset();
  return S_OK;
}

HRESULT CGroupMemberMgr::GetClassInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

ComPtr<IBaseData> CGroupMemberMgr::StoredRecord(DWORD uin) const {
  ComPtr<IBaseData> record;
  if (!m_store || FAILED(m_store->GetData(uin, record.Put()))) return {};
  return record;
}

ComPtr<IBaseArray> CGroupMemberMgr::StoredUins() const {
  ComPtr<IBaseArray> uins;
  if (!m_store || FAILED(m_store->GetIdList(uins.Put()))) return {};
  return uins;
}

// Builds a Uin-ordered map from the reply, then walks it beside the stored Uins, which must be in
// ascending order too. With 1, 3, 5 stored and 3, 4 in the reply, 1 is removed, 3 updated, 4
// added, and 5 removed by the closing loop. An empty list in the reply thus removes every stored
// record.
HRESULT CGroupMemberMgr::UpdateMemberList(IBaseData* reply, BOOL firstLogin, DWORD* owner) {
  if (!reply) return E_POINTER;
  const ComPtr<IBaseArray> list = ReadArray(reply, u"arrayGroupMemList");
  if (!list) return E_FAIL;
  if (!m_store) return E_FAIL;
  std::map<DWORD, ComPtr<IBaseData>> merged;
  UINT count = 0;
  (void)list->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    if (FAILED(list->GetData(i, element.Put()))) continue;
    const DWORD uin = ReadDword(element.get(), u"dwGroupMemUin");
    const DWORD flag = ReadDword(element.get(), u"cGroupMemFlag");
    const DWORD room = ReadDword(element.get(), u"dwGroupMemRoomId");
    // The store is left alone until the map is complete, so running out of memory here keeps the
    // old records.
    ComPtr<IBaseData> record = NewData();
    if (!record) return E_OUTOFMEMORY;
    (void)record->SetDword(u"dwUin", uin);
    (void)record->SetDword(u"dwGroupMemIdentity", flag);
    (void)record->SetDword(u"dwGroupMemLessonStatus", 0);
    (void)record->SetDword(u"dwGroupMemRoomId", room);
    // The owner is taken from each element, not from the finished map: if several carry the bit
    // the last one stands, and if none does, m_ownerUin and *owner keep their earlier values.
    if (flag & kOwnerBit) {
      (void)SetOwnerUin(uin);
      if (owner) *owner = uin;
    }
    merged.emplace(uin, std::move(record));  // a Uin listed twice keeps its first record
  }

  const std::vector<DWORD> stored = BaseData::DwordsOf(StoredUins().get());
  const ComPtr<IBaseArray> newMembers = NewArray();
  auto pendingOf = [this](DWORD uin) -> IBaseData* {
    const auto it = m_pending.find(uin);
    return it == m_pending.end() ? nullptr : it->second.get();
  };
  // Parked values go in first and the reply's second, so for a key in both, such as
  // dwGroupMemIdentity, the reply wins.
  auto storeNew = [&](DWORD uin, IBaseData* record) {
    ComPtr<IBaseData> fresh = NewData();
    if (!fresh) return;
    if (IBaseData* pending = pendingOf(uin)) (void)pending->CopyTo(fresh.get());
    (void)record->CopyTo(fresh.get());
    (void)m_store->SetData(uin, fresh.get());
    if (newMembers) (void)newMembers->AddDword(uin);
  };
  auto s = stored.begin();
  auto m = merged.begin();
  while (m != merged.end()) {
    if (s != stored.end() && *s < m->first) {
      (void)m_store->RemoveData(*s++);
    } else if (s != stored.end() && *s == m->first) {
      if (const ComPtr<IBaseData> record = StoredRecord(*s)) {
        if (IBaseData* pending = pendingOf(*s)) (void)pending->CopyTo(record.get());
        (void)m->second->CopyTo(record.get());
      } else {
        storeNew(m->first, m->second.get());
      }
      ++s;
      ++m;
    } else {
      storeNew(m->first, m->second.get());
      ++m;
    }
  }
  for (; s != stored.end(); ++s) (void)m_store->RemoveData(*s);

  UINT added = 0;
  if (newMembers) (void)newMembers->GetCount(&added);
  if (!firstLogin && added > 0) (void)FetchMembersInfo(newMembers.get(), nullptr);
  // Entries for Uins the reply didn't list are dropped as well, so a parked role lasts no longer
  // than the next merged list.
  m_pending.clear();
  return S_OK;
}

// A role for a member not yet stored is parked in m_pending, where a second change to the same Uin
// reuses the first record, until UpdateMemberList merges it.
HRESULT CGroupMemberMgr::SetMemberIdentity(DWORD uin, DWORD identity) {
  ComPtr<IBaseData> record = StoredRecord(uin);
  if (!record) {
    ComPtr<IBaseData>& pending = m_pending[uin];
    if (!pending) pending = NewData();
    record = pending;
  }
  if (record) (void)record->SetDword(u"dwGroupMemIdentity", identity);
  // Tests the whole map, not this Uin: while any member is parked, a change to a stored one asks
  // for the group info too.
  if (!m_pending.empty() && m_owner) {
    ComPtr<IGroupInfoMgr> info;
    if (SUCCEEDED(m_owner->GetInfoMgr(info.Put())) && info) (void)info->FetchInfo(nullptr);
  }
  (void)MarkChanged();
  return S_OK;
}

// Ownership is decided by m_ownerUin, not by kOwnerBit in the record. The owner gets admin FALSE
// even with identity 3, another member with identity 1 gets admin TRUE, and one with identity 2
// gets neither.
HRESULT CGroupMemberMgr::GetMemberRole(DWORD uin, BOOL* admin, BOOL* owner) {
  if (admin) *admin = FALSE;
  if (owner) *owner = FALSE;
  const ComPtr<IBaseData> record = StoredRecord(uin);
  if (!record) return E_FAIL;
  if (uin == m_ownerUin) {
    if (owner) *owner = TRUE;
  } else if (admin) {
    *admin = (ReadDword(record.get(), u"dwGroupMemIdentity") & kAdminBit) ? TRUE : FALSE;
  }
  return S_OK;
}

HRESULT CGroupMemberMgr::GetSelfRole(BOOL* admin, BOOL* owner) {
  if (!admin && !owner) return E_INVALIDARG;
  return GetMemberRole(ContactUtil::GetSelfUin(m_services), admin, owner);
}

HRESULT CGroupMemberMgr::GetOwnerUin(DWORD* uin) { return AnswerValue(uin, m_ownerUin); }

HRESULT CGroupMemberMgr::SetOwnerUin(DWORD uin) {
  if (uin == m_ownerUin) return S_FALSE;
  m_ownerUin = uin;
  return S_OK;
}

// A member without a contact name is shown as the Uin in digits. The caller owns the string and
// frees it with SysFreeString.
HRESULT CGroupMemberMgr::GetMemberName(DWORD uin, BSTR* name) {
  if (!name) return E_INVALIDARG;
  if (!StoredRecord(uin)) return E_FAIL;
  QString text = ReadStr(ContactInfoOf(m_services, uin).get(), u"strName");
  if (text.isEmpty()) text = QString::number(uin);
  *name = BStr(text).Detach();
  return S_OK;
}

// For buddies and the user the contact service is asked, with 255 when it has no answer; the
// stored "@wStatus" counts for the rest. If a record lacks that value, *status stays as the caller
// set it.
HRESULT CGroupMemberMgr::GetMemberStatus(DWORD uin, WORD* status) {
  if (!status) return E_INVALIDARG;
  if (ContactUtil::GetRelationType(m_services, uin) == kRelationBuddy || uin == ContactUtil::GetSelfUin(m_services)) {
    WORD known = 255;
    if (!ContactUtil::GetContactStatus(m_services, uin, known)) known = 255;
    *status = known;
    return S_OK;
  }
  const ComPtr<IBaseData> record = StoredRecord(uin);
  if (!record) return E_INVALIDARG;
  WORD stored = 0;
  if (SUCCEEDED(record->GetWord(u"@wStatus", &stored))) *status = stored;
  return S_OK;
}

// Contact fields go in first and the group record on top, so the group's values win on a shared
// key. Membership isn't required: an unknown Uin still yields a record, possibly an empty one.
HRESULT CGroupMemberMgr::GetMemberInfo(DWORD uin, IBaseData** info) {
  if (!info) return E_POINTER;
  const auto core = FindService<IContactInfoCore>(m_services);
  if (!core) return E_FAIL;
  ComPtr<IBaseData> out = NewData();
  if (!out) return E_OUTOFMEMORY;
  ComPtr<IBaseData> contact;
  if (SUCCEEDED(core->GetContactInfo(uin, 1, contact.Put())) && contact) (void)contact->CopyTo(out.get());
  if (const ComPtr<IBaseData> record = StoredRecord(uin)) (void)record->CopyTo(out.get());
  *info = out.Detach();
  return S_OK;
}

HRESULT CGroupMemberMgr::GetMemberHeadIndex(DWORD uin, WORD* index) {
  if (!index) return E_INVALIDARG;
  const ComPtr<IBaseData> contact = ContactInfoOf(m_services, uin);
  if (!contact) return E_FAIL;
  *index = ReadWord(contact.get(), u"wHeadIndex");
  return S_OK;
}

// Both sources are needed: the store shows membership, the contact record holds the value.
// Anything other than 2 is reported as 1, so 0 becomes 1.
HRESULT CGroupMemberMgr::GetMemberGender(DWORD uin, BYTE* gender) {
  if (!gender) return E_INVALIDARG;
  const ComPtr<IBaseData> contact = ContactInfoOf(m_services, uin);
  if (!StoredRecord(uin) || !contact) return E_FAIL;
  *gender = ReadByte(contact.get(), u"cGender") == 2 ? 2 : 1;
  return S_OK;
}

HRESULT CGroupMemberMgr::GetMember(DWORD uin, IBaseData** member) {
  if (!member) return E_POINTER;
  const ComPtr<IBaseData> record = StoredRecord(uin);
  if (!record) return E_FAIL;
  *member = CopyOf(record.get()).Detach();
  return *member ? S_OK : E_OUTOFMEMORY;
}

// Members whose info can't be built are skipped. Without the contact service that is every one,
// and the result is an empty array.
HRESULT CGroupMemberMgr::GetMemberList(IBaseArray** members) {
  if (!members) return E_POINTER;
  const ComPtr<IBaseArray> uins = StoredUins();
  if (!uins) return E_FAIL;
  ComPtr<IBaseArray> out = NewArray();
  if (!out) return E_OUTOFMEMORY;
  for (DWORD uin : BaseData::DwordsOf(uins.get())) {
    ComPtr<IBaseData> info;
    if (SUCCEEDED(GetMemberInfo(uin, info.Put())) && info) (void)out->AddData(info.get());
  }
  *members = out.Detach();
  return S_OK;
}

HRESULT CGroupMemberMgr::CheckSelfIdentity() {
  if (!FindService<IIMInfoStorage>(m_services)) return E_POINTER;
  if (!m_store) return S_OK;
  ComPtr<IBaseData> record;
  (void)m_store->GetOrCreateData(ContactUtil::GetSelfUin(m_services), record.Put());
  return S_OK;
}

HRESULT CGroupMemberMgr::MarkChanged() { return m_store ? m_store->SetModified() : E_FAIL; }

// Changes stored members only. For an unknown Uin it logs that the person has no group record and
// returns S_FALSE, where SetMemberIdentity would park the value.
HRESULT CGroupMemberMgr::SetMemberValue(DWORD uin, const char16_t* key, DWORD value) {
  if (uin == 0) return E_INVALIDARG;
  if (!m_store) return E_FAIL;
  const ComPtr<IBaseData> record = StoredRecord(uin);
  if (!record) {
    Log(2, u"DORASSERT", QStringLiteral("居然不存在这个人的群信息"));
    return S_FALSE;
  }
  (void)record->SetDword(key, value);
  (void)m_store->SetData(uin, record.get());
  (void)m_store->SetModified();
  return S_OK;
}

HRESULT CGroupMemberMgr::SetMemberRoomId(DWORD uin, DWORD room) {
  return SetMemberValue(uin, u"dwGroupMemRoomId", room);
}

HRESULT CGroupMemberMgr::SetMemberLessonStatus(DWORD uin, DWORD status) {
  return SetMemberValue(uin, u"dwGroupMemLessonStatus", status);
}

// The callback joins m_infoWaiters only after the request was accepted, so on an error return it
// isn't called and the caller must report the failure itself.
HRESULT CGroupMemberMgr::FetchMembersInfo(IBaseArray* uins, IGroupRequestCallback* callback) {
  if (!uins) return E_POINTER;
  const auto core = FindService<IContactInfoCore>(m_services);
  if (!core) return E_FAIL;
  DWORD cookie = 0;
  const HRESULT hr = core->RequestBasicInfo(uins, m_infoSink.get(), &cookie);
  if (FAILED(hr)) {
    if (hr != E_INVALIDARG) Log(2, u"DORASSERT", QStringLiteral("real failed?!"));
    return E_FAIL;
  }
  m_infoWaiters.Add(callback);
  return S_OK;
}

// A missing member list is refused by FetchMembersInfo's null check and ends in the Failed
// callback too. The return is S_OK in each case, so it tells nothing of the outcome.
HRESULT CGroupMemberMgr::FetchAllMembersInfo(IGroupRequestCallback* callback) {
  const ComPtr<IBaseArray> uins = StoredUins();
  if (FAILED(FetchMembersInfo(uins.get(), callback)) && callback)
    (void)callback->OnResult(GroupResult::Failed, m_number, nullptr);  // the caller hears an outcome all the same
  return S_OK;
}

void CGroupMemberMgr::OnMembersInfoResult(LONG code, DWORD, IBaseData*) {
  for (const ComPtr<IGroupRequestCallback>& waiter : m_infoWaiters.Take())
    (void)waiter->OnResult(code, m_number, nullptr);
}

HRESULT CGroupMemberMgr::FetchLastLoginTimes(IGroupRequestCallback* callback) {
  const ComPtr<IBaseArray> uins = StoredUins();
  if (!uins) return E_FAIL;
  ComPtr<IGroupAdmMgr> adm;
  if (!m_owner || FAILED(m_owner->GetAdmMgr(adm.Put())) || !adm) return E_FAIL;
  (void)adm->UpdateUserLastLoginTime(uins.get(), callback);
  return S_OK;
}

HRESULT CGroupMemberMgr::OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData* record) {
  if (event != kStatusEventChanged) return S_OK;
  if (!record) return E_INVALIDARG;
  // Goes on only when the user's own status changed and the user is now offline; the members'
  // stored statuses are then set to 0 rather than left as last polled.
  if (uin != ContactUtil::GetSelfUin(m_services) || ContactUtil::IsContactOnline(m_services, uin)) return S_OK;
  for (DWORD member : BaseData::DwordsOf(StoredUins().get()))
    if (const ComPtr<IBaseData> stored = StoredRecord(member)) (void)stored->SetWord(u"@wStatus", 0);
  return S_OK;
}

void CGroupMemberMgr::RestartPollTimer(DWORD intervalMs) {
  (void)Timer::KillTimer(m_pollSink.get(), 0);
  (void)Timer::SetTimer(intervalMs, m_pollSink.get(), 0);
}

// m_polling is set only after the first batch was accepted, and OnStatusPollTimer ignores ticks
// while it is false.
HRESULT CGroupMemberMgr::StartStatusPolling() {
  RestartPollTimer(kPollTimerMs);
  if (!StartStatusSweep()) return E_FAIL;
  m_polling = true;
  return S_OK;
}

HRESULT CGroupMemberMgr::StopStatusPolling() {
  (void)Timer::KillTimer(m_pollSink.get(), 0);
  // Cleared so that a reply still to come can't set the timer again through OnStatusReply.
  m_polling = false;
  if (const auto statuses = FindService<IContactStatusMgr>(m_services)) {
    (void)statuses->CancelGroupStatusRequest(m_number);
    (void)statuses->CancelGroupStatusSink(m_number, m_statusSink.get());
  }
  return S_OK;
}

// With 450 members the batches are 200, 200 and 50. Callers check that the list isn't empty, as an
// empty batch would be sent otherwise.
bool CGroupMemberMgr::SendNextBatch() {
  if (!m_pollList) return false;
  const auto statuses = FindService<IContactStatusMgr>(m_services);
  if (!statuses) return false;
  UINT count = 0;
  (void)m_pollList->GetCount(&count);
  const UINT take = std::min(count, kBatchSize);
  ComPtr<IBaseArray> batch = NewArray();
  if (!batch) return false;
  for (UINT i = 0; i < take; ++i) {
    DWORD uin = 0;
    if (SUCCEEDED(m_pollList->GetDword(i, &uin))) (void)batch->AddDword(uin);
  }
  if (FAILED(statuses->UpdateGroupMembersStatus(m_number, batch.get(), m_statusSink.get()))) return false;
  // Taken off only after the request was accepted, so a refused batch stays at the front for the
  // next tick. Index 0 is right each time because the rest move up.
  for (UINT i = 0; i < take; ++i) (void)m_pollList->RemoveAt(0);
  return true;
}

bool CGroupMemberMgr::StartStatusSweep() {
  m_pollList = StoredUins();
  UINT count = 0;
  if (m_pollList) (void)m_pollList->GetCount(&count);
  m_sweepSize = count;
  if (count == 0) return false;
  if (!FindService<IContactStatusMgr>(m_services)) return false;
  m_sweepStart = GetTickCount();
  return SendNextBatch();
}

void CGroupMemberMgr::OnStatusPollTimer() {
  if (!m_polling) return;
  UINT left = 0;
  if (m_pollList) (void)m_pollList->GetCount(&left);
  if (left == 0 || !FindService<IContactStatusMgr>(m_services)) {
    (void)StartStatusSweep();
    return;
  }
  (void)SendNextBatch();
}

// Sets the pace. After a success with Uins left, the next batch goes out through a zero timer; a
// failure or the end of a sweep waits m_pollInterval instead.
void CGroupMemberMgr::OnStatusReply(LONG code, DWORD key, IBaseData* data) {
  if (key != m_number) return;
  // Seconds become milliseconds: 600 gives 600000, and the largest WORD, 65535, gives 65535000,
  // which still fits a DWORD.
  if (code == GroupResult::Success && data) m_pollInterval = DWORD(ReadWord(data, u"wUpdateListInterval")) * 1000;
  UINT left = 0;
  if (m_pollList) (void)m_pollList->GetCount(&left);
  if (code == GroupResult::Success && left > 0) {
    if (m_polling) RestartPollTimer(0);  // the next batch follows at once
    return;
  }
  if (left == 0) {
    m_sweepEnd = GetTickCount();
    QString name;
    if (m_owner) {
      ComPtr<IBaseData> info;
      if (SUCCEEDED(m_owner->GetInfo(info.Put()))) name = ReadStr(info.get(), u"strGroupName");
    }
    // Logs how many ms the sweep took. The four-argument arg fills all places in one pass, so a %2
    // inside a group name stays as it is. The unsigned difference holds even if GetTickCount
    // wrapped once in between.
    Log(2, u"ROOMLog",
        QStringLiteral("\r\n拉取群(%1(%2), 人数%3)成员状态耗时(ms)=%4\r\n")
            .arg(name.isEmpty() ? QString::number(m_number) : name, QString::number(m_number),
                 QString::number(m_sweepSize), QString::number(m_sweepEnd - m_sweepStart)));
  }
  if (m_polling) {
    // An interval of 60000 is raised to 300000 here, while 600000 stays.
    m_pollInterval = std::max(m_pollInterval, kMinPollIntervalMs);
    RestartPollTimer(m_pollInterval);
  }
}

}  // namespace groups
