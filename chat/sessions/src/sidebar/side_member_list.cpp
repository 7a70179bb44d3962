/*
 * Builds the member page in one of two forms, chosen once by the session type: a room tree or a
 * member list with a caption strip. Whichever of the two pointers is set then steers the sizing,
 * painting and change messages, so at most one of them is filled per page. Size messages place the
 * child window, and a change of the member list repaints the strip where its caption is drawn.
 */
#include "sidebar/side_member_list.h"

#include <algorithm>

#include "interfaces/chat_session.h"
#include "port/ui/after_base.h"
#include "port/ui/gdi.h"
#include "talkpane/lecture/member_list.h"
#include "tree/room_tree_wnd.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {

// The strip above a discussion's member list that shows its caption.
constexpr int kCaptionHeight = 25;
constexpr COLORREF kCaptionBackground = RGB(226, 229, 234);
constexpr COLORREF kCaptionText = RGB(9, 22, 47);

}  // namespace

CSideMemberList::CSideMemberList() : CDialog(kMemberListTemplate) {
  m_templateStyle = WS_CHILD;
  m_templateSize = {200, 100};
}

CSideMemberList::~CSideMemberList() = default;

// The key is the group or discussion number, depending on the type. For another type the dialog is
// created without a list, the call still returns TRUE, and ListWindow() gives null.
BOOL CSideMemberList::CreatePage(CWnd* parent, DWORD key, LONG type) {
  if (!Create(GetTemplateId(), parent)) return FALSE;
  if (type == kChatSessionGroup) {
    m_tree = std::make_unique<CRoomTreeWnd>();
    if (!m_tree->CreateTree(this)) return FALSE;
    ShowWindow(SW_SHOW);
    MoveWindow(0, 0, 200, 100);
    CreateGroupTree(key);
  } else if (type == kChatSessionDiscussion) {
    CreateDiscussionList(key);
  }
  return TRUE;
}

CWnd* CSideMemberList::ListWindow() const {
  if (m_tree) return m_tree.get();
  return m_memberList.get();
}

void CSideMemberList::CreateGroupTree(DWORD group) {
  constexpr int kEventMembersLoaded = 22;
  // The owner is bound first, so that the loads that follow run on a tree that knows its group.
  // Their results are ignored: a failed load does not fail the page.
  m_tree->BindOwner(TRUE, group);
  (void)m_tree->LoadRooms();
  (void)m_tree->ReloadMembers(group, kEventMembersLoaded);
  (void)m_tree->QueryOwnRoomLessonInfo();
}

void CSideMemberList::CreateDiscussionList(DWORD discussion) {
  constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP;
  m_memberList = std::make_unique<CMemberList>();
  m_memberList->CreateEx(0, QString(), QString(), kListStyle, RECT{0, kCaptionHeight, 200, 120}, this,
                         kMemberListWindowId);
  ShowWindow(SW_SHOW);
  MoveWindow(0, 0, 200, 100);
  // The list is tied to the discussion before the change notice below, which makes it take up that
  // discussion's data.
  m_memberList->Init(FALSE, discussion);
  (void)m_memberList->OnDiscussChanged(discussion, kDiscussBound);
}

LRESULT CSideMemberList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      return port::ui::AfterBase(CDialog::WindowProc(message, wParam, lParam), [&] { PlaceLists(); });
    case WM_PAINT:
      // Without a member list there is no caption, so a group's page leaves painting to the
      // dialog.
      if (!m_memberList) break;
      PaintCaption(reinterpret_cast<CDC*>(wParam));
      return 0;
    case kMsgMemberListChanged:
      if (!m_memberList) break;
      {
        // The width of 10000 is simply wider than the page, which saves asking for the client
        // size; the list below the strip is not invalidated.
        const CRect strip(0, 0, 10000, kCaptionHeight);
        InvalidateRect(&strip, FALSE);
      }
      return 0;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// The tree fills the page; the member list fills it below the caption strip.
void CSideMemberList::PlaceLists() {
  CRect client;
  GetClientRect(&client);
  if (m_tree) m_tree->MoveWindow(client);
  // The height is held at 0 or more: a page 20 high would otherwise give 20 - 25 = -5.
  if (m_memberList)
    m_memberList->MoveWindow(0, kCaptionHeight, client.Width(), std::max(0, client.Height() - kCaptionHeight));
}

void CSideMemberList::PaintCaption(CDC* dc) {
  if (!dc) return;
  CRect strip;
  GetClientRect(&strip);
  strip.bottom = kCaptionHeight;
  dc->FillSolidRect(strip, kCaptionBackground);
  strip.left += 5;
  dc->SetBkMode(TRANSPARENT);
  // The old text colour is kept and put back, since the device context belongs to the caller.
  const COLORREF previous = dc->SetTextColor(kCaptionText);
  (void)dc->DrawText(m_memberList->Caption(), strip, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  dc->SetTextColor(previous);
}

BOOL CSideMemberList::PreTranslateMessage(MSG* msg) {
  // Enter and Escape in the list do not close the page.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}
