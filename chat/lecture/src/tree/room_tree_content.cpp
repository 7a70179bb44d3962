// The room tree's shown content for readers outside the window.
#include "model/room_tree.h"
#include "tree/room_tree_wnd.h"

talkpane::RoomTreeContent CRoomTreeWnd::Content() {
  // The rows as a paint would show them now: a rebuild since the last paint let the old rooms go.
  layOut();
  talkpane::RoomTreeContent content;
  content.members = m_members;
  for (const lecture::VisibleRoom& room : m_rooms) {
    if (!room.node) continue;
    const QRect row(room.row.left, room.row.top - m_scrollOffset, room.row.Width(), room.row.Height());
    content.rooms.push_back({room.node->info.dwRoomId, room.node->info.strRoomName, room.node->info.members, row});
  }
  return content;
}
