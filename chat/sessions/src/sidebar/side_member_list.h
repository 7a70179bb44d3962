// The member-list base page of group and discussion chats: a dialog holding, for a group, the
// room and member tree bound to the group, and for a discussion the member list control bound
// to the discussion, whose caption the page draws in the strip above it.
#pragma once

#include <memory>

#include "port/ui/dialog.h"
#include "port/visibility.h"

namespace talkpane {
inline constexpr UINT kMemberListTemplate = 648;
inline constexpr UINT kMemberListWindowId = 34308;
}  // namespace talkpane

class CMemberList;
class CRoomTreeWnd;

class ZV_TEST_API CSideMemberList : public CDialog {
 public:
  CSideMemberList();
  ~CSideMemberList() override;

  // Creates the dialog in the side bar; for a group also the room tree, bound and loaded, for
  // a discussion the member list control, bound to it.
  BOOL CreatePage(CWnd* parent, DWORD key, LONG type);
  // The room tree of a group, or the member list of a discussion.
  CWnd* ListWindow() const;
  CRoomTreeWnd* RoomTree() const { return m_tree.get(); }
  // The member list control of a discussion; null for a group.
  CMemberList* MemberList() const { return m_memberList.get(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void CreateGroupTree(DWORD group);
  void CreateDiscussionList(DWORD discussion);
  void PlaceLists();
  void PaintCaption(CDC* dc);

  std::unique_ptr<CRoomTreeWnd> m_tree;
  std::unique_ptr<CMemberList> m_memberList;
};
