// The member-list base page of group and discussion chats: a dialog holding the member list
// window. A discussion's list is the member list control, bound to the discussion, whose
// caption the page draws in the strip above it; a group's members are loaded from the group
// and kept in the member order.
#pragma once

#include <memory>
#include <vector>

#include "port/ui/dialog.h"
#include "port/visibility.h"

namespace talkpane {
inline constexpr UINT kMemberListTemplate = 648;
inline constexpr UINT kMemberListWindowId = 34308;
}  // namespace talkpane

class CMemberList;

class ZV_TEST_API CSideMemberList : public CDialog {
 public:
  CSideMemberList();
  ~CSideMemberList() override;

  // Creates the dialog in the side bar; for a group or a discussion also its list window,
  // filled with the members.
  BOOL CreatePage(CWnd* parent, DWORD key, LONG type);
  // The members' Uins in list order.
  const std::vector<DWORD>& Members() const { return m_members; }
  CWnd* ListWindow() const { return m_list.get(); }
  // The member list control of a discussion; null for a group.
  CMemberList* MemberList() const { return m_memberList; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void loadMembers(DWORD key, LONG type);
  void createDiscussionList(DWORD discussion, DWORD style);
  void placeList();
  void paintCaption(CDC* dc);

  std::unique_ptr<CWnd> m_list;
  CMemberList* m_memberList = nullptr;
  std::vector<DWORD> m_members;
};
