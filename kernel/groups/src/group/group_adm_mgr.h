// CGroupAdmMgr, the request manager of one group: sends every request about the group, its
// rooms and its lessons through the group send routine, keeps one pending slot per request
// kind (a second request of the kind answers E_PENDING), and runs the replies and time-outs.
// The replies of the room and lesson requests (sub-commands 32 to 56) go to the lecture-room
// code (RoomReplies::Handle) with the call-back taken out of their slot. Main thread only.
#pragma once

#include <array>

#include "group/group_waiters.h"
#include "interfaces/group_managers.h"
#include "interfaces/platform_core.h"
#include "kernel/cs_request.h"
#include "kernel/groups/group.h"
#include "kernel/groups/group_packets.h"
#include "services/service_source.h"

namespace groups {

// The pending slots, in declaration order.
enum class AdmSlot : int {
  ModifyGroupInfo,
  SetGroupAdmin,
  AddGroupMembers,
  DeleteGroupMembers,
  QueryRoomLessonInfo,
  AdmAddRoom,
  AdmDelRoom,
  AdmModifyRoom,
  UserEnterRoom,
  AdmAllocateUserToRoom,
  NoRequest,  // touched only by the time-out of sub-command 0xFFFF
  AdmStartLesson,
  AdmEndLesson,
  JoinLesson,
  QuitLesson,
  AdmSetMicMode,
  UpDownMic,
  AdmCtrlMic,
  UserQuestion,
  AdmAllowQuestion,
  AdmEndQuestion,
  VideoSizeNotify,
  VideoOnOffNotify,
  AdmChangeTeacher,
  AdmTakeOverLesson,
  UpdateUserLastLoginTime,
  Count,
};

class CGroupAdmMgr final
    : public ComObject<CGroupAdmMgr, SingleThreadCount, IGroupAdmMgr, DispatchStub<IIMObject>, IProvideClassInfo> {
 public:
  explicit CGroupAdmMgr(ServiceSource services = kernel::PlatformService);

  // Binds the manager to its group (replacing a group held before).
  void Init(DWORD number, IGroup* owner);
  DWORD GroupNumber() const { return m_number; }
  // The owning group (null after OnStop).
  IGroup* Owner() const { return m_owner.get(); }

  bool IsOutstanding(AdmSlot slot) const { return m_slots[SlotIndex(slot)].outstanding != 0; }
  // Ends a kind: the slot becomes idle and its call-back (may be null) is handed over; null
  // when the slot was idle already (a reset came first), so that nobody is told twice.
  ComPtr<IGroupRequestCallback> TakeSlot(AdmSlot slot);
  // Ends a kind and tells its call-back (code, the group's number, data).
  void EndSlot(AdmSlot slot, LONG code, IBaseData* data);

  HRESULT DispatchReply(IBaseData* reply, IBaseData* request);
  HRESULT DispatchTimeOut(IBaseData* request);
  // Ends every pending request, telling each waiter "cancelled", and lets go of the group.
  void ResetRequests();

  // IIMObject
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override;
  // IProvideClassInfo
  HRESULT GetClassInfo(ITypeInfo** info) override;

  // IGroupAdmMgr
  HRESULT QuitGroup(IGroupRequestCallback* callback) override;
  HRESULT AddGroupMembers(IBaseArray* uins, IGroupRequestCallback* callback) override;
  HRESULT DeleteGroupMembers(IBaseArray* uins, IGroupRequestCallback* callback) override;
  HRESULT ModifyGroupInfo(IBaseData* info, IGroupRequestCallback* callback) override;
  HRESULT DiscardGroup(IGroupRequestCallback* callback) override;
  HRESULT AnswerJoinRequest(DWORD requester, IBaseData* answer, IGroupMemberRequestCallback* callback) override;
  HRESULT SetGroupAdmin(DWORD uin, BYTE appoint, IGroupRequestCallback* callback) override;
  HRESULT QueryRoomLessonInfo(DWORD room, IGroupRequestCallback* callback) override;
  HRESULT AdmAddRoom(DWORD parentRoom, IBaseData* settings, IGroupRequestCallback* callback) override;
  HRESULT AdmDelRoom(DWORD room, IGroupRequestCallback* callback) override;
  HRESULT AdmModifyRoom(DWORD room, IBaseData* settings, IGroupRequestCallback* callback) override;
  HRESULT UserEnterRoom(DWORD unused, DWORD room, LPCWSTR password, IGroupRequestCallback* callback) override;
  HRESULT AdmAllocateUserToRoom(DWORD uin, DWORD destRoom, DWORD previousRoom,
                                IGroupRequestCallback* callback) override;
  HRESULT Unused(DWORD, DWORD, DWORD, IGroupRequestCallback*) override { return S_OK; }
  HRESULT AdmStartLesson(DWORD room, LPCWSTR board, IGroupRequestCallback* callback) override;
  HRESULT AdmEndLesson(DWORD room, LPCWSTR board, IGroupRequestCallback* callback) override;
  HRESULT JoinLesson(DWORD room, IGroupRequestCallback* callback) override;
  HRESULT QuitLesson(DWORD room, IGroupRequestCallback* callback) override;
  HRESULT AdmSetMicMode(DWORD room, BYTE mode, IGroupRequestCallback* callback) override;
  HRESULT UpDownMic(DWORD room, BYTE type, IGroupRequestCallback* callback) override;
  HRESULT AdmCtrlMic(DWORD room, BYTE type, IGroupRequestCallback* callback) override;
  HRESULT UserQuestion(DWORD room, BYTE type, LPCWSTR question, IGroupRequestCallback* callback) override;
  HRESULT AdmAllowQuestion(DWORD uin, DWORD room, IGroupRequestCallback* callback) override;
  HRESULT AdmEndQuestion(DWORD uin, DWORD room, IGroupRequestCallback* callback) override;
  HRESULT VideoSizeNotify(DWORD room, BYTE windowType, WORD width, WORD height,
                          IGroupRequestCallback* callback) override;
  HRESULT VideoOnOffNotify(DWORD room, BYTE onOff, BYTE windowType, WORD width, WORD height,
                           IGroupRequestCallback* callback) override;
  HRESULT AdmChangeTeacher(DWORD room, DWORD teacher, DWORD newTeacher, IGroupRequestCallback* callback) override;
  HRESULT AdmTakeOverLesson(DWORD room, IGroupRequestCallback* callback) override;
  HRESULT UpdateUserLastLoginTime(IBaseArray* uins, IGroupRequestCallback* callback) override;

  // Reply routines of the group-level requests.
  void OnGroupMemOpRecvReply(IBaseData* reply, IBaseData* request);
  void OnUpdateUserLastLoginTimeRecvReply(IBaseData* reply, IBaseData* request);
  void OnModifyGroupInfoRecvReply(IBaseData* reply, IBaseData* request);
  void OnAnswerJoinRequestRecvReply(IBaseData* reply, IBaseData* request);
  void OnSetGroupAdminRecvReply(IBaseData* reply, IBaseData* request);
  void OnSetGroupMsgTypeRecvReply(IBaseData* reply, IBaseData* request);
  void OnDiscardGroupRecvReply(IBaseData* reply, IBaseData* request);

 private:
  ~CGroupAdmMgr() override;

  struct PendingSlot {
    DWORD outstanding = 0;
    ComPtr<IGroupRequestCallback> callback;
  };
  static constexpr std::size_t SlotIndex(AdmSlot slot) { return static_cast<std::size_t>(slot); }

  // The common path of the single-slot kinds: E_PENDING while outstanding; on an accepted
  // send the slot keeps the call-back. `request` already holds "dwGroupId" and the keys.
  HRESULT SendSingle(AdmSlot slot, WORD subCommand, IBaseData* request, GroupPacket kind,
                     IGroupRequestCallback* callback);
  // A new request data object holding "dwGroupId".
  ComPtr<IBaseData> NewRequest() const;
  void TimeOutSlot(AdmSlot slot);
  // Asks the group list manager to drop the group and save its list.
  void RemoveGroup(DWORD group);

  ServiceSource m_services;
  DWORD m_number = 0;
  ComPtr<IGroup> m_owner;
  ComPtr<CSReplyAdapter<CGroupAdmMgr>> m_adapter;
  std::array<PendingSlot, static_cast<std::size_t>(AdmSlot::Count)> m_slots;
  WaiterList<IGroupRequestCallback> m_quitWaiters;
  WaiterList<IGroupRequestCallback> m_discardWaiters;
  KeyedWaiters<IGroupMemberRequestCallback> m_joinAnswerWaiters;
};

}  // namespace groups
