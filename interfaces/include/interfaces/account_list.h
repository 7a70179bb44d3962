// The lists that belong to the signed-in account, downloaded after each sign-in: the buddy
// list (paged), the channel list with the group list that follows it, and the discussion
// list. Each list is handed to every list-update sink once it has arrived complete.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct ISinkHelper;

// Our own identifier; the class is looked up through IAccountList.
inline constexpr CLSID CLSID_CAccountList = "{9E4B7C21-3F58-4A6D-B0E2-71C5D8A94F36}"_guid;

// List kinds told to the list-update sinks.
namespace AccountListKind {
inline constexpr LONG kBuddies = 1;
inline constexpr LONG kGroups = 2;
inline constexpr LONG kDiscussions = 3;
}  // namespace AccountListKind

struct ZV_INTERFACE IAccountList : IUnknown {
  static constexpr IID iid = "{79AA20FB-E177-48B0-8BA1-249E8737C8F6}"_guid;
  // Each sink (may be null) hears the outcome once: -2 with the list announced, -3, -4 or -5.
  virtual HRESULT UpdateList(ISinkHelper* sink) = 0;
  // The channel list, then the group list; the sink hears the group list's outcome.
  virtual HRESULT UpdateChannelList(ISinkHelper* sink) = 0;
  virtual HRESULT UpdateDicussList(ISinkHelper* sink) = 0;

 protected:
  ~IAccountList() = default;
};

// Registered on the extension point of this identifier. Buddy elements hold "dwUin" and
// "dwFolderID"; group elements "dwGroupUin", "strGroupName", "cIsOwner", "dwGroupHead",
// "dwGroupFaceCust", "dwPermissionFlg", "btGroupMemberFlg" and "arrChnlAndPrio"
// ("dwChannelUin", "dwClassPriority"); discussion elements "dwGroupUin", "strGroupName",
// "cIsOwner" and "dwGroupInfoSeq".
struct ZV_INTERFACE IIMListUpdateSink : IUnknown {
  static constexpr IID iid = "{08969D1D-5FE7-4D6D-A414-C937DBEBF641}"_guid;
  // The new list of that kind, complete.
  virtual HRESULT OnListUpdate(LONG kind, IBaseArray* list) = 0;
  // A download of that kind ended, whatever its outcome.
  virtual HRESULT OnListUpdateEnd(LONG kind) = 0;

 protected:
  ~IIMListUpdateSink() = default;
};
