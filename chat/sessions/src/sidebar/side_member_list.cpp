#include "sidebar/side_member_list.h"

#include <algorithm>

#include "interfaces/chat_session.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "port/ui/gdi.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "sidebar/member_order.h"
#include "talkpane/lecture/member_list.h"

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

// The strip above a discussion's member list that shows its caption.
constexpr int kCaptionHeight = 25;
constexpr COLORREF kCaptionBackground = RGB(226, 229, 234);
constexpr COLORREF kCaptionText = RGB(9, 22, 47);

std::vector<DWORD> GroupMembers(DWORD group) {
  ComPtr<IGroupMgr> groups = CsCmd::Service<IGroupMgr>();
  ComPtr<IGroup> object;
  ComPtr<IBaseArray> list;
  if (!groups || FAILED(groups->GetGroup(group, object.put())) || !object || FAILED(object->GetMemberList(list.put())))
    return {};
  return UinsOf(list.get(), u"dwUin");
}

}  // namespace

CSideMemberList::CSideMemberList() : CDialog(kMemberListTemplate) {
  m_templateStyle = WS_CHILD;
  m_templateSize = {200, 100};
}

CSideMemberList::~CSideMemberList() = default;

BOOL CSideMemberList::CreatePage(CWnd* parent, DWORD key, LONG type) {
  if (!Create(GetTemplateId(), parent)) return FALSE;
  constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP;
  if (type == kChatSessionDiscussion) {
    createDiscussionList(key, kListStyle);
  } else if (type == kChatSessionGroup) {
    m_list = std::make_unique<CWnd>();
    m_list->CreateEx(0, QString(), u"CMemberList"_s, kListStyle, RECT{0, 0, 200, 120}, this, kMemberListWindowId);
    ShowWindow(SW_SHOW);
    MoveWindow(0, 0, 200, 100);
    loadMembers(key, type);
  }
  return TRUE;
}

void CSideMemberList::createDiscussionList(DWORD discussion, DWORD style) {
  auto list = std::make_unique<CMemberList>();
  m_memberList = list.get();
  m_list = std::move(list);
  m_memberList->CreateEx(0, QString(), QString(), style, RECT{0, kCaptionHeight, 200, 120}, this, kMemberListWindowId);
  ShowWindow(SW_SHOW);
  MoveWindow(0, 0, 200, 100);
  m_memberList->Init(FALSE, discussion);
  (void)m_memberList->OnDiscussChanged(discussion, kDiscussBound);
}

LRESULT CSideMemberList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_memberList) {
    switch (message) {
      case WM_SIZE: {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        placeList();
        return result;
      }
      case WM_PAINT:
        paintCaption(reinterpret_cast<CDC*>(wParam));
        return 0;
      case kMsgMemberListChanged: {
        const CRect strip(0, 0, 10000, kCaptionHeight);
        InvalidateRect(&strip, FALSE);
        return 0;
      }
      default:
        break;
    }
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// The list fills the page below the caption strip.
void CSideMemberList::placeList() {
  CRect client;
  GetClientRect(&client);
  m_memberList->MoveWindow(0, kCaptionHeight, client.Width(), std::max(0, client.Height() - kCaptionHeight));
}

void CSideMemberList::paintCaption(CDC* dc) {
  if (!dc) return;
  CRect strip;
  GetClientRect(&strip);
  strip.bottom = kCaptionHeight;
  dc->FillSolidRect(strip, kCaptionBackground);
  strip.left += 5;
  dc->SetBkMode(TRANSPARENT);
  const COLORREF previous = dc->SetTextColor(kCaptionText);
  (void)dc->DrawText(m_memberList->Caption(), strip, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  dc->SetTextColor(previous);
}

void CSideMemberList::loadMembers(DWORD key, LONG type) {
  m_members = GroupMembers(key);
  const DWORD roles = type == kChatSessionGroup ? 1 : 0;
  std::stable_sort(m_members.begin(), m_members.end(), [key, roles](DWORD a, DWORD b) {
    return MemberGoesBefore(MemberEntry{a, key, roles}, MemberEntry{b, key, roles});
  });
}
