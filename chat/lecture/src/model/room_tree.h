// The tree of a group's rooms. A room holds at most 255 sub-rooms; walks go breadth-first
// over a queue that grows with the tree.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "model/lecture_records.h"
#include "port/visibility.h"

namespace lecture {

inline constexpr int kRoomChildSlots = 255;

struct RoomNode {
  std::array<std::unique_ptr<RoomNode>, kRoomChildSlots> children;
  RoomInfo info;
};

class ZV_TEST_API RoomTree {
 public:
  // The own user's room opens when he is moved into it.
  explicit RoomTree(DWORD ownUin = 0) : m_ownUin(ownUin) {}

  RoomNode* Root() const { return m_root.get(); }
  void Clear() { m_root.reset(); }

  // A room whose parent is unknown becomes the root when there is none yet; false when the
  // parent is missing or full, or the room is already in the tree.
  bool InsertRoomNode(const RoomInfo& room);
  RoomNode* FindRoomNode(DWORD room) const;
  // Removes the room and its sub-rooms wherever it is in the tree, open or closed; their members
  // move to the room's parent. Removing the root empties the tree.
  bool RemoveRoomNode(DWORD room);
  // The room whose member list holds the Uin, or null.
  RoomNode* FindRoomOfMember(DWORD uin) const;
  // Takes the Uin out of every room and appends it to the room's members. A room with a password
  // closes behind him; the room he enters opens for the own user and closes for others when it has
  // a password. False without the room: the Uin is then in no room.
  bool MoveMemberToRoom(DWORD room, DWORD uin);

  // Breadth-first; the visitor returns false to stop.
  void Walk(const std::function<bool(RoomNode&)>& visit) const;

 private:
  std::unique_ptr<RoomNode> m_root;
  DWORD m_ownUin;
};

}  // namespace lecture
