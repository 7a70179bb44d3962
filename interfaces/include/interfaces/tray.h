// The tray: the manager service other modules call (ITrayMgr), the tray icon object it drives
// (ITrayIcon, made by the core or by ITrayIconFactory) and the icon's mouse call-back
// (ITrayIconSink). Frames are QIcons held by value; a null QIcon is an empty tray slot.
#pragma once

#include "port/bstr.h"
#include "port/com.h"
#include "port/types.h"

class QIcon;

struct ZV_INTERFACE ITrayMgr : IUnknown {
  static constexpr IID iid = "{48E44717-5969-43A8-84FF-118BF55685B1}"_guid;
  virtual HRESULT SetMsgOrder(int mode) = 0;
  // Reads the own status and shows its icon; the arguments are ignored.
  virtual HRESULT RefreshStatusIcon(DWORD, BSTR, DWORD, DWORD) = 0;
  virtual HRESULT RemoveTrayIcon() = 0;
  // Announces a pending message of (main type, subtype, key) in the tray.
  virtual HRESULT AddPendingMsg(BSTR mainType, BSTR subType, BSTR key) = 0;
  // E_FAIL when no such item is pending.
  virtual HRESULT RemovePendingMsg(BSTR mainType, BSTR subType, BSTR key) = 0;
  // Opens the first pending message; from a click with nothing pending, the main window.
  virtual HRESULT OpenPendingMsg(BOOL fromClick) = 0;
  virtual HRESULT RecreateTrayIcon() = 0;
  virtual HRESULT ClearPendingMsgs() = 0;

 protected:
  ~ITrayMgr() = default;
};

// The icon's user: mouse messages of the icon (Windows numbers: 512 move, 513/514 left
// down/up, 515 double click, 516/517 right down/up, 675 leave), and (0, WM_DESTROY) when the
// icon's receiver window goes.
struct ZV_INTERFACE ITrayIconSink : IUnknown {
  static constexpr IID iid = "{0F6A7F1E-5C1B-4F54-9E1B-2C7A1D0B6E31}"_guid;
  virtual HRESULT OnTrayNotify(UINT iconId, UINT message) = 0;

 protected:
  ~ITrayIconSink() = default;
};

struct ZV_INTERFACE ITrayIcon : IDispatch {
  static constexpr IID iid = "{DFE8480D-5A5C-41AE-B4DD-38FCE960C90D}"_guid;
  // Binds the receiver window to the sink and starts the two-second refresh.
  virtual HRESULT Create(ITrayIconSink* sink) = 0;
  virtual HRESULT SetDefaultIcon(const QIcon& icon) = 0;
  virtual HRESULT SetTooltip(BSTR text) = 0;
  // S_FALSE when `show` is what is held already.
  virtual HRESULT ShowTooltip(BOOL show) = 0;
  // Frames shown in order every `interval` ms while the set blinks; *id names the set.
  virtual HRESULT AddIconSet(const QIcon* icons, WORD count, DWORD interval, DWORD* id) = 0;
  // E_FAIL (and the default icon shown) when the set is unknown.
  virtual HRESULT ShowIconSet(DWORD id) = 0;
  virtual HRESULT ShowIconSetStill(DWORD id) = 0;
  virtual HRESULT RemoveIconSet(DWORD id) = 0;
  // A point on the icon in screen coordinates; E_FAIL when the icon is not found.
  virtual HRESULT GetIconPos(POINT* point) = 0;
  virtual HRESULT RemoveIcon() = 0;
  // The receiver window, which owns the tray menus.
  virtual HRESULT GetRecverWnd(HWND* window) = 0;
  // Where a window of cx by cy fits beside the icon: 0 above left, 1 above right, 2 below
  // right, 3 below left; E_FAIL when nowhere.
  virtual HRESULT GetPopupDirection(int cx, int cy, int* direction) = 0;
  virtual HRESULT RecreateIcon() = 0;
  virtual HRESULT SuspendMsgBox(BOOL suspend) = 0;
  virtual HRESULT UpdateMsgItem(BSTR mainType, BSTR subType, BSTR key, DWORD msgId, DWORD count, BOOL add) = 0;
  virtual HRESULT HideTooltip(BOOL hide) = 0;

 protected:
  ~ITrayIcon() = default;
};

struct ZV_INTERFACE ITrayIconFactory : IDispatch {
  static constexpr IID iid = "{25FC16B8-B370-4D8F-B663-7657C8BE4551}"_guid;
  virtual HRESULT CreateTrayIcon(ITrayIconSink* sink, ITrayIcon** icon) = 0;

 protected:
  ~ITrayIconFactory() = default;
};

inline constexpr CLSID CLSID_CNotibar = "{CA09580B-A1C4-40D0-8C3D-92D562FFAD49}"_guid;
inline constexpr CLSID CLSID_CNotibarFactory = "{A06D9557-B366-4C35-AE93-0BF98B166C1E}"_guid;
inline constexpr CLSID CLSID_CDORNotibarMgr = "{FDD428C5-8D24-4D09-8A82-818186D277CF}"_guid;
