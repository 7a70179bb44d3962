#include "sidebar/side_member_list.h"

#include <algorithm>

#include "interfaces/chat_session.h"
#include "interfaces/discuss.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "sidebar/member_order.h"
#include "tree/room_tree_wnd.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {

// The Uins under `key` of the array's data objects.
std::vector<DWORD> UinsOf(IBaseArray* list, LPCWSTR key) {
  std::vector<DWORD> uins;
  UINT count = 0;
  if (!list || FAILED(list->GetCount(&count))) return uins;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> entry;
    DWORD uin = 0;
    if (SUCCEEDED(list->GetData(i, entry.put())) && entry && SUCCEEDED(entry->GetDword(key, &uin))) uins.push_back(uin);
  }
  return uins;
}

std::vector<DWORD> DiscussionMembers(DWORD discussion) {
  ComPtr<IDiscussMgr> discussions = CsCmd::Service<IDiscussMgr>();
  ComPtr<IDiscuss> object;
  ComPtr<IBaseArray> list;
  if (!discussions || FAILED(discussions->GetDiscuss(discussion, object.put())) || !object ||
      FAILED(object->GetMemberList(list.put())))
    return {};
  return UinsOf(list.get(), u"dwMemUin");
}

}  // namespace

CSideMemberList::CSideMemberList() : CDialog(kMemberListTemplate) {
  m_templateStyle = WS_CHILD;
  m_templateSize = {200, 100};
}

CSideMemberList::~CSideMemberList() = default;

BOOL CSideMemberList::CreatePage(CWnd* parent, DWORD key, LONG type) {
  if (!Create(GetTemplateId(), parent)) return FALSE;
  constexpr int kEventMembersLoaded = 22;
  if (type == kChatSessionGroup) {
    m_tree = std::make_unique<CRoomTreeWnd>();
    if (!m_tree->CreateTree(this)) return FALSE;
    ShowWindow(SW_SHOW);
    MoveWindow(0, 0, 200, 100);
    m_tree->BindOwner(TRUE, key);
    (void)m_tree->LoadRooms();
    (void)m_tree->ReloadMembers(key, kEventMembersLoaded);
    (void)m_tree->QueryOwnRoomLessonInfo();
  } else if (type == kChatSessionDiscussion) {
    m_list = std::make_unique<CWnd>();
    m_list->CreateEx(0, QString(), QString(),
                     WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP,
                     RECT{0, 0, 200, 120}, this, kMemberListWindowId);
    ShowWindow(SW_SHOW);
    MoveWindow(0, 0, 200, 100);
    loadMembers(key);
  }
  return TRUE;
}

CWnd* CSideMemberList::ListWindow() const {
  if (m_tree) return m_tree.get();
  return m_list.get();
}

void CSideMemberList::loadMembers(DWORD key) {
  m_members = DiscussionMembers(key);
  std::stable_sort(m_members.begin(), m_members.end(), [key](DWORD a, DWORD b) {
    return MemberGoesBefore(MemberEntry{a, key, 0}, MemberEntry{b, key, 0});
  });
}

LRESULT CSideMemberList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    const LRESULT handled = CDialog::WindowProc(message, wParam, lParam);
    CRect client;
    GetClientRect(&client);
    if (m_tree) m_tree->MoveWindow(client);
    if (m_list) m_list->MoveWindow(client.left, client.top + 25, client.Width(), client.Height() - 25);
    return handled;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CSideMemberList::PreTranslateMessage(MSG* msg) {
  // Enter and Escape in the list do not close the page.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}
