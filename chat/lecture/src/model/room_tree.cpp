/*
 * Keeps a group's rooms as a tree in which each node owns its sub-rooms and the list of its
 * members. Lookups, removal and member moves run through Walk, whose visitor stops the search by
 * returning false. Raw node pointers handed out by the lookups stay valid only until that room, or
 * a room above it, is removed.
 */
#include "model/room_tree.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace lecture {

void RoomTree::Walk(const std::function<bool(RoomNode&)>& visit) const {
  if (!m_root) return;
  std::deque<RoomNode*> queue{m_root.get()};
  while (!queue.empty()) {
    RoomNode* node = queue.front();
    queue.pop_front();
    if (!visit(*node)) return;
    // Children are queued after the visit, so a visitor may empty a slot of the node it is given,
    // as RemoveRoomNode does.
    for (auto& child : node->children)
      if (child) queue.push_back(child.get());
  }
}

RoomNode* RoomTree::FindRoomNode(DWORD room) const {
  RoomNode* found = nullptr;
  Walk([&](RoomNode& node) {
    if (node.info.dwRoomId == room) found = &node;
    return !found;
  });
  return found;
}

bool RoomTree::InsertRoomNode(const RoomInfo& room) {
  if (FindRoomNode(room.dwRoomId)) return false;
  auto node = std::make_unique<RoomNode>();
  node->info = room;
  RoomNode* parent = FindRoomNode(room.dwParentRoomId);
  if (!parent) {
    if (m_root) return false;
    m_root = std::move(node);
    return true;
  }
  // The first empty slot is taken, so a slot freed by RemoveRoomNode is filled again before later
  // ones.
  auto slot = std::find(parent->children.begin(), parent->children.end(), nullptr);
  if (slot == parent->children.end()) return false;
  *slot = std::move(node);
  return true;
}

bool RoomTree::RemoveRoomNode(DWORD room) {
  if (m_root && m_root->info.dwRoomId == room) {
    m_root.reset();
    return true;
  }
  std::unique_ptr<RoomNode> removed;
  RoomNode* parent = nullptr;
  Walk([&](RoomNode& node) {
    for (auto& child : node.children)
      if (child && child->info.dwRoomId == room) {
        removed = std::move(child);
        parent = &node;
      }
    return !removed;
  });
  if (!removed) return false;
  // Nobody leaves the group with his room: the members of the whole subtree go up one level.
  std::vector<RoomNode*> pending{removed.get()};
  // Counts by index because the vector grows inside the loop; an iterator would not survive
  // push_back.
  for (size_t i = 0; i < pending.size(); ++i) {
    const std::vector<DWORD>& members = pending[i]->info.members;
    parent->info.members.insert(parent->info.members.end(), members.begin(), members.end());
    for (auto& child : pending[i]->children)
      if (child) pending.push_back(child.get());
  }
  return true;
}

RoomNode* RoomTree::FindRoomOfMember(DWORD uin) const {
  RoomNode* found = nullptr;
  Walk([&](RoomNode& node) {
    if (std::ranges::find(node.info.members, uin) != node.info.members.end()) found = &node;
    return !found;
  });
  return found;
}

bool RoomTree::MoveMemberToRoom(DWORD room, DWORD uin) {
  Walk([&](RoomNode& node) {
    if (std::erase(node.info.members, uin) && !node.info.strPassWord.isEmpty()) node.info.collapsed = true;
    return true;
  });
  // Comes after the removal above, so moving into the same room lists the Uin once.
  RoomNode* destination = FindRoomNode(room);
  if (!destination) return false;
  destination->info.members.push_back(uin);
  if (uin == m_ownUin)
    destination->info.collapsed = false;
  else if (!destination->info.strPassWord.isEmpty())
    destination->info.collapsed = true;
  return true;
}

}  // namespace lecture
