// The room tree's shown content for readers outside the window.
#include "model/room_tree.h"
#include "tree/room_tree_wnd.h"

talkpane::RoomTreeContent CRoomTreeWnd::Content() {
  talkpane::RoomTreeContent content;
  content.members = m_members;
  for (const lecture::VisibleRoom& room : m_rooms)
    if (room.node)
      content.rooms.push_back({room.node->info.dwRoomId, room.node->info.strRoomName, room.node->info.members});
  return content;
}
