/*
 * Checks the room tree without a lecture model: its limit of children per room, the order of a
 * walk, removal of rooms and the moves of members between them. Rooms are inserted parent first,
 * starting with the root, because an insertion below an unknown parent fails. Most results are
 * read through FindRoomNode, FindRoomOfMember or a complete walk.
 */
#include <gtest/gtest.h>

#include "model/room_tree.h"

using lecture::RoomInfo;
using lecture::RoomNode;
using lecture::RoomTree;

namespace {

// Room(0, 0) gives the root, which names itself as its parent.
RoomInfo Room(DWORD id, DWORD parent) {
  RoomInfo room;
  room.dwRoomId = id;
  room.dwParentRoomId = parent;
  return room;
}

// The visitor answers true for each node, so that the walk goes on to the end and the list holds
// the whole tree in visiting order.
std::vector<DWORD> WalkOrder(const RoomTree& tree) {
  std::vector<DWORD> ids;
  tree.Walk([&](RoomNode& node) {
    ids.push_back(node.info.dwRoomId);
    return true;
  });
  return ids;
}

TEST(RoomTree, KeepsTwoHundredFiftyFiveChildrenAndRefusesTheNext) {
  RoomTree tree;
  ASSERT_TRUE(tree.InsertRoomNode(Room(0, 0)));
  // Numbers 1 to 255 use up the root's places, so 256 must fail and must not be findable
  // afterwards.
  for (DWORD id = 1; id <= 255; ++id) ASSERT_TRUE(tree.InsertRoomNode(Room(id, 0))) << id;
  EXPECT_FALSE(tree.InsertRoomNode(Room(256, 0)));
  EXPECT_EQ(tree.FindRoomNode(256), nullptr);
  // Room 3 has no children yet, so the refusal is due to number 7 being in use below the root, not
  // to a lack of places.
  EXPECT_FALSE(tree.InsertRoomNode(Room(7, 3))) << "a room already in the tree";
  EXPECT_FALSE(tree.InsertRoomNode(Room(900, 777))) << "an unknown parent";
}

TEST(RoomTree, WalksBreadthFirstBeyondTheWidthOfOneRoom) {
  // Two full levels hold more rooms than one room has slots: the queue must grow.
  RoomTree tree;
  ASSERT_TRUE(tree.InsertRoomNode(Room(0, 0)));
  for (DWORD id = 1; id <= 255; ++id) ASSERT_TRUE(tree.InsertRoomNode(Room(id, 0)));
  // Each first-level room gets one child numbered 1000 higher. The walk then yields 1 + 255 + 255
  // = 511 rooms: the root at index 0, rooms 1 to 255 at their own index, and the second level from
  // 256 to 510, ending with 1255.
  for (DWORD id = 1; id <= 255; ++id) ASSERT_TRUE(tree.InsertRoomNode(Room(1000 + id, id)));
  const std::vector<DWORD> order = WalkOrder(tree);
  ASSERT_EQ(order.size(), 511u);
  EXPECT_EQ(order[0], 0u);
  EXPECT_EQ(order[255], 255u) << "the first level comes before the second";
  EXPECT_EQ(order[510], 1255u);
  EXPECT_NE(tree.FindRoomNode(1255), nullptr);
}

TEST(RoomTree, RemovesARoomBelowACollapsedRoomWithItsSubRooms) {
  RoomTree tree;
  ASSERT_TRUE(tree.InsertRoomNode(Room(0, 0)));
  RoomInfo closed = Room(1, 0);
  // A collapsed room must not hide its children from the search, or room 2 could not be removed.
  closed.collapsed = true;
  ASSERT_TRUE(tree.InsertRoomNode(closed));
  ASSERT_TRUE(tree.InsertRoomNode(Room(2, 1)));
  ASSERT_TRUE(tree.InsertRoomNode(Room(3, 2)));
  EXPECT_TRUE(tree.RemoveRoomNode(2));
  // Room 3 went together with its parent, although only room 2 was named.
  EXPECT_EQ(WalkOrder(tree), (std::vector<DWORD>{0, 1}));
  EXPECT_FALSE(tree.RemoveRoomNode(2));
  EXPECT_TRUE(tree.InsertRoomNode(Room(4, 1))) << "the freed slot takes a new room";
}

TEST(RoomTree, ARemovedRoomHandsTheMembersOfItsWholeSubtreeToItsParent) {
  struct Case {
    const char* label;
    bool parentClosed;
  };
  // Both cases expect the same outcome: whether the receiving room is collapsed must not decide
  // where the members go.
  for (const Case& c : {Case{"open parent", false}, Case{"closed parent", true}}) {
    SCOPED_TRACE(c.label);
    RoomTree tree;
    ASSERT_TRUE(tree.InsertRoomNode(Room(0, 0)));
    RoomInfo parent = Room(1, 0);
    parent.collapsed = c.parentClosed;
    ASSERT_TRUE(tree.InsertRoomNode(parent));
    // Room 1 has the children 257 and 258, and 65793 lies below 257. Removing 257 thus takes away
    // two rooms and leaves the sibling 258 alone.
    ASSERT_TRUE(tree.InsertRoomNode(Room(257, 1)));
    ASSERT_TRUE(tree.InsertRoomNode(Room(65793, 257)));
    ASSERT_TRUE(tree.InsertRoomNode(Room(258, 1)));
    for (auto [room, uin] : {std::pair<DWORD, DWORD>{1, 10}, {257, 20}, {257, 21}, {65793, 30}, {258, 40}})
      ASSERT_TRUE(tree.MoveMemberToRoom(room, uin));

    ASSERT_TRUE(tree.RemoveRoomNode(257));
    EXPECT_EQ(WalkOrder(tree), (std::vector<DWORD>{0, 1, 258}));
    // The parent's own member 10 stays in front, followed by 20 and 21 of the removed room and
    // then 30 from the room below it.
    EXPECT_EQ(tree.FindRoomNode(1)->info.members, (std::vector<DWORD>{10, 20, 21, 30}));
    EXPECT_EQ(tree.FindRoomNode(258)->info.members, (std::vector<DWORD>{40}));
    EXPECT_EQ(tree.FindRoomOfMember(30), tree.FindRoomNode(1)) << "a member of a sub-room stays in the group";
  }
}

TEST(RoomTree, MovesAMemberOutOfEveryOtherRoom) {
  RoomTree tree;
  ASSERT_TRUE(tree.InsertRoomNode(Room(0, 0)));
  ASSERT_TRUE(tree.InsertRoomNode(Room(5, 0)));
  ASSERT_TRUE(tree.MoveMemberToRoom(0, 42));
  ASSERT_TRUE(tree.MoveMemberToRoom(5, 42));
  EXPECT_TRUE(tree.FindRoomNode(0)->info.members.empty());
  EXPECT_EQ(tree.FindRoomOfMember(42), tree.FindRoomNode(5));
}

// A locked room closes when a member leaves it, whoever that is. The one he enters opens for the
// own user and closes for another. An unknown destination makes the move fail, but the member is
// still taken out of his old room and ends up in none.
TEST(RoomTree, AMoveOpensAndClosesRoomsEvenWhenTheDestinationIsGone) {
  constexpr DWORD kOwn = 7;
  constexpr DWORD kOther = 8;
  struct Case {
    const char* label;
    DWORD uin;
    DWORD destination;  // 9 does not exist
    bool moved;
    bool sourceClosed;       // the locked room he left
    bool destinationClosed;  // the locked room he entered, when it exists
  };
  const Case cases[] = {
      {"the own user into a locked room", kOwn, 2, true, true, false},
      {"another user into a locked room", kOther, 2, true, true, true},
      {"the own user into no room", kOwn, 9, false, true, false},
      {"another user into no room", kOther, 9, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RoomTree tree(kOwn);
    ASSERT_TRUE(tree.InsertRoomNode(Room(0, 0)));
    for (DWORD id : {1u, 2u}) {
      RoomInfo locked = Room(id, 0);
      locked.strPassWord = QStringLiteral("pw");
      ASSERT_TRUE(tree.InsertRoomNode(locked));
    }
    ASSERT_TRUE(tree.MoveMemberToRoom(1, c.uin));
    // Both rooms start in the opposite of the expected state, so a move that leaves the flags
    // alone fails the test. For example, the own user's destination starts closed and must end
    // open.
    tree.FindRoomNode(1)->info.collapsed = false;
    tree.FindRoomNode(2)->info.collapsed = !c.destinationClosed;

    EXPECT_EQ(tree.MoveMemberToRoom(c.destination, c.uin), c.moved);
    EXPECT_TRUE(tree.FindRoomNode(1)->info.members.empty()) << "he leaves the room he was in";
    EXPECT_EQ(tree.FindRoomNode(1)->info.collapsed, c.sourceClosed);
    EXPECT_EQ(tree.FindRoomOfMember(c.uin), c.moved ? tree.FindRoomNode(c.destination) : nullptr);
    if (c.moved) {
      EXPECT_EQ(tree.FindRoomNode(2)->info.collapsed, c.destinationClosed);
    }
  }
}

}  // namespace
