// The miscellaneous application of Sundrix: actions that need more than one module, the
// ordered end of the program, and the group system message service.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;

// Actions that need more than one module: create a discussion and open its chat window, open
// a group's chat window (or offer to join the group), and ask to join a group.
struct ZV_INTERFACE IMiscApp : IUnknown {
  static constexpr IID iid = "{779CBD48-0C89-4B2A-9910-886F763EA139}"_guid;
  // Hands the request (the members' Uins and the name) to the discussion service; the new
  // discussion's chat window opens when the service answers. Always S_OK.
  virtual HRESULT CreateDiscussion(IBaseData* request) = 0;
  // S_OK when the group was known and the join request was offered at once; E_PENDING while
  // its information is asked of the server (or the group service is missing); E_FAIL when a
  // data array cannot be made.
  virtual HRESULT ShowAddGroupDlg(DWORD groupId, BSTR groupName) = 0;
  // Opens the group's chat window, or offers to join a group the user is not a member of.
  // E_INVALIDARG for group 0 or when no chat window can be opened.
  virtual HRESULT OpenGroupChatSession(DWORD groupId, HWND parent) = 0;

 protected:
  ~IMiscApp() = default;
};

// The ordered end of the program: the main window calls Exit when the user quits; other
// modules ask whether the program is exiting and whether the main window still exists.
struct ZV_INTERFACE IExitFlow : IDispatch {
  static constexpr IID iid = "{0660D381-22FD-4C8C-B760-581A59E2D0C0}"_guid;
  // Hides the windows, removes the tray icon, logs out, closes the local registry and ends
  // the message loop; a later call only ends the message loop again. Always S_OK.
  virtual HRESULT Exit() = 0;
  // 1 once Exit has started; E_INVALIDARG for a null out pointer.
  virtual HRESULT IsExiting(DWORD* exiting) = 0;
  // With a stored main window: 1 when it is no longer a window (S_OK). Without one: 0 and
  // S_FALSE. E_INVALIDARG for a null out pointer.
  virtual HRESULT IsHomedeckInvalid(DWORD* invalid) = 0;
  virtual HRESULT SetHomedeckWnd(HWND window) = 0;

 protected:
  ~IExitFlow() = default;
};

// The group system message service: shows a group notice in its own dialog, and hands a
// group's lecture notice to the main window.
struct ZV_INTERFACE IGroupSysMsg : IUnknown {
  static constexpr IID iid = "{30D76F86-7310-45AF-8A1B-7AE34257B798}"_guid;
  // A new modeless dialog of the notice text and its record; S_OK.
  virtual HRESULT ShowGroupSysMsgDlg(BSTR text, IBaseData* record) = 0;
  // Shows the lecture notice of the item's "iMsgData" ("dwGroupId"); returns when that window
  // closes, or at once when it was already open. S_OK.
  virtual HRESULT DeliverGroupSysMsg(IBaseData* item) = 0;

 protected:
  ~IGroupSysMsg() = default;
};
