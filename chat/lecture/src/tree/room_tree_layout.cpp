/*
 * Turns the room tree into stacked row rectangles and answers geometry questions about them. Rows
 * are laid out in tree coordinates, which ignore scrolling; hit-testing adds the scroll offset to
 * a client point before it searches the same rows. Other helpers derive indents from room ids and
 * find the rooms whose subtree holds a given id.
 */
#include "tree/room_tree_layout.h"

#include <algorithm>

namespace lecture {

std::vector<VisibleRoom> LayOutRooms(RoomNode* root, int width) {
  std::vector<VisibleRoom> rooms;
  if (!root) return rooms;
  int y = kTreeFirstRowTop;
  const auto row = [&y, width] {
    const CRect rect(2, y, width, y + kTreeRowHeight);
    y += kTreeRowHeight;
    return rect;
  };
  std::vector<RoomNode*> pending{root};
  while (!pending.empty()) {
    RoomNode* node = pending.back();
    pending.pop_back();
    VisibleRoom room{node, row(), {}};
    if (!node->info.collapsed) {
      // Member rows come right below their room, before its sub-rooms. Children are pushed in
      // reverse because the stack returns the last one first.
      for (size_t i = 0; i < node->info.members.size(); ++i) room.items.push_back(row());
      for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
        if (*child) pending.push_back(child->get());
    }
    rooms.push_back(std::move(room));
  }
  return rooms;
}

int VisibleRowCount(const std::vector<VisibleRoom>& rooms) {
  int count = 0;
  for (const VisibleRoom& room : rooms) count += 1 + int(room.items.size());
  return count;
}

int TreeHeight(const std::vector<VisibleRoom>& rooms, int clientHeight) {
  return std::max(clientHeight, VisibleRowCount(rooms) * kTreeRowHeight);
}

int ClampScroll(int offset, int treeHeight, int clientHeight) {
  if (clientHeight >= treeHeight) return 0;
  // With a tree height of 500 and a client height of 200, offsets end at 300.
  return std::clamp(offset, 0, treeHeight - clientHeight);
}

std::pair<int, int> HitTestRooms(const std::vector<VisibleRoom>& rooms, POINT client, int scrollOffset) {
  // The 4 pixels move each hit area up: a row whose top is 100 answers from 96 on.
  const POINT tree{client.x, client.y + scrollOffset + 4};
  for (int r = 0; r < int(rooms.size()); ++r) {
    CRect row = rooms[r].row;
    row.left -= 6;
    if (row.PtInRect(tree)) return {r, -1};
    for (int i = 0; i < int(rooms[r].items.size()); ++i)
      if (rooms[r].items[i].PtInRect(tree)) return {r, i};
  }
  return {-1, -1};
}

namespace {

// How deep a room lies: 0 for the hall, then one level for each byte its id uses.
int RoomDepth(DWORD roomId) {
  if (roomId == 0) return 0;
  if (roomId <= 0xFF) return 1;
  if (roomId <= 0xFFFF) return 2;
  if (roomId <= 0xFFFFFF) return 3;
  return 4;
}

}  // namespace

int RoomIndent(DWORD roomId) {
  // Id 0x0102 has depth 2, so its room row is indented by 60 and its member rows by 40.
  constexpr int kByDepth[] = {1, 40, 60, 80, 100};
  return kByDepth[RoomDepth(roomId)];
}

int MemberIndent(DWORD roomId) {
  constexpr int kByDepth[] = {1, 20, 40, 60, 80};
  return kByDepth[RoomDepth(roomId)];
}

bool SubtreeHolds(const RoomNode& node, DWORD target) {
  std::vector<const RoomNode*> pending{&node};
  while (!pending.empty()) {
    const RoomNode* next = pending.back();
    pending.pop_back();
    if (next->info.dwRoomId == target) return true;
    for (const auto& child : next->children)
      if (child) pending.push_back(child.get());
  }
  return false;
}

// A node qualifies when its subtree holds the target, so the result is the target's room and its
// ancestors.
std::vector<RoomNode*> RoomsHolding(const RoomTree& tree, DWORD target) {
  std::vector<RoomNode*> rooms;
  tree.Walk([&rooms, target](RoomNode& node) {
    if (SubtreeHolds(node, target)) rooms.push_back(&node);
    return true;
  });
  return rooms;
}

}  // namespace lecture
