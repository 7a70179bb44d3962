#include <gtest/gtest.h>

#include "model/room_tree.h"

using lecture::RoomInfo;
using lecture::RoomNode;
using lecture::RoomTree;

namespace {

RoomInfo Room(DWORD id, DWORD parent) {
  RoomInfo room;
  room.dwRoomId = id;
  room.dwParentRoomId = parent;
  return room;
}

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
  for (DWORD id = 1; id <= 255; ++id) ASSERT_TRUE(tree.InsertRoomNode(Room(id, 0))) << id;
  EXPECT_FALSE(tree.InsertRoomNode(Room(256, 0)));
  EXPECT_EQ(tree.FindRoomNode(256), nullptr);
  EXPECT_FALSE(tree.InsertRoomNode(Room(7, 3))) << "a room already in the tree";
  EXPECT_FALSE(tree.InsertRoomNode(Room(900, 777))) << "an unknown parent";
}

TEST(RoomTree, WalksBreadthFirstBeyondTheWidthOfOneRoom) {
  // Two full levels hold more rooms than one room has slots: the queue must grow.
  RoomTree tree;
  ASSERT_TRUE(tree.InsertRoomNode(Room(0, 0)));
  for (DWORD id = 1; id <= 255; ++id) ASSERT_TRUE(tree.InsertRoomNode(Room(id, 0)));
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
  closed.collapsed = true;
  ASSERT_TRUE(tree.InsertRoomNode(closed));
  ASSERT_TRUE(tree.InsertRoomNode(Room(2, 1)));
  ASSERT_TRUE(tree.InsertRoomNode(Room(3, 2)));
  EXPECT_TRUE(tree.RemoveRoomNode(2));
  EXPECT_EQ(WalkOrder(tree), (std::vector<DWORD>{0, 1}));
  EXPECT_FALSE(tree.RemoveRoomNode(2));
  EXPECT_TRUE(tree.InsertRoomNode(Room(4, 1))) << "the freed slot takes a new room";
}

TEST(RoomTree, MovesAMemberOutOfEveryOtherRoom) {
  RoomTree tree;
  ASSERT_TRUE(tree.InsertRoomNode(Room(0, 0)));
  ASSERT_TRUE(tree.InsertRoomNode(Room(5, 0)));
  ASSERT_TRUE(tree.MoveMemberToRoom(0, 42));
  ASSERT_TRUE(tree.MoveMemberToRoom(5, 42));
  EXPECT_TRUE(tree.FindRoomNode(0)->info.members.empty());
  EXPECT_EQ(tree.FindRoomOfMember(42), tree.FindRoomNode(5));
  EXPECT_FALSE(tree.MoveMemberToRoom(9, 42)) << "no such room: the member stays";
  EXPECT_EQ(tree.FindRoomOfMember(42), tree.FindRoomNode(5));
}

}  // namespace
