// The category tree and the conversation list of the message manager: one fill per category,
// inserting tree nodes under a parent, or list rows with the last conversation time when the
// parent is null.
#pragma once

#include <vector>

#include <QString>

#include "manager/homedeck_service.h"
#include "manager/node_kind.h"
#include "port/types.h"

class CSortListCtrl;
class VividTree;

namespace homedeck::records {

class HeadImages;

class CategoryFills {
 public:
  // The tree, list and pictures are the manager's; they outlive the fills.
  CategoryFills(ServiceSource services, VividTree& tree, CSortListCtrl& list, HeadImages& heads);

  // Rebuilds the pictures and the whole tree with its root expanded; the list ends empty.
  CategoryNodes FillTree();

  void FillContacts(const std::vector<DWORD>& uins, HTREEITEM parent, bool sorted);
  void FillGroups(HTREEITEM parent);
  void FillDiscussions(HTREEITEM parent);
  void FillSystem(HTREEITEM parent);
  // Conversations the history keeps with groups or discussions the user has left.
  void FillQuit(const QString& aspect, HTREEITEM parent);
  // The contacts the history holds conversations with who are no friends.
  std::vector<DWORD> TemporaryContacts() const;

 private:
  // A node without an image when `image` is -1.
  HTREEITEM InsertNode(const QString& text, HTREEITEM parent, DWORD data, int image = -1);
  void AddRow(const QString& text, const QString& aspect, DWORD key, int image);
  void SortList();

  ServiceSource m_services;
  VividTree& m_tree;
  CSortListCtrl& m_list;
  HeadImages& m_heads;
};

}  // namespace homedeck::records
