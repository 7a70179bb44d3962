#include "sidebar/side_member_list.h"

#include <algorithm>

#include "interfaces/chat_session.h"
#include "interfaces/discuss.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "sidebar/member_order.h"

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

std::vector<DWORD> GroupMembers(DWORD group) {
  ComPtr<IGroupMgr> groups = CsCmd::Service<IGroupMgr>();
  ComPtr<IGroup> object;
  ComPtr<IBaseArray> list;
  if (!groups || FAILED(groups->GetGroup(group, object.put())) || !object || FAILED(object->GetMemberList(list.put())))
    return {};
  return UinsOf(list.get(), u"dwUin");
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
  if (type == kChatSessionGroup || type == kChatSessionDiscussion) {
    m_list = std::make_unique<CWnd>();
    const QString name = type == kChatSessionGroup ? u"CMemberList"_s : QString();
    m_list->CreateEx(0, QString(), name,
                     WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP,
                     RECT{0, 0, 200, 120}, this, kMemberListWindowId);
    ShowWindow(SW_SHOW);
    MoveWindow(0, 0, 200, 100);
    loadMembers(key, type);
  }
  return TRUE;
}

void CSideMemberList::loadMembers(DWORD key, LONG type) {
  m_members = type == kChatSessionGroup ? GroupMembers(key) : DiscussionMembers(key);
  const DWORD roles = type == kChatSessionGroup ? 1 : 0;
  std::stable_sort(m_members.begin(), m_members.end(), [key, roles](DWORD a, DWORD b) {
    return MemberGoesBefore(MemberEntry{a, key, roles}, MemberEntry{b, key, roles});
  });
}
