// What the group window asks of its right panel, which holds the side bar with the group's
// member page and the lecture room's tree. The panel registers itself with the window; without
// one the window has no pages, no room and nothing to pass on.
#pragma once

#include "port/types.h"

namespace talkpane {

class IChannelPanel {
 public:
  virtual ~IChannelPanel() = default;
  // Whether the user sits in one of the group's lecture rooms.
  virtual bool InClass() = 0;
  // How many pages the side bar holds.
  virtual int PageCount() = 0;
  // Whether the side bar was made.
  virtual bool HasSideBar() = 0;
  virtual void ShowPage(UINT pageId) = 0;
  // A group or discussion event for the member list.
  virtual void PassToMemberList(DWORD number, LONG event) = 0;
  virtual void Redraw() = 0;
  // The microphone-mode button, which stays disabled until the user is in a room.
  virtual void EnableModeButton(bool enable) = 0;
};

}  // namespace talkpane
