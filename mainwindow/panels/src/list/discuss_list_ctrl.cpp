/*
 * Fills a contact list with the user's discussions under a single folder and turns clicks on it
 * into calls on a DiscussActions object. LoadDiscussions adds the rows and starts the blink timer,
 * which WindowProc answers by redrawing. The right-click handlers open one of two popup menus,
 * wait for the choice and act on the returned command id. Services are looked up through the
 * source handed to the base class; the actions pointer may be null and is not deleted here.
 */
#include "homedeck/discuss_list_ctrl.h"

#include <utility>

#include "interfaces/discuss.h"
#include "interfaces/homedeck.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "lookkit/menu_xp.h"
#include "manager/homedeck_service.h"
#include "shared/base_data.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kFolderId = 0;

// The status starts at 0, so a lookup that leaves it untouched counts as offline and grays the
// entries that depend on it.
bool SelfOffline(const ServiceSource& services) {
  WORD status = 0;
  (void)ContactUtil::GetContactStatus(services, ContactUtil::GetSelfUin(services), status);
  return status == 0;
}

// The discussion's receive setting; nothing when the discussion or its setting is unknown.
std::optional<DWORD> ReceiveSetting(const ServiceSource& services, DWORD discussion) {
  const auto discussions = FindService<IDiscussMgr>(services);
  ComPtr<IDiscuss> object;
  DWORD type = 0;
  if (!discussions || FAILED(discussions->GetDiscuss(discussion, object.Put())) || !object ||
      FAILED(object->GetMsgRecvType(&type)))
    return std::nullopt;
  return type;
}

CMenuXPText* Entry(UINT command, const char16_t* key) {
  return new CMenuXPText(command, DOR::LoadStringW(QString::fromUtf16(key)));
}

// TPM_RETURNCMD makes the tracking call hand back the chosen id, 0 when the menu is dismissed, so
// the handlers can branch on it directly.
constexpr UINT kTrack = TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY;

}  // namespace

CDiscussListCtrl::CDiscussListCtrl(homedeck::DiscussActions* actions)
    : CDiscussListCtrl(actions, homedeck::PlatformService) {}

CDiscussListCtrl::CDiscussListCtrl(homedeck::DiscussActions* actions, ServiceSource services)
    : CContactListCtrl(std::move(services)), m_actions(actions) {
  // A base class member can't go in the initializer list, hence the body. In this mode SortItems
  // keeps the order of loading and FolderHeaderText shows the total alone.
  m_listMode = kDiscussMode;
}

CDiscussListCtrl::~CDiscussListCtrl() = default;

int CDiscussListCtrl::LoadDiscussions() {
  // The folder comes first because the items name it by kFolderId; it stays as an empty header
  // when the service or its list can't be had.
  AddFolder(u"讨论组"_s, kFolderId, 1, 1);
  const auto discussions = FindService<IDiscussMgr>(GetServices());
  ComPtr<IBaseArray> ids;
  UINT count = 0;
  if (discussions && SUCCEEDED(discussions->GetDiscussList(ids.Put())) && ids && SUCCEEDED(ids->GetCount(&count))) {
    for (UINT i = 0; i < count; ++i) {
      DWORD id = 0;
      // An unreadable id costs only its own row.
      if (FAILED(ids->GetDword(i, &id))) continue;
      AddItem(kFolderId, ContactUtil::GetDiscussName(GetServices(), id), 0, id, kDiscussItem, 0, 0, 0);
    }
  }
  // Started even when no discussion was loaded; WindowProc recognises the timer by this id.
  SetTimer(kDiscussBlinkTimer, kDiscussBlinkPeriod);
  return 0;
}

void CDiscussListCtrl::SelectDiscuss(DWORD discussion) {
  int folder = -1, item = -1;
  // An unknown id leaves the present selection and scroll target as they are.
  if (!FindItem(discussion, folder, item)) return;
  m_selection = {{folder, item}};
  m_scrollIntoView = {0, item};
  // A collapsed folder would keep the selected row out of sight.
  m_folders[folder].collapsed = 0;
  if (Widget()) Invalidate();
}

void CDiscussListCtrl::OnItemDblClick(int folder, int item) {
  if (IsValidItem(folder, item) && m_actions) m_actions->OpenDiscussChat(m_folders[folder].items[item].id);
}

void CDiscussListCtrl::OnItemRClick(int x, int y, int folder, int item) {
  // The id is passed by value, so the menu keeps its discussion even if the rows change while it
  // is open.
  if (IsValidItem(folder, item)) ShowDiscussMenu(x, y, m_folders[folder].items[item].id);
}

void CDiscussListCtrl::OnFolderRClick(int x, int y, int, int) { ShowCreateMenu(x, y); }

void CDiscussListCtrl::OnBlankRClick(int x, int y) { ShowCreateMenu(x, y); }

void CDiscussListCtrl::ShowCreateMenu(int x, int y) {
  CMenuXP menu;
  menu.CreatePopupMenu();
  menu.AppendODMenu(SelfOffline(GetServices()) ? MF_GRAYED : MF_ENABLED, Entry(kCmdCreate, u"Discuss_Menu_Create"));
  // The click arrives in client coordinates, while the menu is placed in screen coordinates.
  POINT screen{x, y};
  ClientToScreen(&screen);
  const UINT command = *menu.TrackPopupMenu(kTrack, screen.x, screen.y, this);
  if (command == kCmdCreate && m_actions) m_actions->StartCreateDiscuss();
}

void CDiscussListCtrl::ShowDiscussMenu(int x, int y, DWORD discussion) {
  const UINT online = SelfOffline(GetServices()) ? MF_GRAYED : MF_ENABLED;
  // An unknown setting equals neither 0 nor 3, so neither entry gets a check mark. A setting of 3
  // checks the MsgNotTip entry, and picking MsgAccept then sends 0.
  const auto receive = ReceiveSetting(GetServices(), discussion);
  CMenuXP menu;
  menu.CreatePopupMenu();
  menu.AppendODMenu(online, Entry(kCmdSendMessage, u"Discuss_Menu_SendMessage"));
  auto* settings = new CMenuXP;
  settings->CreatePopupMenu();
  settings->AppendODMenu(receive == 0u ? MF_CHECKED : MF_UNCHECKED, Entry(kCmdMsgAccept, u"Group_Menu_MsgAccept"));
  settings->AppendODMenu(receive == 3u ? MF_CHECKED : MF_UNCHECKED, Entry(kCmdMsgNotTip, u"Group_Menu_MsgNotTip"));
  menu.AppendODPopup(MF_ENABLED, settings, Entry(kCmdMessageSetting, u"Discuss_Menu_MessageSetting"));
  menu.AppendODMenu(online, Entry(kCmdExit, u"Discuss_Menu_Exit"));
  POINT screen{x, y};
  ClientToScreen(&screen);
  const UINT command = *menu.TrackPopupMenu(kTrack, screen.x, screen.y, this);
  if (!m_actions) return;
  switch (command) {
    case kCmdMsgAccept:
      m_actions->SetDiscussRecvMode(discussion, m_owner, 0);
      break;
    case kCmdMsgNotTip:
      m_actions->SetDiscussRecvMode(discussion, m_owner, 3);
      break;
    case kCmdSendMessage:
      m_actions->OpenDiscussChat(discussion);
      break;
    case kCmdMessageSetting:
      m_actions->RefreshDiscussItem(m_owner, discussion);
      break;
    case kCmdExit: {
      const auto manager = FindService<IHomedeckMgr>(GetServices());
      if (!manager) break;
      // Only S_OK quits the discussion; any other answer, a failure code included, keeps it.
      if (manager->ShowMessageBox(u"提示"_s, u"您真的要退出讨论组吗?"_s, 2, nullptr) == S_OK)
        m_actions->QuitDiscuss(m_owner, discussion);
      break;
    }
    default:
      break;
  }
}

LRESULT CDiscussListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the list's own blink timer is acted upon; drag arming, the deferred head click and
  // the miniblog marks do not run in this list.
  if (message == WM_TIMER) {
    if (wParam == kDiscussBlinkTimer)
      RedrawFlashing();
    else if (wParam == m_clickTimer)
      KillTimer(wParam);  // a head click waits for nothing here: no timer left running
    // Every WM_TIMER ends here and the base class sees none, so a further timer for this list
    // needs its own branch above.
    return 0;
  }
  return CContactListCtrl::WindowProc(message, wParam, lParam);
}
