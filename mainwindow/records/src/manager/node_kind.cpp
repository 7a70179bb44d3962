/*
 * Sorts a tree node into a kind by where it hangs, not by data stored on it, and turns a kind into
 * the aspect name its history is filed under. KindOfNode tests the parent first and the node's own
 * identity afterwards, so a fixed node is recognised only when no parent rule has claimed it.
 */
#include "manager/node_kind.h"

#include "interfaces/msg_storage.h"
#include "port/ui/tree_ctrl.h"

using namespace Qt::StringLiterals;

namespace homedeck::records {

int KindOfNode(const CTreeCtrl& tree, const CategoryNodes& nodes, HTREEITEM item) {
  if (!item) return kKindNone;
  const HTREEITEM parent = tree.GetParentItem(item);
  if (parent) {
    if (parent == nodes.friends) return kKindFolder;
    if (parent == nodes.quitGroups) return kKindGroup;
    // A quit node can itself hang under the groups node. Without the exclusion it would pass for a
    // single group; instead it falls through to the identity tests and becomes kKindGroups.
    if (parent == nodes.groups && item != nodes.quitGroups) return kKindGroup;
    if (parent == nodes.quitDiscussions) return kKindDiscussion;
    if (parent == nodes.discussions && item != nodes.quitDiscussions) return kKindDiscussion;
    if (parent == nodes.temporary) return kKindTemporaryContact;
    if (parent == nodes.system) return kKindSystemCategory;
    if (tree.GetParentItem(parent) == nodes.friends) return kKindContact;
  }
  if (item == nodes.system) return kKindSystem;
  if (item == nodes.temporary) return kKindTemporary;
  if (item == nodes.discussions || item == nodes.quitDiscussions) return kKindDiscussions;
  if (item == nodes.groups || item == nodes.quitGroups) return kKindGroups;
  if (item == nodes.friends) return kKindFriends;
  if (item == nodes.root) return kKindRoot;
  return kKindNone;
}

QString AspectOfKind(int kind) {
  switch (kind) {
    case kKindFriends:
    case kKindTemporary:
    case kKindFolder:
    case kKindTemporaryContact:
    case kKindContact:
      return QString::fromUtf16(MsgAspect::kBuddy);
    case kKindGroups:
    case kKindGroup:
      return QString::fromUtf16(MsgAspect::kGroup);
    case kKindDiscussions:
    case kKindDiscussion:
      return QString::fromUtf16(MsgAspect::kDiscuss);
    case kKindSystem:
    case kKindSystemCategory:
      return u"系统消息"_s;
    default:
      return {};
  }
}

}  // namespace homedeck::records
