// What the controls ask of services whose owners are other modules: the group service, the
// chat session router, the miscellaneous application and the own-stock services, declared
// up to the operations used (their owners' slot order) in a namespace of their own so that
// the owners' headers never clash with them; the main-window manager's own interface; and the
// display helpers over the contact, group and discussion services (names and head
// pictures). Every call looks the services up anew and holds nothing.
#pragma once

#include <QString>

#include "homedeck/homedeck_mgr.h"
#include "port/bstr.h"
#include "port/com.h"

struct IBaseArray;
struct IBaseData;

namespace widgetry::neighbours {

struct IGroup : IUnknown {
  static constexpr IID iid = "{BBB05B60-2B24-4A28-AC56-B57D53479D59}"_guid;
  // "strGroupName", "btGroupMemberFlg", "dwPermissionFlg", ...
  virtual HRESULT GetInfo(IBaseData** info) = 0;
  virtual HRESULT FetchInfo(IUnknown* callback) = 0;
  virtual HRESULT GetGroupId(DWORD* id) = 0;
  virtual HRESULT FetchMembersInfo(IBaseArray* uins, IUnknown* callback) = 0;
  virtual HRESULT FetchAllMembersInfo(IUnknown* callback) = 0;
  virtual HRESULT GetSelfRole(BOOL* admin, BOOL* owner) = 0;
  virtual HRESULT GetMemberRole(DWORD uin, BOOL* admin, BOOL* owner) = 0;
  virtual HRESULT QuitGroup(IUnknown* callback) = 0;
  virtual HRESULT GetMemberInfo(DWORD uin, IBaseData** info) = 0;
  virtual HRESULT GetMember(DWORD uin, IBaseData** member) = 0;
  // Data objects with "dwUin".
  virtual HRESULT GetMemberList(IBaseArray** members) = 0;

 protected:
  ~IGroup() = default;
};

struct IGroupMgr : IUnknown {
  static constexpr IID iid = "{D4DE07CA-CBA8-4922-B3D9-F95C193578EC}"_guid;
  virtual HRESULT AcceptJoinRequest(DWORD group, IBaseData* request, IUnknown* callback) = 0;
  virtual HRESULT RejectJoinRequest(DWORD group, IBaseData* request, IUnknown* callback) = 0;
  virtual HRESULT JoinGroup(DWORD group, IBaseData* request, IUnknown* callback) = 0;
  virtual HRESULT GetGroup(DWORD group, IGroup** object) = 0;
  // The user's group numbers (32-bit elements).
  virtual HRESULT GetGroupList(IBaseArray** groups) = 0;

 protected:
  ~IGroupMgr() = default;
};

// Session types of the router.
inline constexpr LONG kSessionBuddy = 0;
inline constexpr LONG kSessionGroup = 1;
inline constexpr LONG kSessionDiscussion = 3;

struct IChatSessionMgr : IUnknown {
  static constexpr IID iid = "{B295591C-D347-400A-BA29-F4F9F9A91C39}"_guid;
  // Opens or raises the chat window of (key, type); the caller releases the session.
  virtual HRESULT OpenSession(DWORD key, LONG type, IBaseData* context, IUnknown** session) = 0;

 protected:
  ~IChatSessionMgr() = default;
};

struct IMiscApp : IUnknown {
  static constexpr IID iid = "{779CBD48-0C89-4B2A-9910-886F763EA139}"_guid;
  virtual HRESULT CreateDiscussion(IBaseData* request) = 0;
  // Starts the request to join the group.
  virtual HRESULT ShowAddGroupDlg(DWORD group, BSTR name) = 0;

 protected:
  ~IMiscApp() = default;
};

struct ISelfStockSearcher : IUnknown {
  static constexpr IID iid = "{618F00B9-AAF4-420E-BE30-A29CE7613F99}"_guid;
  // Hits with "dwFolderID", "dwStockIndex" and "pStkRefData".
  virtual HRESULT SearchSelfStock(BSTR text, IBaseArray** hits) = 0;

 protected:
  ~ISelfStockSearcher() = default;
};

struct ISelfStockMgr : IDispatch {
  static constexpr IID iid = "{812310A3-B2F2-40E3-B907-89BAADDF854E}"_guid;
  virtual HRESULT AddSelfStock(IBaseData* key, DWORD folder, IUnknown* sink) = 0;
  virtual HRESULT DelSelfStock(IBaseData* key, DWORD folder, IUnknown* sink) = 0;
  virtual HRESULT MoveSelfStock(IBaseData* key, DWORD from, DWORD to, IUnknown* sink) = 0;
  virtual HRESULT UpdateSelfStockList(IUnknown* sink) = 0;
  virtual HRESULT AddSelfStockList(IBaseArray* keys, IBaseArray* folders, IUnknown* sink) = 0;
  virtual HRESULT DelSelfStockList(IBaseArray* keys, IBaseArray* folders, IUnknown* sink) = 0;
  virtual HRESULT MoveSelfStockList(IBaseArray* keys, IBaseArray* from, IBaseArray* to, IUnknown* sink) = 0;
  virtual HRESULT GetFolderStockList(DWORD folder, IBaseArray** keys) = 0;
  virtual HRESULT ReservedOperation(DWORD, DWORD) = 0;
  // Every own stock once, with "dwMarketType" and "strStockCode".
  virtual HRESULT GetAllSelfStockKeys(IBaseArray** keys) = 0;

 protected:
  ~ISelfStockMgr() = default;
};

// The display name: the signed-in user's or the contact's "strName", else the number.
QString ContactName(DWORD uin);
// The head picture file (custom head, else the system head of the index), aliases resolved.
QString HeadFile(DWORD uin, WORD headIndex);
// The group's custom head file, else the default group head of the skin.
QString GroupHeadFile(DWORD group);
QString GroupName(DWORD group);
QString DiscussName(DWORD discussion);
// The stock reference data of an own-stock hit ("pStkRefData"), or null.
ComPtr<IBaseData> StockRefData(IBaseData* hit);
// Opens or raises a chat session; nothing when the router is missing.
void OpenChatSession(DWORD key, LONG type);

}  // namespace widgetry::neighbours
