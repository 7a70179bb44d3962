// The member-list base page of group and discussion chats: a dialog holding, for a group, the
// room and member tree bound to the group, and for a discussion the member list window with its
// members loaded and kept in the member order.
#pragma once

#include <memory>
#include <vector>

#include "port/ui/dialog.h"
#include "port/visibility.h"

namespace talkpane {
inline constexpr UINT kMemberListTemplate = 648;
inline constexpr UINT kMemberListWindowId = 34308;
}  // namespace talkpane

class CRoomTreeWnd;

class ZV_TEST_API CSideMemberList : public CDialog {
 public:
  CSideMemberList();
  ~CSideMemberList() override;

  // Creates the dialog in the side bar; for a group also the room tree, bound and loaded, for
  // a discussion the list window, filled with the members.
  BOOL CreatePage(CWnd* parent, DWORD key, LONG type);
  // The discussion members' Uins in list order.
  const std::vector<DWORD>& Members() const { return m_members; }
  // The room tree of a group, or the list window of a discussion.
  CWnd* ListWindow() const;
  CRoomTreeWnd* RoomTree() const { return m_tree.get(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void loadMembers(DWORD key);

  std::unique_ptr<CRoomTreeWnd> m_tree;
  std::unique_ptr<CWnd> m_list;
  std::vector<DWORD> m_members;
};
