// Discussions: ad-hoc conversations of several users with a number of their own, a name and
// a member list. The discussion manager keeps one discussion object per number the account
// belongs to, stores their records, follows the account's discussion list and creates new
// discussions on the server (command 19).
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IIMInfoAspect;
struct IKeyedSinkBase;
struct ISinkHelper;

inline constexpr CLSID CLSID_CDiscuss = "{B788B888-C176-4E44-A171-4DB1485EC9BA}"_guid;
inline constexpr CLSID CLSID_CDiscussMgr = "{6E403FAD-24CF-4957-BFAB-B67D223DA699}"_guid;

// Events of IDiscussEventSink::OnDiscussEvent.
namespace DiscussEvent {
inline constexpr LONG kAdded = 101;
inline constexpr LONG kInfoChanged = 102;
inline constexpr LONG kMembersChanged = 103;
inline constexpr LONG kRemoved = 104;
}  // namespace DiscussEvent

// "dwRetCode" of a reply when the discussion no longer exists for this account.
inline constexpr DWORD kDiscussGone = 0xA0004;

struct ZV_INTERFACE IDiscussEventSink : IUnknown {
  static constexpr IID iid = "{510B865D-7691-48E5-9F26-1A865DC25D08}"_guid;
  // data: null, or a data object for the picture events 20 and 21.
  virtual HRESULT OnDiscussEvent(LONG event, DWORD discussion, IUnknown* data) = 0;
  virtual HRESULT OnDiscussOther(LONG event, DWORD discussion, IUnknown* data) = 0;
  virtual HRESULT OnDiscussMessages(DWORD discussion, IBaseArray* messages) = 0;

 protected:
  ~IDiscussEventSink() = default;
};

// One discussion. Call-backs hear (result code, discussion number, data): -2 success, -3 failed,
// -4 refused with "@CallbackResult_strFailPrompt", -5 time-out, -6 given up (the discussion
// was dropped before the answer came).
struct ZV_INTERFACE IDiscuss : IUnknown {
  static constexpr IID iid = "{74041F69-475F-4579-93E8-DEC0068D6217}"_guid;
  virtual HRESULT Refresh(IKeyedSinkBase* callback) = 0;
  virtual HRESULT Rename(BSTR name, IKeyedSinkBase* callback) = 0;
  // operation 1 adds, anything else removes.
  virtual HRESULT ModifyMembers(IBaseArray* members, LONG operation, IKeyedSinkBase* callback) = 0;
  virtual HRESULT WatchMemberStatus() = 0;
  virtual HRESULT StopWatchMemberStatus() = 0;
  // S_FALSE when it joined a fetch under way.
  virtual HRESULT LoadMemberNames(IKeyedSinkBase* callback) = 0;
  virtual HRESULT Quit(IKeyedSinkBase* callback) = 0;
  // The stored record itself (shared).
  virtual HRESULT GetData(IBaseData** data) = 0;
  virtual HRESULT GetMember(DWORD uin, IBaseData** member) = 0;
  virtual HRESULT GetMemberList(IBaseArray** members) = 0;
  virtual HRESULT GetCreator(DWORD* creator) = 0;
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT SetMsgRecvType(DWORD type) = 0;
  virtual HRESULT GetMsgRecvType(DWORD* type) = 0;
  virtual HRESULT GetMemberStatus(DWORD uin, WORD* status) = 0;
  virtual HRESULT GetMemberHeadIndex(DWORD uin, WORD* index) = 0;
  virtual HRESULT GetMemberName(DWORD uin, BSTR* name) = 0;
  // E_PENDING while a request of the kind that allows one caller is outstanding.
  virtual HRESULT RequestRename(BSTR name, IKeyedSinkBase* callback) = 0;
  virtual HRESULT RequestInfo(IKeyedSinkBase* callback) = 0;
  virtual HRESULT RequestModifyMembers(IBaseArray* members, LONG operation, IKeyedSinkBase* callback) = 0;
  virtual HRESULT RequestQuit(IKeyedSinkBase* callback) = 0;
  virtual HRESULT SetId(DWORD id) = 0;
  virtual HRESULT LoadMembers(IBaseData* record) = 0;
  virtual HRESULT UpdateMember(BOOL add, DWORD uin, BOOL* changed) = 0;
  virtual HRESULT SetName(BSTR name) = 0;
  virtual HRESULT SetBasicInfo(IBaseData* info) = 0;
  virtual HRESULT NeedsInfo(BOOL* needs) = 0;

 protected:
  ~IDiscuss() = default;
};

// The same operations under Kernel's own identifier.
struct ZV_INTERFACE IDiscussEx : IDiscuss {
  static constexpr IID iid = "{FC3DE352-642A-4E1C-A70E-3B4335CAB055}"_guid;

 protected:
  ~IDiscussEx() = default;
};

struct ZV_INTERFACE IDiscussMgr : IUnknown {
  static constexpr IID iid = "{1EEE3601-6207-41BB-B2D7-65D34C3BE437}"_guid;
  // input: "strDiscussName", "arCreateDiscMemList" (members with "dwMemUin", "@cRelation",
  // "dwGroupId"). The call-back hears (code, data with "dwDisUin").
  virtual HRESULT CreateDiscuss(IBaseData* input, ISinkHelper* callback) = 0;
  virtual HRESULT GetDiscuss(DWORD id, IDiscuss** discussion) = 0;
  virtual HRESULT GetDiscussList(IBaseArray** ids) = 0;

 protected:
  ~IDiscussMgr() = default;
};

struct ZV_INTERFACE IDiscussMgrEx : IDiscussMgr {
  static constexpr IID iid = "{E6A57440-841B-45D1-9488-A9FC1CC11BBE}"_guid;
  virtual HRESULT GetDiscussEx(DWORD id, IDiscussEx** discussion) = 0;
  virtual HRESULT AddDiscuss(DWORD id, BOOL* created, BOOL noRefresh) = 0;
  virtual HRESULT RemoveDiscuss(DWORD id) = 0;
  virtual HRESULT FindDiscussByMembers(IBaseArray* members, IDiscuss** discussion) = 0;
  virtual HRESULT GetDiscussAspect(IIMInfoAspect** aspect) = 0;

 protected:
  ~IDiscussMgrEx() = default;
};
