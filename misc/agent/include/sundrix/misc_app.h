// Actions that need more than one module: create a discussion and open its chat window, open
// a group's chat window (or offer to join the group), and ask to join a group.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;

struct IMiscApp : IUnknown {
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
