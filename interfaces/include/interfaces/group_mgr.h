// The group list manager: the one service through which every module finds the signed-in
// user's groups, and its Kernel-internal interface through which the group message router
// and the group object's managers reach it. Main thread only.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IGroup;
struct IIMInfoAspect;
struct IGroupRequestCallback;
struct ISinkHelper;

inline constexpr CLSID CLSID_CGroupMgr = "{386DC9E3-6AEB-4762-B132-E289C3D0825C}"_guid;

// Unkeyed call-backs are ISinkHelper (code, data); group request call-backs hear (code, group
// number or key, data).
struct ZV_INTERFACE IGroupMgr : IUnknown {
  static constexpr IID iid = "{D4DE07CA-CBA8-4922-B3D9-F95C193578EC}"_guid;
  // `request` holds "dwUin" (the requester) and "strMsg".
  virtual HRESULT AcceptJoinRequest(DWORD group, IBaseData* request, ISinkHelper* callback) = 0;
  virtual HRESULT RejectJoinRequest(DWORD group, IBaseData* request, ISinkHelper* callback) = 0;
  // `request` holds "strJoinMsg".
  virtual HRESULT JoinGroup(DWORD group, IBaseData* request, IGroupRequestCallback* callback) = 0;
  // E_POINTER for a null out or group 0, E_INVALIDARG for a group that is not in the list.
  virtual HRESULT GetGroup(DWORD group, IGroup** object) = 0;
  // A new array of the group numbers (dwords), ascending.
  virtual HRESULT GetGroupList(IBaseArray** groups) = 0;
  // 3 to 9.
  virtual HRESULT SetPriorRecvMsgTypeForAll(BYTE type) = 0;
  // S_OK when a run started (with nothing to fetch the call-back hears -2 at once), S_FALSE
  // when the call-back joined a running one, E_FAIL when no fetch could start.
  virtual HRESULT UpdateAllGroupInfo(ISinkHelper* callback) = 0;
  virtual HRESULT FetchGroupSummary(DWORD group, ISinkHelper* callback) = 0;
  // `condition` holds "arrSearchKey" (texts) and "dwGroupClass".
  virtual HRESULT FindGroups(IBaseData* condition, ISinkHelper* callback) = 0;
  virtual HRESULT FetchRecommendedGroups(BYTE type, IGroupRequestCallback* callback) = 0;
  virtual HRESULT FetchPopularGroups(BYTE type, IGroupRequestCallback* callback) = 0;
  // Appends the records it can answer locally (with `useLocal`) to `records` and asks the
  // server for the others; S_FALSE when everything was answered locally (the call-back is
  // then never called).
  virtual HRESULT FetchGroupListInfo(IBaseArray* groups, IBaseArray* records, DWORD key,
                                     IGroupRequestCallback* callback, BOOL useLocal) = 0;
  // Takes the channel records of a channel-list reply ("wChnlNum") as the channel table.
  virtual HRESULT SaveChannelList(IBaseData* reply) = 0;
  virtual HRESULT GetChannelList(IBaseArray** channels) = 0;

 protected:
  ~IGroupMgr() = default;
};

// Status answers of FetchGroupInfo.
namespace GroupFetchStatus {
inline constexpr DWORD kRefused = 1;   // a fetch failed less than five minutes ago: drop the message
inline constexpr DWORD kInList = 2;    // the user's own group: deliver now
inline constexpr DWORD kFetching = 3;  // hold the message until event 1
}  // namespace GroupFetchStatus

// Kernel only: the group message router and the group object's managers.
struct ZV_INTERFACE IGroupMgrInternal : IGroupMgr {
  static constexpr IID iid = "{A5204440-FBF5-4A3F-AFEF-EFD8E0CC6AEC}"_guid;
  // A decoded group or room notice with "dwToUin", "dwGroupId" and "wCmd".
  virtual HRESULT HandleGroupSysMsg(WORD command, IBaseData* notice) = 0;
  virtual HRESULT RemoveGroup(DWORD group, BOOL save) = 0;
  // S_OK when the list holds the group, 0x80070490 otherwise.
  virtual HRESULT IsGroupInList(DWORD group) = 0;
  // `status` (may be null) receives a GroupFetchStatus value.
  virtual HRESULT FetchGroupInfo(DWORD group, DWORD* status, IGroupRequestCallback* callback) = 0;
  // The account list's group entries ("dwGroupUin", "strGroupName", "cIsOwner", ...).
  virtual HRESULT UpdateGroupList(IBaseArray* entries) = 0;
  // The "Basic" aspect of the domain "Group", referenced.
  virtual HRESULT GetBasicInfoStore(IIMInfoAspect** store) = 0;

 protected:
  ~IGroupMgrInternal() = default;
};
