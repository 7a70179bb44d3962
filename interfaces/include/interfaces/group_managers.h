// The interfaces of the four managers a group object owns, in slot order.
#pragma once

#include "interfaces/group_callbacks.h"
#include "port/bstr.h"
#include "port/com.h"

struct IBaseArray;
struct IBaseData;

// The group's information record, its sequence numbers and the user's receive settings.
struct ZV_INTERFACE IGroupInfoMgr : IUnknown {
  static constexpr IID iid = "{49B2A5F2-97D8-4613-9D59-0FDF90E23321}"_guid;

  // A copy of the record.
  virtual HRESULT GetInfo(IBaseData** info) = 0;
  // S_OK sent, 1 joined an outstanding request, E_FAIL not sent.
  virtual HRESULT FetchInfo(IGroupRequestCallback* callback) = 0;
  // As FetchInfo, but S_OK also when joining.
  virtual HRESULT FetchInfoSeq(IGroupRequestCallback* callback) = 0;
  virtual HRESULT SetPriorRecvMsgType(BYTE type) = 0;
  virtual HRESULT SetSaveToServer(BOOL save) = 0;
  virtual HRESULT UpdateFromListEntry(IBaseData* entry) = 0;
  virtual HRESULT CopyFromReply(IBaseData* reply) = 0;
  virtual HRESULT CopyFromModify(IBaseData* request) = 0;
  virtual HRESULT SetInfoSeq(DWORD seq) = 0;
  virtual HRESULT GetInfoSeq(DWORD* seq) = 0;
  virtual HRESULT SetLocalSeq(DWORD seq) = 0;
  virtual HRESULT SetOwnerUin(DWORD uin) = 0;
  virtual HRESULT SetInfo(IBaseData* data) = 0;
  virtual HRESULT SaveToGroupList() = 0;
  virtual HRESULT SetRecvMsgType(BYTE type) = 0;
  virtual HRESULT NeedUpdate(BOOL* needed) = 0;
  virtual HRESULT SetMemberFlag(BYTE flag) = 0;

 protected:
  ~IGroupInfoMgr() = default;
};

// The member list (records keyed by Uin), member questions and the status poll.
struct ZV_INTERFACE IGroupMemberMgr : IUnknown {
  static constexpr IID iid = "{3CA93988-5935-40C9-BAFF-7EDB7697B399}"_guid;

  virtual HRESULT FetchMembersInfo(IBaseArray* uins, IGroupRequestCallback* callback) = 0;
  virtual HRESULT FetchAllMembersInfo(IGroupRequestCallback* callback) = 0;
  virtual HRESULT GetMemberInfo(DWORD uin, IBaseData** info) = 0;
  virtual HRESULT GetMember(DWORD uin, IBaseData** member) = 0;
  virtual HRESULT GetMemberList(IBaseArray** members) = 0;
  virtual HRESULT GetSelfRole(BOOL* admin, BOOL* owner) = 0;
  virtual HRESULT GetMemberRole(DWORD uin, BOOL* admin, BOOL* owner) = 0;
  virtual HRESULT GetOwnerUin(DWORD* uin) = 0;
  virtual HRESULT GetMemberName(DWORD uin, BSTR* name) = 0;
  virtual HRESULT GetMemberStatus(DWORD uin, WORD* status) = 0;
  virtual HRESULT GetMemberHeadIndex(DWORD uin, WORD* index) = 0;
  virtual HRESULT GetMemberGender(DWORD uin, BYTE* gender) = 0;
  virtual HRESULT StartStatusPolling() = 0;
  virtual HRESULT StopStatusPolling() = 0;
  virtual HRESULT UpdateMemberList(IBaseData* reply, BOOL firstLogin, DWORD* owner) = 0;
  // 1 when the Uin was the owner already.
  virtual HRESULT SetOwnerUin(DWORD uin) = 0;
  virtual HRESULT SetMemberIdentity(DWORD uin, DWORD identity) = 0;
  virtual HRESULT CheckSelfIdentity() = 0;
  virtual HRESULT MarkChanged() = 0;
  // 1 when the member has no record.
  virtual HRESULT SetMemberRoomId(DWORD uin, DWORD room) = 0;
  virtual HRESULT SetMemberLessonStatus(DWORD uin, DWORD status) = 0;
  virtual HRESULT FetchLastLoginTimes(IGroupRequestCallback* callback) = 0;

 protected:
  ~IGroupMemberMgr() = default;
};

// Every request about the group, its rooms and its lessons. While a request of a kind is
// outstanding a second one of that kind answers E_PENDING, except QuitGroup, DiscardGroup
// and AnswerJoinRequest (same requester), whose callers share the request in flight.
struct ZV_INTERFACE IGroupAdmMgr : IUnknown {
  static constexpr IID iid = "{1E083D94-D420-46E2-8984-334AAAC6E7C1}"_guid;

  virtual HRESULT QuitGroup(IGroupRequestCallback* callback) = 0;
  virtual HRESULT AddGroupMembers(IBaseArray* uins, IGroupRequestCallback* callback) = 0;
  virtual HRESULT DeleteGroupMembers(IBaseArray* uins, IGroupRequestCallback* callback) = 0;
  virtual HRESULT ModifyGroupInfo(IBaseData* info, IGroupRequestCallback* callback) = 0;
  virtual HRESULT DiscardGroup(IGroupRequestCallback* callback) = 0;
  // `answer` holds "bAllowJoinGroup" (bool) and optionally "strJoinMsg".
  virtual HRESULT AnswerJoinRequest(DWORD requester, IBaseData* answer, IGroupMemberRequestCallback* callback) = 0;
  virtual HRESULT SetGroupAdmin(DWORD uin, BYTE appoint, IGroupRequestCallback* callback) = 0;
  virtual HRESULT QueryRoomLessonInfo(DWORD room, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmAddRoom(DWORD parentRoom, IBaseData* settings, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmDelRoom(DWORD room, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmModifyRoom(DWORD room, IBaseData* settings, IGroupRequestCallback* callback) = 0;
  virtual HRESULT UserEnterRoom(DWORD unused, DWORD room, LPCWSTR password, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmAllocateUserToRoom(DWORD uin, DWORD destRoom, DWORD previousRoom,
                                        IGroupRequestCallback* callback) = 0;
  virtual HRESULT Unused(DWORD, DWORD, DWORD, IGroupRequestCallback*) = 0;
  virtual HRESULT AdmStartLesson(DWORD room, LPCWSTR board, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmEndLesson(DWORD room, LPCWSTR board, IGroupRequestCallback* callback) = 0;
  virtual HRESULT JoinLesson(DWORD room, IGroupRequestCallback* callback) = 0;
  virtual HRESULT QuitLesson(DWORD room, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmSetMicMode(DWORD room, BYTE mode, IGroupRequestCallback* callback) = 0;
  virtual HRESULT UpDownMic(DWORD room, BYTE type, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmCtrlMic(DWORD room, BYTE type, IGroupRequestCallback* callback) = 0;
  virtual HRESULT UserQuestion(DWORD room, BYTE type, LPCWSTR question, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmAllowQuestion(DWORD uin, DWORD room, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmEndQuestion(DWORD uin, DWORD room, IGroupRequestCallback* callback) = 0;
  virtual HRESULT VideoSizeNotify(DWORD room, BYTE windowType, WORD width, WORD height,
                                  IGroupRequestCallback* callback) = 0;
  virtual HRESULT VideoOnOffNotify(DWORD room, BYTE onOff, BYTE windowType, WORD width, WORD height,
                                   IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmChangeTeacher(DWORD room, DWORD teacher, DWORD newTeacher, IGroupRequestCallback* callback) = 0;
  virtual HRESULT AdmTakeOverLesson(DWORD room, IGroupRequestCallback* callback) = 0;
  // Command 0x306: the last login times of members ("arrMemLastLoginTimeList" in the result).
  virtual HRESULT UpdateUserLastLoginTime(IBaseArray* uins, IGroupRequestCallback* callback) = 0;

 protected:
  ~IGroupAdmMgr() = default;
};

// The group's room list, kept in the user's information store ("GroupRoom<number>").
struct ZV_INTERFACE IGroupRoomMgr : IUnknown {
  static constexpr IID iid = "{822EB9A7-9F44-4127-9B3D-7C22F4E0BCA9}"_guid;

  // S_OK sent, 1 joined an outstanding request, E_FAIL not sent.
  virtual HRESULT FetchRoomList(IGroupRequestCallback* callback) = 0;
  // The stored records themselves, ascending by room number.
  virtual HRESULT GetRoomList(IBaseArray** rooms) = 0;
  // A copy of the record.
  virtual HRESULT GetRoom(DWORD room, IBaseData** record) = 0;
  virtual HRESULT MarkChanged() = 0;
  virtual HRESULT AddRoom(DWORD room, IBaseData* data) = 0;
  // 1 when there is no record.
  virtual HRESULT DeleteRoom(DWORD room) = 0;
  virtual HRESULT ModifyRoom(DWORD room, IBaseData* data) = 0;

 protected:
  ~IGroupRoomMgr() = default;
};
