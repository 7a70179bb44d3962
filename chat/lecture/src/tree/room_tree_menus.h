// The right-click menus of the room tree: a room's (entering it, its information, a new
// sub-room, deleting it) and a member's (chat, information, shielding, adding, removing, and
// the teacher's question and teacher items in chairman mode).
#pragma once

#include <functional>

#include "port/com.h"
#include "port/types.h"
#include "shared/service_source.h"

class CRoomTreeWnd;
struct IGroup;

namespace lecture {

class RoomDialogs;
struct RoomNode;

class RoomTreeMenus {
 public:
  // The tree owns its menus and outlives them; the menus open over it. `group` gives the group
  // object the tree is bound to, null when there is none.
  RoomTreeMenus(CRoomTreeWnd& tree, ServiceSource services, std::function<ComPtr<IGroup>()> group);

  // `screen` is where the menu opens; without dialogs the room information, new sub-room and
  // delete commands do nothing.
  void ShowRoomMenu(const RoomNode& node, POINT screen, RoomDialogs* dialogs);
  // `groupMode` adds the miniblog and shield items.
  void ShowMemberMenu(const RoomNode& node, DWORD uin, POINT screen, bool groupMode);

 private:
  CRoomTreeWnd& m_tree;
  ServiceSource m_services;
  std::function<ComPtr<IGroup>()> m_group;
};

}  // namespace lecture
