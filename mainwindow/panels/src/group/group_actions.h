// The main window's group actions that the group panel's menus and clicks call. Each takes
// the panel's owner pointer where it refreshes the panel afterwards.
#pragma once

#include "port/com.h"

class CGroupPanel;

namespace homedeck::group {

class GroupActions {
 public:
  virtual ~GroupActions() = default;
  virtual HRESULT OpenGroupChat(DWORD group) = 0;
  // The group management dialog on page 0 (information) or 1 (members).
  virtual HRESULT ShowGroupInfo(DWORD group) = 0;
  virtual HRESULT ShowGroupMembers(DWORD group) = 0;
  // The group's message records.
  virtual HRESULT ShowGroupRecords(DWORD group) = 0;
  virtual HRESULT QuitGroup(DWORD group) = 0;
  // The find dialog on its group page.
  virtual HRESULT FindGroup() = 0;
  // Menu value 0, 1, 2 or 4; stored as value + 5.
  virtual HRESULT SetAllGroupsRecvMsgType(BYTE value, CGroupPanel* owner) = 0;
  virtual HRESULT SetGroupRecvMsgType(DWORD group, CGroupPanel* owner, BYTE value) = 0;
};

}  // namespace homedeck::group
