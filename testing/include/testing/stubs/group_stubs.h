// Bases for test stand-ins of Kernel's group services: every operation answers E_NOTIMPL, so
// a stand-in overrides only the operations its test watches and still fills the whole table
// that real callers reach.
#pragma once

#include "interfaces/group.h"
#include "interfaces/group_mgr.h"

namespace testing_stubs {

// Gives test doubles a complete set of failing group operations to build on. A double derives from
// GroupStub or GroupMgrStub, overrides the few calls its test cares about and inherits the rest,
// so an unplanned call comes back as an error. The bodies here store nothing, write no out
// parameter and run no callback. The two classes are not linked: a double of the manager has to
// override GetGroup itself to lead callers to a double of a group.
class GroupStub : public IGroup {
 public:
  // The override keyword lets this compile only while the interface declares a virtual method with
  // this exact parameter list, so a changed signature in IGroup shows up here. The caller's
  // pointer is left as it was, so the code under test must look at the result before using it.
  HRESULT GetInfo(IBaseData**) override { return E_NOTIMPL; }
  // The callback is dropped without being called. Where the code under test waits for the answer,
  // the double needs an override that calls it, since the returned error is the only sign of the
  // refusal.
  HRESULT FetchInfo(IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT GetGroupId(DWORD*) override { return E_NOTIMPL; }
  HRESULT FetchMembersInfo(IBaseArray*, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT FetchAllMembersInfo(IGroupRequestCallback*) override { return E_NOTIMPL; }
  // Neither flag is written. An override that returns S_OK has to set both, or the caller may read
  // an uninitialised one.
  HRESULT GetSelfRole(BOOL*, BOOL*) override { return E_NOTIMPL; }
  HRESULT GetMemberRole(DWORD, BOOL*, BOOL*) override { return E_NOTIMPL; }
  HRESULT QuitGroup(IGroupRequestCallback*) override { return E_NOTIMPL; }
  // Has the same parameter list as GetMember and is not forwarded to it, so overriding one of the
  // two leaves the other failing.
  HRESULT GetMemberInfo(DWORD, IBaseData**) override { return E_NOTIMPL; }
  HRESULT GetMember(DWORD, IBaseData**) override { return E_NOTIMPL; }
  HRESULT GetMemberList(IBaseArray**) override { return E_NOTIMPL; }
  HRESULT GetOwnerUin(DWORD*) override { return E_NOTIMPL; }
  HRESULT GetMemberName(DWORD, BSTR*) override { return E_NOTIMPL; }
  HRESULT GetMemberStatus(DWORD, WORD*) override { return E_NOTIMPL; }
  HRESULT GetMemberHeadIndex(DWORD, WORD*) override { return E_NOTIMPL; }
  HRESULT GetMemberGender(DWORD, BYTE*) override { return E_NOTIMPL; }
  // No state stands behind this pair: StopStatusPolling fails alike whether or not a start came
  // before.
  HRESULT StartStatusPolling() override { return E_NOTIMPL; }
  HRESULT StopStatusPolling() override { return E_NOTIMPL; }
  HRESULT AddGroupMembers(IBaseArray*, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT DeleteGroupMembers(IBaseArray*, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT ModifyGroupInfo(IBaseData*, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT DiscardGroup(IGroupRequestCallback*) override { return E_NOTIMPL; }
  // Takes an IGroupMemberRequestCallback, unlike the neighbouring requests. A double that declares
  // the wrong callback type without the override keyword hides this method, and calls through
  // IGroup still end here.
  HRESULT AnswerJoinRequest(DWORD, IBaseData*, IGroupMemberRequestCallback*) override { return E_NOTIMPL; }
  HRESULT SetGroupAdmin(DWORD, BYTE, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT SetRecvMsgType(BYTE) override { return E_NOTIMPL; }
  HRESULT SetSaveToServer(BOOL) override { return E_NOTIMPL; }
  HRESULT FetchRoomList(IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT QueryRoomLessonInfo(DWORD, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT GetRoomList(IBaseArray**) override { return E_NOTIMPL; }
  HRESULT GetRoom(DWORD, IBaseData**) override { return E_NOTIMPL; }
  HRESULT AdmAddRoom(DWORD, IBaseData*, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT AdmDelRoom(DWORD, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT AdmModifyRoom(DWORD, IBaseData*, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT UserEnterRoom(DWORD, DWORD, LPCWSTR, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT AdmAllocateUserToRoom(DWORD, DWORD, DWORD, IGroupRequestCallback*) override { return E_NOTIMPL; }
  // Shares its parameter list with AdmAllocateUserToRoom and AdmChangeTeacher, so the compiler
  // cannot notice a body placed on the wrong one of the three.
  HRESULT Unused(DWORD, DWORD, DWORD, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT AdmStartLesson(DWORD, LPCWSTR, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT AdmEndLesson(DWORD, LPCWSTR, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT JoinLesson(DWORD, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT QuitLesson(DWORD, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT AdmSetMicMode(DWORD, BYTE, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT UpDownMic(DWORD, BYTE, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT AdmCtrlMic(DWORD, BYTE, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT UserQuestion(DWORD, BYTE, LPCWSTR, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT AdmAllowQuestion(DWORD, DWORD, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT AdmEndQuestion(DWORD, DWORD, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT VideoSizeNotify(DWORD, BYTE, WORD, WORD, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT VideoOnOffNotify(DWORD, BYTE, BYTE, WORD, WORD, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT AdmChangeTeacher(DWORD, DWORD, DWORD, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT AdmTakeOverLesson(DWORD, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT FetchLastLoginTimes(IGroupRequestCallback*) override { return E_NOTIMPL; }
  // The manager getters are independent of the direct operations: a double that overrides
  // GetMemberInfo still offers no member manager until it overrides this as well.
  HRESULT GetMemberMgr(IGroupMemberMgr**) override { return E_NOTIMPL; }
  HRESULT GetInfoMgr(IGroupInfoMgr**) override { return E_NOTIMPL; }
  HRESULT GetAdmMgr(IGroupAdmMgr**) override { return E_NOTIMPL; }
  HRESULT GetRoomMgr(IGroupRoomMgr**) override { return E_NOTIMPL; }
  HRESULT UpdateFromListEntry(IBaseData*) override { return E_NOTIMPL; }
  HRESULT NeedUpdate(BOOL*) override { return E_NOTIMPL; }

 protected:
  // Protected, so outside code can neither declare a bare GroupStub nor delete through a GroupStub
  // pointer; lifetime is left to the derived class.
  ~GroupStub() = default;
};

// Works as GroupStub does, but its requests use two kinds of callback, ISinkHelper and
// IGroupRequestCallback. An override has to complete through the kind its own method receives.
class GroupMgrStub : public IGroupMgr {
 public:
  HRESULT AcceptJoinRequest(DWORD, IBaseData*, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT RejectJoinRequest(DWORD, IBaseData*, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT JoinGroup(DWORD, IBaseData*, IGroupRequestCallback*) override { return E_NOTIMPL; }
  // An override that hands out a group should follow the COM rule and add a reference for the
  // caller, who later releases it; otherwise that release could destroy a group the test still
  // uses.
  HRESULT GetGroup(DWORD, IGroup**) override { return E_NOTIMPL; }
  HRESULT GetGroupList(IBaseArray**) override { return E_NOTIMPL; }
  HRESULT SetPriorRecvMsgTypeForAll(BYTE) override { return E_NOTIMPL; }
  HRESULT UpdateAllGroupInfo(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT FetchGroupSummary(DWORD, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT FindGroups(IBaseData*, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT FetchRecommendedGroups(BYTE, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT FetchPopularGroups(BYTE, IGroupRequestCallback*) override { return E_NOTIMPL; }
  HRESULT FetchGroupListInfo(IBaseArray*, IBaseArray*, DWORD, IGroupRequestCallback*, BOOL) override {
    return E_NOTIMPL;
  }
  // The record passed in is not kept, so a double whose test saves the list and reads it back has
  // to override both this and GetChannelList.
  HRESULT SaveChannelList(IBaseData*) override { return E_NOTIMPL; }
  HRESULT GetChannelList(IBaseArray**) override { return E_NOTIMPL; }

 protected:
  ~GroupMgrStub() = default;
};

}  // namespace testing_stubs
