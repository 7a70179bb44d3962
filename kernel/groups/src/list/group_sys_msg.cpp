/*
 * Turns group system notices into local updates and events. Dispatch picks a handler by command;
 * the handler refreshes the group's data, fills an event object and raises a system-message event,
 * in several cases followed by a room event. Events that show a person's name go through
 * ResolveName. If the name is not known locally, the event data is parked in m_deferred and the
 * contact service is asked; OnNameFetched later raises the parked events. A handler must pass
 * ResolveName's answer on to Raise, or the event would be fired twice.
 */
#include "list/group_sys_msg.h"

#include <initializer_list>
#include <utility>

#include "group/group_data.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/contact_info.h"
#include "interfaces/group_managers.h"
#include "interfaces/group_notices.h"
#include "interfaces/stock_question.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/groups/group.h"
#include "kernel/groups/group_events.h"
#include "kernel/groups/room_events.h"
#include "list/contact_names.h"
#include "list/group_managers_of.h"
#include "list/group_mgr.h"
#include "room/room_notices.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace groups;

namespace grouplist {
namespace {

// Group system-message events (OnGroupSysMsgEvent).
constexpr LONG kCreated = 1;
constexpr LONG kGroupEnded = 2;
constexpr LONG kJoinAccepted = 6;
constexpr LONG kJoinRefused = 7;
constexpr LONG kJoinRequest = 8;
constexpr LONG kCreatorChanged = 10;
constexpr LONG kAdminSet = 11;
constexpr LONG kMemberJoined = 12;
constexpr LONG kMemberLeft = 13;

// The event-data key that a resolved name of a kind goes to.
const char16_t* NameKeyOf(LONG kind) {
  // RaiseNamed knows only the kind when a late name arrives, so the kind has to decide the key.
  // Kinds 16 and 17 come from MemberAction; kinds not listed here name an administrator.
  switch (kind) {
    case kGroupEnded:
      return u"strCreatorNickName";
    case kJoinRequest:
      return u"strRequestNickName";
    case 16:
    case 17:
      return u"strUserName";
    default:
      return u"strAdminName";
  }
}

// Puts each object next to its key, unlike CopyValue, which takes both objects first and then both
// keys.
bool Copy(IBaseData* from, const char16_t* fromKey, IBaseData* to, const char16_t* toKey) {
  return BaseData::CopyValue(from, to, fromKey, toKey);
}

// Copies every (from, to) key pair, also after a missing one; true when none was missing.
bool CopyAll(IBaseData* from, IBaseData* to, std::initializer_list<std::pair<const char16_t*, const char16_t*>> keys) {
  bool all = true;
  // Copy stands on the left of && so that it runs even after an earlier failure; the other way
  // round, the first missing key would stop the copying.
  for (const auto& [fromKey, toKey] : keys) all = Copy(from, fromKey, to, toKey) && all;
  return all;
}

// Gives an empty string when there is no group object or the call fails. ResolveName takes an
// empty name as a reason to look elsewhere.
QString MemberName(IGroup* group, DWORD uin) {
  BStr name;
  if (!group || FAILED(group->GetMemberName(uin, name.Put()))) return {};
  return name.ToQString();
}

// The user's own roles in the group; both false when the group is not in the list.
std::pair<bool, bool> SelfRoles(IGroup* group) {
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  // A failed call may have written one of the two values already, so both are reset.
  if (group && FAILED(group->GetSelfRole(&admin, &owner))) admin = owner = FALSE;
  return {admin != FALSE, owner != FALSE};
}

void RoomEvent(DWORD eventId, IBaseData* notice) {
  RoomEvents::Raise(eventId, ReadDword(notice, u"dwGroupId"), notice);
}

}  // namespace

// Hands the contact-information service's answers to the handler while it lives.
class CGroupSysMsgHandler::NameSink final : public ComObject<NameSink, SingleThreadCount, IKeyedCallbackSink> {
 public:
  explicit NameSink(CGroupSysMsgHandler* owner) : m_owner(owner) {}
  // Called from the handler's destructor. The service may hold the sink longer than the handler
  // exists; a later answer then finds a null owner and just returns S_OK.
  void Detach() { m_owner = nullptr; }
  HRESULT OnResult(LONG code, DWORD requestId, IBaseData*) override {
    return m_owner ? m_owner->OnNameFetched(code, requestId) : S_OK;
  }

 private:
  // A plain pointer back to the handler, not a reference that keeps it alive.
  CGroupSysMsgHandler* m_owner;
  // Private, so the sink cannot be deleted directly; its life ends through the reference count.
  ~NameSink() = default;
};

CGroupSysMsgHandler::CGroupSysMsgHandler(CGroupMgr& owner, ServiceSource services)
    : m_owner(owner), m_services(std::move(services)), m_nameSink(NameSink::Make(this)) {}

CGroupSysMsgHandler::~CGroupSysMsgHandler() { m_nameSink->Detach(); }

// Rejects a null notice, which lets the handlers read from it without a check. A command that is
// neither listed nor a room notice is ignored with S_OK.
HRESULT CGroupSysMsgHandler::Dispatch(WORD command, IBaseData* notice) {
  if (!notice) return E_INVALIDARG;
  switch (command) {
    case GroupNotice::kMemberJoined:
      return MemberJoined(notice);
    case GroupNotice::kMemberLeft:
      return MemberLeft(notice);
    case GroupNotice::kJoinRequest:
      return JoinRequest(notice);
    case GroupNotice::kJoinAnswered:
      return JoinAnswered(notice);
    case GroupNotice::kAdminOrCreatorChanged:
      return AdminChanged(notice);
    case GroupNotice::kMemberAction:
      return MemberAction(notice);
    case GroupNotice::kInfoChanged:
      return InfoChanged(notice);
    case GroupNotice::kGroupCreated:
      return GroupCreated(notice);
    default:
      break;
  }
  if (RoomNotices::IsRoomNotice(command)) return RoomNotices::Handle(m_services, command, notice, &m_owner);
  return S_OK;
}

// Tries the name in the group list, then the one carried by the notice, then the number as text.
// Group 12345 without a known name gives "12345", so the result is never empty.
QString CGroupSysMsgHandler::GroupName(DWORD group, IBaseData* notice) const {
  QString name;
  if (const ComPtr<IGroup> object = m_owner.FindGroup(group)) {
    ComPtr<IBaseData> info;
    if (SUCCEEDED(object->GetInfo(info.Put()))) name = ReadStr(info.get(), u"strGroupName");
  }
  if (name.isEmpty() && notice) {
    name = ReadStr(notice, u"strGroupNameEx");
    if (!name.isEmpty()) Log(3, u"GPLog", u"从系统消息中取得群名：%1"_s.arg(name));
  }
  return name.isEmpty() ? QString::number(group) : name;
}

// True means that the event has been taken over: it was parked, or even raised already, and the
// caller must not fire it. False means that the caller goes on with name, which can be the number
// as text, or empty if the contact service or the array is not available.
bool CGroupSysMsgHandler::ResolveName(LONG kind, DWORD uin, DWORD group, IBaseData* eventData, QString& name) {
  const DWORD self = ContactUtil::GetSelfUin(m_services);
  // Sources are tried from the nearest outwards: the name within this group, then names fetched
  // earlier, then the contact list. The last is asked only for relation type 1 or the user
  // himself.
  name = MemberName(m_owner.FindGroup(group).get(), uin);
  if (name.isEmpty()) {
    if (const auto cached = m_nameCache.find(uin); cached != m_nameCache.end()) name = cached->second;
  }
  if (name.isEmpty() && (ContactUtil::GetRelationType(m_services, uin) == 1 || uin == self))
    name = groupnames::KnownContactName(m_services, uin);
  if (!name.isEmpty()) return false;

  // The data is copied at this point, so a caller must have filled in its other fields before it
  // asks for the name. What it sets later would be missing from a parked event.
  Deferred record{group, kind, CopyOf(eventData)};
  // A request for this person is out already, so the event joins the queue. Ten notices about one
  // unknown person cause one request, and their events are raised in order of arrival.
  if (const auto waiting = m_deferred.find(uin); waiting != m_deferred.end()) {
    waiting->second.push_back(std::move(record));
    return true;
  }
  const auto info = FindService<IContactInfoCore>(m_services);
  ComPtr<IBaseArray> uins = NewArray();
  if (!info || !uins) return false;
  (void)uins->AddDword(uin);
  DWORD requestId = 0;
  if (FAILED(info->RequestBasicInfo(uins.get(), m_nameSink.get(), &requestId))) {
    // The request could not be started, so no answer will come. The event goes out at once with
    // the number in place of a name.
    name = QString::number(uin);
    return false;
  }
  // Both maps must be filled before the early answer is looked up, because OnNameFetched finds the
  // person through m_nameRequests and the events through m_deferred.
  m_deferred[uin].push_back(std::move(record));
  m_nameRequests[requestId] = uin;
  // If the service answered while RequestBasicInfo was still running, say with id 7, OnNameFetched
  // could not place it and kept the code under 7. The answer is replayed here, which raises the
  // parked event before this function returns true.
  if (const auto early = m_earlyAnswers.find(requestId); early != m_earlyAnswers.end()) {
    const LONG code = early->second;
    m_earlyAnswers.erase(early);
    (void)OnNameFetched(code, requestId);
  }
  return true;
}

// Takes the answer to one name request and raises the events that waited for that person.
HRESULT CGroupSysMsgHandler::OnNameFetched(LONG code, DWORD requestId) {
  const auto request = m_nameRequests.find(requestId);
  if (request == m_nameRequests.end()) {
    // The service may answer before it handed out the request id.
    m_earlyAnswers[requestId] = code;
    return E_FAIL;
  }
  const DWORD uin = request->second;
  m_nameRequests.erase(request);
  const auto waiting = m_deferred.find(uin);
  if (waiting == m_deferred.end()) return S_FALSE;
  // Moved out and erased before anything is raised. A listener may cause another notice about the
  // same person, and that must start a new queue instead of changing this one during the loop.
  const std::vector<Deferred> records = std::move(waiting->second);
  m_deferred.erase(waiting);
  QString name;
  // After a failed request the name stays empty, but the events are still raised, so no notice is
  // lost for want of a name.
  if (code == CallbackResult::Success) {
    name = groupnames::KnownContactName(m_services, uin);
    // An empty name may be stored as well. ResolveName treats it as not found and asks again the
    // next time.
    m_nameCache[uin] = name;
  }
  for (const Deferred& record : records) RaiseNamed(record.kind, record.group, record.data.get(), name);
  return S_FALSE;
}

// Finishes a parked event: stores the name under the key for its kind, then does what Raise does
// for an event that was not deferred. Keep the two in step.
void CGroupSysMsgHandler::RaiseNamed(LONG kind, DWORD group, IBaseData* eventData, const QString& name) {
  eventData->SetStr(NameKeyOf(kind), BaseData::Wide(name));
  GroupEvent::FireSysMsg(kind, group, eventData);
  // The group is removed after the event, so listeners can still look it up. If the event had to
  // wait for a name, the group also stays in the list until then.
  if (kind == kGroupEnded) (void)m_owner.RemoveGroup(group, TRUE);
}

// The deferred flag lets handlers call this in either case; a parked event is left to
// OnNameFetched, including the removal of an ended group.
void CGroupSysMsgHandler::Raise(LONG kind, DWORD group, IBaseData* eventData, bool deferred) {
  if (deferred) return;
  GroupEvent::FireSysMsg(kind, group, eventData);
  if (kind == kGroupEnded) (void)m_owner.RemoveGroup(group, TRUE);
}

// ---- the kinds ----------------------------------------------------------------------------

HRESULT CGroupSysMsgHandler::MemberJoined(IBaseData* notice) {
  const DWORD group = ReadDword(notice, u"dwGroupId");
  const DWORD member = ReadDword(notice, u"dwJoinMemUin");
  const BYTE operation = ReadByte(notice, u"cOpType");
  (void)m_owner.FetchGroupInfo(group, nullptr, nullptr);
  // The information is fetched again only when the group is in the list. If the user himself
  // joined, his member flag is set right away; a member number of 0 never counts as the user.
  if (const auto info = InfoOf(m_owner.FindGroup(group).get())) {
    (void)info->FetchInfo(nullptr);
    if (member != 0 && member == ContactUtil::GetSelfUin(m_services)) (void)info->SetMemberFlag(1);
  }
  const ComPtr<IBaseData> data = NewData();
  data->SetDword(u"dwGroupId", group);
  (void)Copy(notice, u"dwJoinMemUin", data.get(), u"dwMemberUin");
  (void)Copy(notice, u"cOpType", data.get(), u"cAddType");
  bool deferred = false;
  // These two operations come with an administrator. The notice's own name for him is stored first
  // and replaced only if the lookup finds a better one, so an empty result does not wipe it out.
  if (operation == 2 || operation == 3) {
    (void)Copy(notice, u"dwAdminUin", data.get(), u"dwAdmin");
    data->SetStr(u"strAdminName", BaseData::Wide(ReadStr(notice, u"strAdminName")));
    data->SetStr(u"strGroupName", BaseData::Wide(GroupName(group, notice)));
    QString name;
    deferred = ResolveName(kMemberJoined, ReadDword(notice, u"dwAdminUin"), group, data.get(), name);
    if (!deferred && !name.isEmpty()) data->SetStr(u"strAdminName", BaseData::Wide(name));
  } else {
    data->SetStr(u"strGroupName", BaseData::Wide(GroupName(group, notice)));
  }
  Raise(kMemberJoined, group, data.get(), deferred);
  // The room event carries the raw notice and does not wait for a name, so it can come before the
  // system-message event.
  RoomEvent(RoomEvent::kMemberJoined, notice);
  return S_OK;
}

// Covers three operations: 1 is the end of the whole group, 2 and 3 are a single member leaving,
// where 3 involves an administrator. Fields common to them are filled first, then the switch
// decides who hears of it.
HRESULT CGroupSysMsgHandler::MemberLeft(IBaseData* notice) {
  const DWORD self = ContactUtil::GetSelfUin(m_services);
  const DWORD group = ReadDword(notice, u"dwGroupId");
  const DWORD member = ReadDword(notice, u"dwJoinMemUin");
  const BYTE operation = ReadByte(notice, u"cOpType", 0);
  const DWORD admin = ReadDword(notice, u"dwAdminUin");
  const ComPtr<IGroup> object = m_owner.FindGroup(group);
  const bool isSelf = member != 0 && member == self;
  // Clears the flag at once, so the group no longer counts as one the user belongs to, for example
  // in FetchGroupListInfo's local answers.
  if (isSelf)
    if (const auto info = InfoOf(object.get())) (void)info->SetMemberFlag(0);

  const ComPtr<IBaseData> data = NewData();
  data->SetDword(u"dwGroupId", group);
  (void)Copy(notice, u"dwJoinMemUin", data.get(), u"dwMemberUin");
  data->SetByte(u"cMemberExitType", operation);
  (void)Copy(notice, u"strExtMsg", data.get(), u"strSysMsg");
  if (operation == 1 || operation == 3) {
    (void)Copy(notice, u"dwAdminUin", data.get(), u"dwAdmin");
    (void)Copy(notice, u"strAdminName", data.get(), u"strAdminName");
  }
  DWORD owner = 0;
  // The owner stays 0 when the group is not in the list or its owner is unknown; the comparison
  // with the user below then fails on purpose.
  if (object && SUCCEEDED(object->GetOwnerUin(&owner)) && owner != 0) data->SetDword(u"dwCreatorUin", owner);
  data->SetStr(u"strGroupName", BaseData::Wide(GroupName(group, notice)));

  HRESULT result = S_OK;
  switch (operation) {
    case 1: {
      bool deferred = false;
      // If the user owns the group, no name is looked up. Otherwise the administrator in the
      // notice is taken as the creator, which replaces the owner stored above, and his name may
      // have to be fetched first.
      if (owner != 0 && owner == self) {
        data->SetDword(u"dwCreatorUin", self);
      } else {
        data->SetDword(u"dwCreatorUin", admin);
        QString name;
        deferred = ResolveName(kGroupEnded, admin, group, data.get(), name);
        if (!deferred) data->SetStr(u"strCreatorNickName", BaseData::Wide(name));
      }
      // Also takes the group out of the list, now or, for a parked event, once the name has
      // arrived.
      Raise(kGroupEnded, group, data.get(), deferred);
      break;
    }
    case 2:
    case 3: {
      const auto [isAdmin, isOwner] = SelfRoles(object.get());
      if (const auto info = InfoOf(object.get())) (void)info->FetchInfo(nullptr);
      // Only administrators, the owner and the leaving member get the system-message event; other
      // members just get the room event below.
      const bool concerned = isAdmin || isOwner || isSelf;
      if (operation == 2) {
        if (concerned) {
          data->SetStr(u"strMemName", BaseData::Wide(MemberName(object.get(), member)));
          Raise(kMemberLeft, group, data.get(), false);
        }
      } else if (!(admin != 0 && admin == self) && concerned) {
        // Reached unless the user is the administrator who acted, as he knows what he did. If
        // administrator 100 removes member 200, then 100 gets no event and 200 gets one without
        // strMemName.
        data->SetStr(u"strAdminName", BaseData::Wide(MemberName(object.get(), admin)));
        if (!isSelf) data->SetStr(u"strMemName", BaseData::Wide(MemberName(object.get(), member)));
        Raise(kMemberLeft, group, data.get(), false);
      }
      break;
    }
    default:
      Log(2, u"GPLog", u"unhandled case!"_s);
      // An unknown operation is reported to the caller as a failure, but the room events below are
      // still raised.
      result = E_FAIL;
  }
  if (isSelf) RoomEvent(RoomEvent::kSelfLeft, notice);
  RoomEvent(RoomEvent::kMemberLeft, notice);
  return result;
}

HRESULT CGroupSysMsgHandler::JoinRequest(IBaseData* notice) {
  const DWORD group = ReadDword(notice, u"dwGroupId");
  const DWORD requester = ReadDword(notice, u"dwJoinMemUin");
  (void)m_owner.FetchGroupInfo(group, nullptr, nullptr);
  // The user's own application coming back needs no answer from him, so neither event is raised.
  if (requester != 0 && requester == ContactUtil::GetSelfUin(m_services)) return S_OK;
  const ComPtr<IBaseData> data = NewData();
  data->SetDword(u"dwGroupId", group);
  const bool complete =
      CopyAll(notice, data.get(),
              {{u"cGroupType", u"cGroupType"}, {u"dwJoinMemUin", u"dwRequestUserUin"}, {u"strSysMsg", u"strSysMsg"}});
  data->SetStr(u"strGroupName", BaseData::Wide(GroupName(group, notice)));
  const auto [isAdmin, isOwner] = SelfRoles(m_owner.FindGroup(group).get());
  // Only those who can decide on the request are told, and only if all the copied fields were in
  // the notice. An incomplete notice still leads to the room event.
  if (complete && (isAdmin || isOwner)) {
    QString name;
    const bool deferred = ResolveName(kJoinRequest, requester, group, data.get(), name);
    if (!deferred) data->SetStr(u"strRequestNickName", BaseData::Wide(name));
    Raise(kJoinRequest, group, data.get(), deferred);
  }
  RoomEvent(RoomEvent::kMemberJoined, notice);
  return S_OK;
}

HRESULT CGroupSysMsgHandler::JoinAnswered(IBaseData* notice) {
  const DWORD group = ReadDword(notice, u"dwGroupId");
  // A missing cOpType reads as 2 and so counts as refused; only an explicit 1 is an acceptance.
  const bool accepted = ReadByte(notice, u"cOpType", 2) == 1;
  if (accepted) (void)m_owner.FetchGroupInfo(group, nullptr, nullptr);
  const ComPtr<IBaseData> data = NewData();
  const bool hasGroup = Copy(notice, u"dwGroupId", data.get(), u"dwGroupId");
  const bool complete =
      CopyAll(notice, data.get(),
              {{u"cGroupType", u"cGroupType"}, {u"dwAdminUin", u"dwGroupOwnerUin"}, {u"strSysMsg", u"strSysMsg"}});
  data->SetStr(u"strGroupName", BaseData::Wide(GroupName(group, notice)));
  const LONG kind = accepted ? kJoinAccepted : kJoinRefused;
  // A refusal also needs the group number in the notice, while an acceptance is raised without
  // that check.
  if (complete && (accepted || hasGroup)) {
    QString name;
    const bool deferred = ResolveName(kind, ReadDword(notice, u"dwAdminUin"), group, data.get(), name);
    if (!deferred) data->SetStr(u"strAdminName", BaseData::Wide(name));
    Raise(kind, group, data.get(), deferred);
  }
  if (accepted) RoomEvent(RoomEvent::kMemberJoined, notice);
  return S_OK;
}

HRESULT CGroupSysMsgHandler::AdminChanged(IBaseData* notice) {
  BYTE operation = 0;
  // Checked before anything is changed, so a notice without an operation leaves roles and owner as
  // they were.
  if (FAILED(notice->GetByte(u"cOpType", &operation))) return E_INVALIDARG;
  const DWORD self = ContactUtil::GetSelfUin(m_services);
  const DWORD group = ReadDword(notice, u"dwGroupId");
  const DWORD admin = ReadDword(notice, u"dwAdminUin");
  const ComPtr<IGroup> object = m_owner.FindGroup(group);
  const auto members = MembersOf(object.get());
  const QString name = GroupName(group, notice);
  if (operation == 1 || operation == 2) {
    // Operation 1 gives the member identity 1, operation 2 sets it back to 0. The local list is
    // updated before the events, so listeners read the new role.
    if (members) (void)members->SetMemberIdentity(admin, operation == 1 ? 1 : 0);
    const bool aboutSelf = admin != 0 && admin == self;
    if (aboutSelf) {
      if (const auto questions = FindService<IStockQuestionMgr>(m_services)) {
        (void)questions->UpdateAllStockQuestion(nullptr);
        (void)questions->UpdateQuestionCount(nullptr);
      }
    }
    // Every role change fires this event, whereas the system message below is only for the user
    // whose own role changed.
    GroupEvent::Fire(GroupEvent::kAdminChanged, group);
    if (aboutSelf) {
      const ComPtr<IBaseData> data = NewData();
      data->SetDword(u"dwGroupId", group);
      (void)Copy(notice, u"dwToUin", data.get(), u"dwMemUin");
      data->SetByte(u"cSetType", operation);
      data->SetStr(u"strGroupName", BaseData::Wide(name));
      GroupEvent::FireSysMsg(kAdminSet, group, data.get());
    }
  } else if (operation == 3) {
    DWORD oldCreator = 0;
    // The old owner has to be read before SetOwnerUin replaces him. The user's roles are likewise
    // read before the change, so that a user who has just lost the group still counts as
    // concerned.
    if (members) (void)members->GetOwnerUin(&oldCreator);
    const auto [isAdmin, isOwner] = SelfRoles(object.get());
    if (members) (void)members->SetOwnerUin(admin);
    if (const auto info = InfoOf(object.get())) {
      (void)info->SetOwnerUin(admin);
      (void)info->SaveToGroupList();
    }
    GroupEvent::Fire(GroupEvent::kCreatorChanged, group);
    // If the group passes from 100 to 200, then users 100 and 200 and the administrators are told.
    // The test for a zero self keeps an unknown user from matching an unknown old creator, which
    // is 0 too.
    if (isAdmin || isOwner || (self != 0 && (self == oldCreator || self == admin))) {
      const ComPtr<IBaseData> data = NewData();
      data->SetDword(u"dwGroupId", group);
      data->SetDword(u"dwNewCreator", admin);
      data->SetDword(u"dwOldCreator", oldCreator);
      data->SetStr(u"strGroupName", BaseData::Wide(name));
      data->SetStr(u"strNewCreatorName", BaseData::Wide(MemberName(object.get(), admin)));
      data->SetStr(u"strOldCreatorName", BaseData::Wide(MemberName(object.get(), oldCreator)));
      GroupEvent::FireSysMsg(kCreatorChanged, group, data.get());
    }
  }
  RoomEvent(RoomEvent::kAdminOrCreatorChanged, notice);
  return S_OK;
}

// Maps the operation to an event kind: 1 to 14, 4 to 15, 2 to 16 and 3 to 17. The first two name
// an administrator, the last two a user, which decides the keys to copy and, through NameKeyOf,
// where the name goes.
HRESULT CGroupSysMsgHandler::MemberAction(IBaseData* notice) {
  const DWORD group = ReadDword(notice, u"dwGroupId");
  const BYTE operation = ReadByte(notice, u"cOpType", 0);
  if (operation == 2 || operation == 3)
    if (const auto info = InfoOf(m_owner.FindGroup(group).get())) (void)info->FetchInfo(nullptr);
  const ComPtr<IBaseData> data = NewData();
  const bool hasGroup = Copy(notice, u"dwGroupId", data.get(), u"dwGroupId");
  const bool hasType = Copy(notice, u"cGroupType", data.get(), u"cGroupType");
  (void)Copy(notice, u"strExtMsg", data.get(), u"strSysMsg");
  LONG kind = 0;
  const char16_t* uinKey = nullptr;
  const char16_t* targetKey = nullptr;
  switch (operation) {
    case 1:
    case 4:
      kind = operation == 1 ? 14 : 15;
      uinKey = u"dwAdminUin";
      targetKey = u"dwAdminUin";
      break;
    case 2:
    case 3:
      kind = operation == 2 ? 16 : 17;
      uinKey = u"dwJoinMemUin";
      targetKey = u"dwUserUin";
      break;
    default:
      break;
  }
  // The kind is tested first because the key pointers are null for an unknown operation; the order
  // keeps Copy from being called with them.
  if (kind != 0 && Copy(notice, uinKey, data.get(), targetKey) && hasGroup && hasType) {
    QString name;
    const bool deferred = ResolveName(kind, ReadDword(notice, uinKey), group, data.get(), name);
    if (!deferred) data->SetStr(NameKeyOf(kind), BaseData::Wide(name));
    Raise(kind, group, data.get(), deferred);
  }
  RoomEvent(RoomEvent::kMemberJoined, notice);
  return S_OK;
}

HRESULT CGroupSysMsgHandler::InfoChanged(IBaseData* notice) {
  const DWORD group = ReadDword(notice, u"dwGroupId");
  const DWORD seq = ReadDword(notice, u"dwGroupInfoSeq");
  const ComPtr<IGroup> object = m_owner.FindGroup(group);
  if (!object) {
    // For a group that is not in the list, a sequence number of 0 gives no reason to fetch
    // anything.
    if (seq == 0) return S_FALSE;
    (void)m_owner.FetchGroupInfo(group, nullptr, nullptr);
    return S_OK;
  }
  const auto info = InfoOf(object.get());
  DWORD stored = 0;
  // An unreadable stored number counts as 0, so any nonzero number in the notice leads to a fetch.
  if (info && FAILED(info->GetInfoSeq(&stored))) stored = 0;
  // Only a higher number means newer data. With 12 stored, a notice with 11 or 12 is ignored and
  // 13 causes a fetch.
  if (stored >= seq) {
    Log(2, u"GPLog", u"有下发资料更新，但是seq没有变，这到底是要更新呢还是不要？！"_s);
    return S_OK;
  }
  if (info) (void)info->FetchInfo(nullptr);
  return S_OK;
}

HRESULT CGroupSysMsgHandler::GroupCreated(IBaseData* notice) {
  const DWORD group = ReadDword(notice, u"dwGroupId");
  const DWORD creator = ReadDword(notice, u"dwToUin");
  (void)m_owner.FetchGroupInfo(group, nullptr, nullptr);
  const DWORD self = ContactUtil::GetSelfUin(m_services);
  // The group information has been requested by now whoever the creator is; only the event is kept
  // for the user who created the group. A missing creator reads as 0 and is turned away too.
  if (creator == 0 || creator != self) {
    Log(2, u"GPLog", u"should only send to the creator!"_s);
    return S_OK;
  }
  const ComPtr<IBaseData> data = NewData();
  data->SetDword(u"dwGroupId", group);
  data->SetDword(u"dwCreatorUin", creator);
  data->SetStr(u"strGroupName", BaseData::Wide(GroupName(group, notice)));
  GroupEvent::FireSysMsg(kCreated, group, data.get());
  return S_OK;
}

}  // namespace grouplist
