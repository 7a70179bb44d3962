// The group object: one per group of the signed-in user, handed out by the group list
// manager. It owns four managers (information, members, requests, rooms), forwards most of
// its operations to them and hands out their interfaces. Main thread only.
#pragma once

#include "interfaces/group_callbacks.h"
#include "port/bstr.h"
#include "port/com.h"

// Pointers to these types are all this interface needs, so forward declarations suffice. Code that
// calls through a manager it was handed must also include interfaces/group_managers.h, where the
// four manager interfaces are defined.
struct IBaseArray;
struct IBaseData;
struct IGroupInfoMgr;
struct IGroupMemberMgr;
struct IGroupAdmMgr;
struct IGroupRoomMgr;

inline constexpr CLSID CLSID_CGroup = "{D1A8490E-5872-441A-8283-6838CB3C742B}"_guid;
inline constexpr CLSID CLSID_CGroupInfoMgr = "{A4216596-8E0B-4F4C-83BE-48F3694C6D22}"_guid;
inline constexpr CLSID CLSID_CGroupMemberMgr = "{4F015F7A-4824-49C9-9445-FBEBE9884ABB}"_guid;
inline constexpr CLSID CLSID_CGroupAdmMgr = "{EF6D40B3-F45F-449B-84D8-7FE75FABEF0B}"_guid;
inline constexpr CLSID CLSID_CGroupRoomMgr = "{43BA6B53-C60E-4FB5-83DA-909B88764194}"_guid;

// The second identifier under which a group object answers IGroup (Kernel's own group code
// asks for it); the same interface table as IGroup's own.
inline constexpr IID IID_IGroupInternal = "{261EA09A-AAD9-47F2-8C65-500240D0540C}"_guid;

// Callers reach each operation by its slot, and the slots follow declaration order: IUnknown takes
// 0 to 2, so GetInfo is slot 3 and FetchInfo slot 4. Inserting, removing or reordering an
// operation shifts those after it for every module built with the earlier order, and for users of
// IID_IGroupInternal too, since both identifiers share one table.
struct ZV_INTERFACE IGroup : IUnknown {
  static constexpr IID iid = "{BBB05B60-2B24-4A28-AC56-B57D53479D59}"_guid;

  virtual HRESULT GetInfo(IBaseData** info) = 0;
  // The information manager's operation of this name answers S_OK when sent and 1 when the
  // call-back joined an outstanding request. Both are success codes, so SUCCEEDED alone does not
  // tell them apart.
  virtual HRESULT FetchInfo(IGroupRequestCallback* callback) = 0;
  virtual HRESULT GetGroupId(DWORD* id) = 0;
  virtual HRESULT FetchMembersInfo(IBaseArray* uins, IGroupRequestCallback* callback) = 0;
  virtual HRESULT FetchAllMembersInfo(IGroupRequestCallback* callback) = 0;
  virtual HRESULT GetSelfRole(BOOL* admin, BOOL* owner) = 0;
  virtual HRESULT GetMemberRole(DWORD uin, BOOL* admin, BOOL* owner) = 0;
  // Callers share a quit request in flight, and DiscardGroup works alike. For most other requests
  // of the request manager, a second one of the same kind answers E_PENDING until the first has
  // ended.
  virtual HRESULT QuitGroup(IGroupRequestCallback* callback) = 0;
  virtual HRESULT GetMemberInfo(DWORD uin, IBaseData** info) = 0;
  virtual HRESULT GetMember(DWORD uin, IBaseData** member) = 0;
  virtual HRESULT GetMemberList(IBaseArray** members) = 0;
  virtual HRESULT GetOwnerUin(DWORD* uin) = 0;
  virtual HRESULT GetMemberName(DWORD uin, BSTR* name) = 0;
  virtual HRESULT GetMemberStatus(DWORD uin, WORD* status) = 0;
  virtual HRESULT GetMemberHeadIndex(DWORD uin, WORD* index) = 0;
  virtual HRESULT GetMemberGender(DWORD uin, BYTE* gender) = 0;
  virtual HRESULT StartStatusPolling() = 0;
  virtual HRESULT StopStatusPolling() = 0;
  virtual HRESULT AddGroupMembers(IBaseArray* uins, IGroupRequestCallback* callback) = 0;
  virtual HRESULT DeleteGroupMembers(IBaseArray* uins, IGroupRequestCallback* callback) = 0;
  virtual HRESULT ModifyGroupInfo(IBaseData* info, IGroupRequestCallback* callback) = 0;
  virtual HRESULT DiscardGroup(IGroupRequestCallback* callback) = 0;
  // Sharing goes by requester here. The call-back type differs because it also hears which
  // requester was answered. `answer` carries "bAllowJoinGroup" and, optionally, "strJoinMsg".
  virtual HRESULT AnswerJoinRequest(DWORD requester, IBaseData* answer, IGroupMemberRequestCallback* callback) = 0;
  virtual HRESULT SetGroupAdmin(DWORD uin, BYTE appoint, IGroupRequestCallback* callback) = 0;
  virtual HRESULT SetRecvMsgType(BYTE type) = 0;
  virtual HRESULT SetSaveToServer(BOOL save) = 0;
  virtual HRESULT FetchRoomList(IGroupRequestCallback* callback) = 0;
  virtual HRESULT QueryRoomLessonInfo(DWORD room, IGroupRequestCallback* callback) = 0;
  // The room manager hands out its stored records here, so writing to one changes the manager's
  // own data. GetRoom gives a copy instead.
  virtual HRESULT GetRoomList(IBaseArray** rooms) = 0;
  virtual HRESULT GetRoom(DWORD room, IBaseData** record) = 0;
  virtual HRESULT AdmAddRoom(DWORD parentRoom, IBaseData* settings, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmDelRoom(DWORD room, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmModifyRoom(DWORD room, IBaseData* settings, IGroupRequestCallback* callback) = 0;
  // `unused` is not read; a null password is sent as an empty text.
  virtual HRESULT UserEnterRoom(DWORD unused, DWORD room, LPCWSTR password, IGroupRequestCallback* callback) = 0;
  // All three numbers are DWORDs, so a swapped pair compiles silently; the destination comes
  // before the previous room.
  virtual HRESULT AdmAllocateUserToRoom(DWORD uin, DWORD destRoom, DWORD previousRoom,
                                        IGroupRequestCallback* callback) = 0;
  // Takes four arguments, does nothing and answers S_OK.
  virtual HRESULT Unused(DWORD, DWORD, DWORD, IGroupRequestCallback*) = 0;
  virtual HRESULT AdmStartLesson(DWORD room, LPCWSTR board, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmEndLesson(DWORD room, LPCWSTR board, IGroupRequestCallback* callback) = 0;
  virtual HRESULT JoinLesson(DWORD room, IGroupRequestCallback* callback) = 0;
  virtual HRESULT QuitLesson(DWORD room, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmSetMicMode(DWORD room, BYTE mode, IGroupRequestCallback* callback) = 0;
  virtual HRESULT UpDownMic(DWORD room, BYTE type, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmCtrlMic(DWORD room, BYTE type, IGroupRequestCallback* callback) = 0;
  virtual HRESULT UserQuestion(DWORD room, BYTE type, LPCWSTR question, IGroupRequestCallback* callback) = 0;
  // The Uin precedes the room here and in AdmEndQuestion, whereas most lesson operations begin
  // with the room.
  virtual HRESULT AdmAllowQuestion(DWORD uin, DWORD room, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmEndQuestion(DWORD uin, DWORD room, IGroupRequestCallback* callback) = 0;
  virtual HRESULT VideoSizeNotify(DWORD room, BYTE windowType, WORD width, WORD height,
                                  IGroupRequestCallback* callback) = 0;
  // `onOff` comes before `windowType`, both BYTEs, so arguments carried over from a
  // VideoSizeNotify call need the extra value in second place.
  virtual HRESULT VideoOnOffNotify(DWORD room, BYTE onOff, BYTE windowType, WORD width, WORD height,
                                   IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmChangeTeacher(DWORD room, DWORD teacher, DWORD newTeacher, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmTakeOverLesson(DWORD room, IGroupRequestCallback* callback) = 0;
  virtual HRESULT FetchLastLoginTimes(IGroupRequestCallback* callback) = 0;
  // The managers offer operations that IGroup lacks, such as SetMemberRoomId here and SetLocalSeq
  // on the information manager.
  virtual HRESULT GetMemberMgr(IGroupMemberMgr** manager) = 0;
  virtual HRESULT GetInfoMgr(IGroupInfoMgr** manager) = 0;
  virtual HRESULT GetAdmMgr(IGroupAdmMgr** manager) = 0;
  virtual HRESULT GetRoomMgr(IGroupRoomMgr** manager) = 0;
  // E_ACCESSDENIED for another group's entry.
  virtual HRESULT UpdateFromListEntry(IBaseData* entry) = 0;
  // The answer is in `needed`; the HRESULT only reports whether the call worked.
  virtual HRESULT NeedUpdate(BOOL* needed) = 0;

 protected:
  // Protected and non-virtual, so `delete` through an IGroup pointer does not compile; callers
  // give up their reference with Release.
  ~IGroup() = default;
};
