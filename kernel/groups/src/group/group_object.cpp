/*
 * Ties the four managers of one group together behind a single IGroup object. GroupObject::Create
 * makes the object and Init builds the managers, giving each the group number and a pointer back
 * to the group; most IGroup calls are then passed on to one of them. CGroupMemberMgr in turn
 * reaches other managers through GetInfoMgr and GetAdmMgr. OnStop stops and releases all four,
 * after which forwarded calls answer E_FAIL while the group number can still be read.
 */
#include "group/group_object.h"

#include "group/group_adm_mgr.h"
#include "group/group_data.h"
#include "group/group_info_mgr.h"
#include "group/group_member_mgr.h"
#include "group/group_room_mgr.h"
#include "kernel/answer_value.h"

namespace groups {

namespace {

// Hands out a manager's interface with one more reference.
template <typename Interface, typename Manager>
HRESULT HandOut(const ComPtr<Manager>& manager, Interface** out) {
  // *out is cleared before the manager is checked, so a caller who asks a stopped group is left
  // with null and not a stale pointer.
  if (!out) return E_FAIL;
  *out = nullptr;
  if (!manager) return E_FAIL;
  Interface* face = manager.get();
  // This reference is the caller's to release, and it can keep the manager alive after the group
  // has stopped.
  face->AddRef();
  *out = face;
  return S_OK;
}

// OnStop has to come before the reset, since it is what makes a manager drop its own reference to
// the group, as CGroupMemberMgr does with m_owner. A second stop finds null and does nothing.
template <typename Manager>
void StopManager(ComPtr<Manager>& manager) {
  if (manager) (void)manager->OnStop();
  manager.reset();
}

}  // namespace

CGroup::CGroup() = default;
// CGroupMemberMgr's counted reference keeps a set-up group alive, so this runs only after OnStop
// has made it let go; whoever creates a group must see that OnStop is called.
CGroup::~CGroup() = default;

void CGroup::Init(DWORD number) {
  // A second Init does nothing while the managers exist. After a failed attempt or OnStop m_info
  // is empty again, so Init would build a new set.
  if (m_info) return;
  m_number = number;
  m_info = CGroupInfoMgr::Make();
  m_members = CGroupMemberMgr::Make();
  m_adm = CGroupAdmMgr::Make();
  m_rooms = CGroupRoomMgr::Make();
  // All or none: one missing manager discards the rest, so that a set m_info also means the other
  // three are there.
  if (!m_info || !m_members || !m_adm || !m_rooms) {
    m_info.reset();
    m_members.reset();
    m_adm.reset();
    m_rooms.reset();
    return;
  }
  // Starts only once all four exist, because each Init gets a pointer to this group, through which
  // the others can be asked for.
  m_info->Init(number, this);
  m_members->Init(number, this);
  m_adm->Init(number, this);
  m_rooms->Init(number, this);
}

// A query for IID_IGroupInternal is answered with the IGroup pointer; other ids go to ComObject
// unchanged.
HRESULT CGroup::QueryInterface(REFIID riid, void** object) {
  if (riid == IID_IGroupInternal) return ComObject::QueryInterface(uuidof<IGroup>(), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CGroup::OnStop() {
  StopManager(m_info);
  StopManager(m_adm);
  // For the member manager OnStop only clears its reference to the group. Its polling and waiting
  // callbacks end in its destructor, so a caller still holding it from GetMemberMgr keeps them
  // going.
  StopManager(m_members);
  StopManager(m_rooms);
  return S_OK;
}

HRESULT CGroup::GetClassInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT CGroup::GetGroupId(DWORD* id) { return AnswerValue(id, m_number); }

HRESULT CGroup::GetMemberMgr(IGroupMemberMgr** manager) { return HandOut<IGroupMemberMgr>(m_members, manager); }
HRESULT CGroup::GetInfoMgr(IGroupInfoMgr** manager) { return HandOut<IGroupInfoMgr>(m_info, manager); }
HRESULT CGroup::GetAdmMgr(IGroupAdmMgr** manager) { return HandOut<IGroupAdmMgr>(m_adm, manager); }
HRESULT CGroup::GetRoomMgr(IGroupRoomMgr** manager) { return HandOut<IGroupRoomMgr>(m_rooms, manager); }

HRESULT CGroup::UpdateFromListEntry(IBaseData* entry) {
  if (!entry) return E_INVALIDARG;
  // An entry for another group is turned away first: group 100 given dwGroupId 101 answers
  // E_ACCESSDENIED, even when already stopped.
  if (ReadDword(entry, u"dwGroupId") != m_number) return E_ACCESSDENIED;
  if (!m_info) {
    Log(2, u"GPLog", QStringLiteral("m_groupInfoMgr"));
    return E_FAIL;
  }
  return m_info->UpdateFromListEntry(entry);
}

// Operations forwarded unchanged to the manager that owns them (E_FAIL once stopped).
HRESULT CGroup::GetInfo(IBaseData** info) { return m_info ? m_info->GetInfo(info) : E_FAIL; }
HRESULT CGroup::FetchInfo(IGroupRequestCallback* callback) { return m_info ? m_info->FetchInfo(callback) : E_FAIL; }
HRESULT CGroup::FetchMembersInfo(IBaseArray* uins, IGroupRequestCallback* callback) {
  return m_members ? m_members->FetchMembersInfo(uins, callback) : E_FAIL;
}
// While the manager exists, the return is S_OK and a failure comes through the callback; once
// stopped, E_FAIL comes back and the callback isn't called.
HRESULT CGroup::FetchAllMembersInfo(IGroupRequestCallback* callback) {
  return m_members ? m_members->FetchAllMembersInfo(callback) : E_FAIL;
}
HRESULT CGroup::GetSelfRole(BOOL* admin, BOOL* owner) {
  return m_members ? m_members->GetSelfRole(admin, owner) : E_FAIL;
}
HRESULT CGroup::GetMemberRole(DWORD uin, BOOL* admin, BOOL* owner) {
  return m_members ? m_members->GetMemberRole(uin, admin, owner) : E_FAIL;
}
HRESULT CGroup::QuitGroup(IGroupRequestCallback* callback) { return m_adm ? m_adm->QuitGroup(callback) : E_FAIL; }
// Merges contact data with the group record, while GetMember gives the group record alone and
// fails for a Uin that isn't stored.
HRESULT CGroup::GetMemberInfo(DWORD uin, IBaseData** info) {
  return m_members ? m_members->GetMemberInfo(uin, info) : E_FAIL;
}
HRESULT CGroup::GetMember(DWORD uin, IBaseData** member) {
  return m_members ? m_members->GetMember(uin, member) : E_FAIL;
}
HRESULT CGroup::GetMemberList(IBaseArray** members) { return m_members ? m_members->GetMemberList(members) : E_FAIL; }
// Gives 0 until a member list or SetOwnerUin has named an owner.
HRESULT CGroup::GetOwnerUin(DWORD* uin) { return m_members ? m_members->GetOwnerUin(uin) : E_FAIL; }
HRESULT CGroup::GetMemberName(DWORD uin, BSTR* name) {
  return m_members ? m_members->GetMemberName(uin, name) : E_FAIL;
}
HRESULT CGroup::GetMemberStatus(DWORD uin, WORD* status) {
  return m_members ? m_members->GetMemberStatus(uin, status) : E_FAIL;
}
HRESULT CGroup::GetMemberHeadIndex(DWORD uin, WORD* index) {
  return m_members ? m_members->GetMemberHeadIndex(uin, index) : E_FAIL;
}
HRESULT CGroup::GetMemberGender(DWORD uin, BYTE* gender) {
  return m_members ? m_members->GetMemberGender(uin, gender) : E_FAIL;
}
// Fails as well when the group has no stored members or there is no contact status service,
// because the first batch is sent within the call.
HRESULT CGroup::StartStatusPolling() { return m_members ? m_members->StartStatusPolling() : E_FAIL; }
HRESULT CGroup::StopStatusPolling() { return m_members ? m_members->StopStatusPolling() : E_FAIL; }
HRESULT CGroup::AddGroupMembers(IBaseArray* uins, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->AddGroupMembers(uins, callback) : E_FAIL;
}
HRESULT CGroup::DeleteGroupMembers(IBaseArray* uins, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->DeleteGroupMembers(uins, callback) : E_FAIL;
}
HRESULT CGroup::ModifyGroupInfo(IBaseData* info, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->ModifyGroupInfo(info, callback) : E_FAIL;
}
HRESULT CGroup::DiscardGroup(IGroupRequestCallback* callback) { return m_adm ? m_adm->DiscardGroup(callback) : E_FAIL; }
HRESULT CGroup::AnswerJoinRequest(DWORD requester, IBaseData* answer, IGroupMemberRequestCallback* callback) {
  return m_adm ? m_adm->AnswerJoinRequest(requester, answer, callback) : E_FAIL;
}
HRESULT CGroup::SetGroupAdmin(DWORD uin, BYTE appoint, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->SetGroupAdmin(uin, appoint, callback) : E_FAIL;
}
HRESULT CGroup::SetRecvMsgType(BYTE type) { return m_info ? m_info->SetRecvMsgType(type) : E_FAIL; }
// Any non-zero BOOL is turned into TRUE, so 5 reaches the manager as 1.
HRESULT CGroup::SetSaveToServer(BOOL save) { return m_info ? m_info->SetSaveToServer(save ? TRUE : FALSE) : E_FAIL; }
HRESULT CGroup::FetchRoomList(IGroupRequestCallback* callback) {
  return m_rooms ? m_rooms->FetchRoomList(callback) : E_FAIL;
}
// Goes to m_adm, although the room list and room records come from m_rooms.
HRESULT CGroup::QueryRoomLessonInfo(DWORD room, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->QueryRoomLessonInfo(room, callback) : E_FAIL;
}
HRESULT CGroup::GetRoomList(IBaseArray** rooms) { return m_rooms ? m_rooms->GetRoomList(rooms) : E_FAIL; }
HRESULT CGroup::GetRoom(DWORD room, IBaseData** record) { return m_rooms ? m_rooms->GetRoom(room, record) : E_FAIL; }
HRESULT CGroup::AdmAddRoom(DWORD parentRoom, IBaseData* settings, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->AdmAddRoom(parentRoom, settings, callback) : E_FAIL;
}
HRESULT CGroup::AdmDelRoom(DWORD room, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->AdmDelRoom(room, callback) : E_FAIL;
}
HRESULT CGroup::AdmModifyRoom(DWORD room, IBaseData* settings, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->AdmModifyRoom(room, settings, callback) : E_FAIL;
}
HRESULT CGroup::UserEnterRoom(DWORD unused, DWORD room, LPCWSTR password, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->UserEnterRoom(unused, room, password, callback) : E_FAIL;
}
// The destination comes before the previous room; both are DWORDs, so the compiler can't catch a
// swap.
HRESULT CGroup::AdmAllocateUserToRoom(DWORD uin, DWORD destRoom, DWORD previousRoom, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->AdmAllocateUserToRoom(uin, destRoom, previousRoom, callback) : E_FAIL;
}
HRESULT CGroup::AdmStartLesson(DWORD room, LPCWSTR board, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->AdmStartLesson(room, board, callback) : E_FAIL;
}
HRESULT CGroup::AdmEndLesson(DWORD room, LPCWSTR board, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->AdmEndLesson(room, board, callback) : E_FAIL;
}
HRESULT CGroup::JoinLesson(DWORD room, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->JoinLesson(room, callback) : E_FAIL;
}
HRESULT CGroup::QuitLesson(DWORD room, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->QuitLesson(room, callback) : E_FAIL;
}
HRESULT CGroup::AdmSetMicMode(DWORD room, BYTE mode, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->AdmSetMicMode(room, mode, callback) : E_FAIL;
}
HRESULT CGroup::UpDownMic(DWORD room, BYTE type, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->UpDownMic(room, type, callback) : E_FAIL;
}
HRESULT CGroup::AdmCtrlMic(DWORD room, BYTE type, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->AdmCtrlMic(room, type, callback) : E_FAIL;
}
HRESULT CGroup::UserQuestion(DWORD room, BYTE type, LPCWSTR question, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->UserQuestion(room, type, question, callback) : E_FAIL;
}
HRESULT CGroup::AdmAllowQuestion(DWORD uin, DWORD room, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->AdmAllowQuestion(uin, room, callback) : E_FAIL;
}
HRESULT CGroup::AdmEndQuestion(DWORD uin, DWORD room, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->AdmEndQuestion(uin, room, callback) : E_FAIL;
}
HRESULT CGroup::VideoSizeNotify(DWORD room, BYTE windowType, WORD width, WORD height, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->VideoSizeNotify(room, windowType, width, height, callback) : E_FAIL;
}
HRESULT CGroup::VideoOnOffNotify(DWORD room, BYTE onOff, BYTE windowType, WORD width, WORD height,
                                 IGroupRequestCallback* callback) {
  return m_adm ? m_adm->VideoOnOffNotify(room, onOff, windowType, width, height, callback) : E_FAIL;
}
HRESULT CGroup::AdmChangeTeacher(DWORD room, DWORD teacher, DWORD newTeacher, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->AdmChangeTeacher(room, teacher, newTeacher, callback) : E_FAIL;
}
HRESULT CGroup::AdmTakeOverLesson(DWORD room, IGroupRequestCallback* callback) {
  return m_adm ? m_adm->AdmTakeOverLesson(room, callback) : E_FAIL;
}
// Takes a detour: the member manager collects the stored Uins and comes back through GetAdmMgr to
// hand them to m_adm, so both managers must be present.
HRESULT CGroup::FetchLastLoginTimes(IGroupRequestCallback* callback) {
  return m_members ? m_members->FetchLastLoginTimes(callback) : E_FAIL;
}
HRESULT CGroup::NeedUpdate(BOOL* needed) { return m_info ? m_info->NeedUpdate(needed) : E_FAIL; }

}  // namespace groups

namespace GroupObject {

// The local reference keeps the group alive while Init hands it to the managers. The result is
// empty only if the group itself couldn't be made; if a manager couldn't, the caller gets a group
// that knows its number but answers E_FAIL to forwarded calls.
ComPtr<IGroup> Create(DWORD number) {
  const ComPtr<groups::CGroup> group = groups::CGroup::Make();
  if (!group) return {};
  group->Init(number);
  return ComPtr<IGroup>(group.get());
}

}  // namespace GroupObject
