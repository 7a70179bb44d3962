// What the controls ask of services whose owners are other modules: the group service, the
// chat session router, the miscellaneous application, the main-window manager and the
// own-stock services, declared up to the operations used (their owners' slot order) in a
// namespace of their own so that the owners' headers never clash with them; and the
// display helpers over the contact, group and discussion services (names and head
// pictures). Every call looks the services up anew and holds nothing.
#pragma once

#include <QString>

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

struct IHomedeckMgr : IUnknown {
  static constexpr IID iid = "{EBDB486C-075E-461F-857F-B641EFDB8F6C}"_guid;
  virtual HRESULT Reserved0(LONG flag) = 0;
  virtual HRESULT HideAllWindows() = 0;
  virtual HRESULT MaximizeMainWindow() = 0;
  virtual HRESULT WidenMainWindow(LONG pixels) = 0;
  virtual HRESULT Startup(HWND* login, LONG unused) = 0;
  virtual HRESULT EnterMainWindow() = 0;
  virtual HRESULT SetStatusLine(const QString& text) = 0;
  virtual HRESULT LogoutToLogin() = 0;
  virtual HRESULT HideProgressPanel() = 0;
  virtual HRESULT ShowContactInfo(DWORD uin, LONG mode) = 0;
  virtual HRESULT ForgetContactInfo(DWORD uin) = 0;
  virtual HRESULT ShowOrCloseWindow(DWORD uin, WORD status, WORD action) = 0;
  virtual HRESULT ApplyTopMost(LONG flag) = 0;
  virtual HRESULT ApplyAutoHide(LONG flag) = 0;
  virtual HRESULT HideLoginWindow() = 0;
  virtual HRESULT ShowOwnProfile() = 0;
  virtual HRESULT ForgetOwnProfile() = 0;
  virtual HRESULT ShowMessageManager(const QString& key, LONG kind) = 0;
  virtual HRESULT ForgetMessageManager() = 0;
  virtual HRESULT OpenMessageRecord(HWND parent, DWORD peer, const QString& key, HWND* out, DWORD, DWORD, DWORD,
                                    DWORD) = 0;
  virtual HRESULT ShowRemark(DWORD uin) = 0;
  virtual HRESULT PickForGroup(LONG number, void* parent) = 0;
  virtual HRESULT Reserved1(LONG) = 0;
  virtual HRESULT PickForDiscussion(IBaseArray* preset, LONG number, void* parent) = 0;
  virtual HRESULT Reserved2(LONG) = 0;
  virtual HRESULT ShowGroupOption(LONG page, DWORD group, DWORD value, const QString& first, const QString& second,
                                  DWORD last) = 0;
  virtual HRESULT ForgetGroupOption(DWORD group) = 0;
  virtual HRESULT FocusStockSearch() = 0;
  virtual HRESULT RepaintContactList(LONG code) = 0;
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT PickContactsModal(IBaseArray* preset) = 0;
  // Kind 1 OK only, 2 yes/no, 3 OK and Cancel; 0 for OK or yes, else E_FAIL.
  virtual HRESULT ShowMessageBox(const QString& caption, const QString& text, UINT kind, void* parent) = 0;

 protected:
  ~IHomedeckMgr() = default;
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
