// CGroup: the group object. It owns its four managers (information, members, requests,
// rooms), each of which holds the group back until OnStop breaks the cycle.
#pragma once

#include "interfaces/group_managers.h"
#include "interfaces/platform_core.h"
#include "kernel/groups/group.h"

namespace groups {

// Puts one COM object in front of a group's data and operations. Its own state is just a group
// number and four manager pointers. Construction leaves the number at 0 and the pointers null,
// Init fills them, and OnStop lets the managers go again, so the group methods belong between
// those two calls. Methods with an out parameter answer through it. Methods that take a callback
// have no out parameter, so anything beyond the HRESULT has to reach the caller another way.
// Forward declarations keep the manager headers out of files that include this one.
class CGroupInfoMgr;
class CGroupMemberMgr;
class CGroupAdmMgr;
class CGroupRoomMgr;

class CGroup final : public ComObject<CGroup, SingleThreadCount, IGroup, DispatchStub<IIMObject>, IProvideClassInfo> {
 public:
  CGroup();

  // Binds the object to a group number and makes its managers; a second call does nothing.
  void Init(DWORD number);

  // Also answers IGroup under the identifier of Kernel's own group code.
  HRESULT QueryInterface(REFIID riid, void** object) override;

  // IIMObject: stops and releases the managers.
  HRESULT OnStart() override { return S_OK; }
  // Dropping the last outside reference is not enough to free a group: the managers still hold it,
  // so without this call the count stays above zero and the destructor does not run.
  HRESULT OnStop() override;
  // IProvideClassInfo
  HRESULT GetClassInfo(ITypeInfo** info) override;

  // IGroup
  HRESULT GetInfo(IBaseData** info) override;
  HRESULT FetchInfo(IGroupRequestCallback* callback) override;
  HRESULT GetGroupId(DWORD* id) override;
  HRESULT FetchMembersInfo(IBaseArray* uins, IGroupRequestCallback* callback) override;
  HRESULT FetchAllMembersInfo(IGroupRequestCallback* callback) override;
  HRESULT GetSelfRole(BOOL* admin, BOOL* owner) override;
  HRESULT GetMemberRole(DWORD uin, BOOL* admin, BOOL* owner) override;
  HRESULT QuitGroup(IGroupRequestCallback* callback) override;
  HRESULT GetMemberInfo(DWORD uin, IBaseData** info) override;
  HRESULT GetMember(DWORD uin, IBaseData** member) override;
  HRESULT GetMemberList(IBaseArray** members) override;
  HRESULT GetOwnerUin(DWORD* uin) override;
  HRESULT GetMemberName(DWORD uin, BSTR* name) override;
  HRESULT GetMemberStatus(DWORD uin, WORD* status) override;
  HRESULT GetMemberHeadIndex(DWORD uin, WORD* index) override;
  HRESULT GetMemberGender(DWORD uin, BYTE* gender) override;
  HRESULT StartStatusPolling() override;
  HRESULT StopStatusPolling() override;
  HRESULT AddGroupMembers(IBaseArray* uins, IGroupRequestCallback* callback) override;
  HRESULT DeleteGroupMembers(IBaseArray* uins, IGroupRequestCallback* callback) override;
  HRESULT ModifyGroupInfo(IBaseData* info, IGroupRequestCallback* callback) override;
  HRESULT DiscardGroup(IGroupRequestCallback* callback) override;
  // Takes IGroupMemberRequestCallback, unlike the other requests here, so a callback written for
  // them can't be passed.
  HRESULT AnswerJoinRequest(DWORD requester, IBaseData* answer, IGroupMemberRequestCallback* callback) override;
  HRESULT SetGroupAdmin(DWORD uin, BYTE appoint, IGroupRequestCallback* callback) override;
  HRESULT SetRecvMsgType(BYTE type) override;
  HRESULT SetSaveToServer(BOOL save) override;
  HRESULT FetchRoomList(IGroupRequestCallback* callback) override;
  HRESULT QueryRoomLessonInfo(DWORD room, IGroupRequestCallback* callback) override;
  HRESULT GetRoomList(IBaseArray** rooms) override;
  HRESULT GetRoom(DWORD room, IBaseData** record) override;
  HRESULT AdmAddRoom(DWORD parentRoom, IBaseData* settings, IGroupRequestCallback* callback) override;
  HRESULT AdmDelRoom(DWORD room, IGroupRequestCallback* callback) override;
  HRESULT AdmModifyRoom(DWORD room, IBaseData* settings, IGroupRequestCallback* callback) override;
  HRESULT UserEnterRoom(DWORD unused, DWORD room, LPCWSTR password, IGroupRequestCallback* callback) override;
  // The order is user, destination, previous room, while kAllocateUserRequest sends previous room,
  // destination, user. All three are DWORDs, so a swap compiles without complaint.
  HRESULT AdmAllocateUserToRoom(DWORD uin, DWORD destRoom, DWORD previousRoom,
                                IGroupRequestCallback* callback) override;
  // Succeeds without calling the callback, so a caller must not wait for an answer from it.
  HRESULT Unused(DWORD, DWORD, DWORD, IGroupRequestCallback*) override { return S_OK; }
  HRESULT AdmStartLesson(DWORD room, LPCWSTR board, IGroupRequestCallback* callback) override;
  HRESULT AdmEndLesson(DWORD room, LPCWSTR board, IGroupRequestCallback* callback) override;
  HRESULT JoinLesson(DWORD room, IGroupRequestCallback* callback) override;
  HRESULT QuitLesson(DWORD room, IGroupRequestCallback* callback) override;
  HRESULT AdmSetMicMode(DWORD room, BYTE mode, IGroupRequestCallback* callback) override;
  HRESULT UpDownMic(DWORD room, BYTE type, IGroupRequestCallback* callback) override;
  HRESULT AdmCtrlMic(DWORD room, BYTE type, IGroupRequestCallback* callback) override;
  HRESULT UserQuestion(DWORD room, BYTE type, LPCWSTR question, IGroupRequestCallback* callback) override;
  // The user comes before the room here and in AdmEndQuestion, the reverse of
  // kMemberQuestionRequest, and both are DWORDs.
  HRESULT AdmAllowQuestion(DWORD uin, DWORD room, IGroupRequestCallback* callback) override;
  HRESULT AdmEndQuestion(DWORD uin, DWORD room, IGroupRequestCallback* callback) override;
  HRESULT VideoSizeNotify(DWORD room, BYTE windowType, WORD width, WORD height,
                          IGroupRequestCallback* callback) override;
  HRESULT VideoOnOffNotify(DWORD room, BYTE onOff, BYTE windowType, WORD width, WORD height,
                           IGroupRequestCallback* callback) override;
  HRESULT AdmChangeTeacher(DWORD room, DWORD teacher, DWORD newTeacher, IGroupRequestCallback* callback) override;
  HRESULT AdmTakeOverLesson(DWORD room, IGroupRequestCallback* callback) override;
  HRESULT FetchLastLoginTimes(IGroupRequestCallback* callback) override;
  HRESULT GetMemberMgr(IGroupMemberMgr** manager) override;
  HRESULT GetInfoMgr(IGroupInfoMgr** manager) override;
  HRESULT GetAdmMgr(IGroupAdmMgr** manager) override;
  HRESULT GetRoomMgr(IGroupRoomMgr** manager) override;
  HRESULT UpdateFromListEntry(IBaseData* entry) override;
  HRESULT NeedUpdate(BOOL* needed) override;

 private:
  // Private, so outside code can neither delete a group nor place one on the stack; its lifetime
  // follows the reference count. The body is kept out of this header because releasing the ComPtr
  // members needs the complete manager types, which are only forward-declared here.
  ~CGroup() override;

  // Stays 0 until Init supplies the group number.
  DWORD m_number = 0;
  // This pointer and the three below are null before Init and after OnStop has released them, so
  // code that uses them has to allow for both states.
  ComPtr<CGroupInfoMgr> m_info;
  ComPtr<CGroupMemberMgr> m_members;
  ComPtr<CGroupAdmMgr> m_adm;
  ComPtr<CGroupRoomMgr> m_rooms;
};

}  // namespace groups
