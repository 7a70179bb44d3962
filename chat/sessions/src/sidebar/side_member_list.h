// The member-list base page of group and discussion chats: a dialog holding the member list
// window, its members loaded from the group or discussion and kept in the member order.
#pragma once

#include <memory>
#include <vector>

#include "port/ui/dialog.h"
#include "port/visibility.h"

namespace talkpane {
inline constexpr UINT kMemberListTemplate = 648;
inline constexpr UINT kMemberListWindowId = 34308;
}  // namespace talkpane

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

 private:
  void loadMembers(DWORD key, LONG type);

  std::unique_ptr<CWnd> m_list;
  std::vector<DWORD> m_members;
};
