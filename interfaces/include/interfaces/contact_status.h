// The contact status service: the online and rich status of every user the client has heard
// of, the own status and the automatic status (idle, screen lock, full screen).
#pragma once

#include "port/com.h"

struct IBaseData;
struct IBaseArray;
struct ISinkHelper;
struct IKeyedSinkBase;

inline constexpr CLSID CLSID_CContactStatusMgr = "{43200E20-DF4A-4706-A4A1-4B1603811CF2}"_guid;

// Online statuses (one byte "cStatus" on the wire). "Online" is anything but 0 and 255.
namespace OnlineStatus {
inline constexpr WORD kOffline = 0;
inline constexpr WORD kOnline = 1;
inline constexpr WORD kBusy = 2;
inline constexpr WORD kAway = 3;
inline constexpr WORD kInvisible = 5;
inline constexpr WORD kUnknown = 255;
constexpr bool IsOnline(WORD status) { return status != kOffline && status != kUnknown; }
}  // namespace OnlineStatus

struct ZV_INTERFACE IContactStatusMgr : IUnknown {
  static constexpr IID iid = "{131221A2-43E3-465D-A0D1-1C1574009D26}"_guid;
  // "@wStatus" of the Uin's record; 0 for a Uin without a record (none is made).
  virtual HRESULT GetStatus(DWORD uin, WORD* status) = 0;
  // A new array of copies of the Uin's rich-status items.
  virtual HRESULT GetRichStatusItems(DWORD uin, IBaseArray** items) = 0;
  virtual HRESULT UpdateBuddyStatus(ISinkHelper* sink) = 0;
  virtual HRESULT CancelUpdateBuddyStatus(ISinkHelper* sink) = 0;
  // `item` holds "wRichStatus" (== type) and "strInfo"; the key given to the sink is the type.
  virtual HRESULT AddRichStatus(WORD type, IBaseData* item, IKeyedSinkBase* sink) = 0;
  virtual HRESULT CancelAddRichStatus(WORD type, IKeyedSinkBase* sink) = 0;
  virtual HRESULT RemoveRichStatus(WORD type, IKeyedSinkBase* sink) = 0;
  virtual HRESULT CancelRemoveRichStatus(WORD type, IKeyedSinkBase* sink) = 0;
  // Statuses of the members that are neither buddies nor the own user; the key is the group.
  virtual HRESULT UpdateGroupMembersStatus(DWORD group, IBaseArray* uins, IKeyedSinkBase* sink) = 0;
  virtual HRESULT CancelGroupStatusSink(DWORD group, IKeyedSinkBase* sink) = 0;
  virtual HRESULT CancelGroupStatusRequest(DWORD group) = 0;
  virtual HRESULT UpdateContactStatus(DWORD uin, IKeyedSinkBase* sink) = 0;
  virtual HRESULT CancelUpdateContactStatus(IKeyedSinkBase* sink) = 0;
  // The automatic-status settings: "bAutoChangeIfNoInputEvent", "nIntervalOfNoInputEvent_Sec",
  // "wStatusChangeTo", "bBusyIfAppFullScreen", "bAwayIfLockComputer".
  virtual HRESULT SetAutoChangeConfig(IBaseData* config) = 0;
  virtual HRESULT GetAutoChangeConfig(IBaseData** config) = 0;

 protected:
  ~IContactStatusMgr() = default;
};

// The own status, queried from the contact status service.
struct ZV_INTERFACE IContactSelfStatus : IUnknown {
  static constexpr IID iid = "{657F98F7-EE61-4AFE-BB1A-007033673FBF}"_guid;
  virtual HRESULT SetSelfUin(DWORD uin) = 0;
  // Sets the own status; going offline sets every known user offline; a change between two
  // online statuses is reported to the server.
  virtual HRESULT ChangeSelfStatus(WORD status) = 0;
  // Shows an offline user as online for three minutes; S_FALSE when already online.
  virtual HRESULT SetTempOnline(DWORD uin) = 0;

 protected:
  ~IContactSelfStatus() = default;
};

// Status events: 1 the status, client version or client kind changed; 2 the rich-status
// items changed. `record` is the live status record ("@wStatus", "@wPreviousStatus",
// "@dwClientVer", "@cSourceType", "arRSItems", "arPreviousRSItems").
struct ZV_INTERFACE IContactIMStatusEvt : IUnknown {
  static constexpr IID iid = "{DE741491-7320-4593-B5C2-17C541A41235}"_guid;
  virtual HRESULT OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData* record) = 0;

 protected:
  ~IContactIMStatusEvt() = default;
};

inline constexpr LONG kStatusEventChanged = 1;
inline constexpr LONG kStatusEventRichChanged = 2;
