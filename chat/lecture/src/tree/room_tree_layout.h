// Where the rows of the room tree lie: rooms in display order (a room, its members, then its
// sub-rooms in slot order), every row 26 pixels high from y = 2, a closed room showing only
// its own row. Pure geometry over the tree, shared by painting, hit-testing and scrolling.
#pragma once

#include <utility>
#include <vector>

#include "model/room_tree.h"
#include "port/types.h"
#include "port/visibility.h"

namespace lecture {

inline constexpr int kTreeRowHeight = 26;
inline constexpr int kTreeFirstRowTop = 2;

struct VisibleRoom {
  RoomNode* node = nullptr;
  CRect row;
  std::vector<CRect> items;  // one per member, empty for a closed room
};

// Display-order rooms with their rows laid out for a client of `width`.
ZV_TEST_API std::vector<VisibleRoom> LayOutRooms(RoomNode* root, int width);
ZV_TEST_API int VisibleRowCount(const std::vector<VisibleRoom>& rooms);
// The larger of the client height and the rows' height.
ZV_TEST_API int TreeHeight(const std::vector<VisibleRoom>& rooms, int clientHeight);
// The offset kept within 0 and tree height − client height.
ZV_TEST_API int ClampScroll(int offset, int treeHeight, int clientHeight);

// (display room index, member index) of a client point: -1 as member for the room row itself,
// (-1, -1) for no row. The point counts 4 pixels lower than it lies; room rows reach 6 pixels
// further left.
ZV_TEST_API std::pair<int, int> HitTestRooms(const std::vector<VisibleRoom>& rooms, POINT client, int scrollOffset);

// Left indents of a room row and of a member row, by the room's depth.
ZV_TEST_API int RoomIndent(DWORD roomId);
ZV_TEST_API int MemberIndent(DWORD roomId);

// True when the room is `target` or holds it somewhere below.
ZV_TEST_API bool SubtreeHolds(const RoomNode& node, DWORD target);
// The rooms on the way down to `target`, breadth-first: those that are or hold it.
ZV_TEST_API std::vector<RoomNode*> RoomsHolding(const RoomTree& tree, DWORD target);

}  // namespace lecture
