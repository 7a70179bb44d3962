// The kinds of the message manager's tree nodes, which the search scope, the context menu, the
// toolbar, export and deletion dispatch on, and the history each kind addresses.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

class CTreeCtrl;
struct TREEITEM;
using HTREEITEM = TREEITEM*;

namespace homedeck::records {

enum NodeKind : int {
  kKindNone = -1,
  kKindRoot = 0,
  kKindFriends = 1,
  kKindGroups = 2,
  kKindDiscussions = 3,
  kKindTemporary = 4,
  kKindSystem = 5,
  kKindFolder = 6,
  kKindGroup = 7,
  kKindDiscussion = 8,
  kKindTemporaryContact = 9,
  kKindSystemCategory = 10,
  kKindContact = 11,
};

// The fixed nodes of the category tree.
struct CategoryNodes {
  HTREEITEM root = nullptr;
  HTREEITEM friends = nullptr;
  HTREEITEM groups = nullptr;
  HTREEITEM discussions = nullptr;
  HTREEITEM temporary = nullptr;
  HTREEITEM system = nullptr;
  HTREEITEM quitGroups = nullptr;
  HTREEITEM quitDiscussions = nullptr;
};

// The kind of a node from its place in the tree. Groups and discussions under the quit nodes
// are groups and discussions too, so the toolbar and the context menu act on them alike.
ZV_TEST_API int KindOfNode(const CTreeCtrl& tree, const CategoryNodes& nodes, HTREEITEM item);

// The history aspect a kind's conversations are stored under; empty for the root and folders'
// parents that span several aspects. Temporary chats are stored as the friends' aspect.
ZV_TEST_API QString AspectOfKind(int kind);

}  // namespace homedeck::records
