// The recent panel's entries, flashing, unread counts, hover cards and window messages, and its menus.
#include "recent/recent_panel.h"

#include <algorithm>

#include <QWidget>

#include "buddy/panel_helpers.h"
#include "buddy/panel_menu.h"
#include "buddy/panel_services.h"
#include "dialogs/message_dlg.h"
#include "port/ui/tooltip.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace homedeck::panels;

namespace {

// The common settings of all groups and a group's own setting.
constexpr BYTE kEachGroupOwn = 5;
constexpr BYTE kAllPrompt = 6;
constexpr BYTE kAllNoPrompt = 7;
constexpr BYTE kAllRefuse = 9;
constexpr BYTE kGroupOwnPrompt = 0;
constexpr BYTE kGroupOwnRefuse = 3;
constexpr BYTE kGroupOwnNoPrompt = 4;

QString WithCount(const QString& name, DWORD count) { return u"%1(%2)"_s.arg(name, QString::number(count)); }

}  // namespace

CRecentPanel::CRecentPanel(std::shared_ptr<PanelServices> services) : m_services(std::move(services)) {
  m_listMode = kRecentMode;
  m_showHeaders = 0;
  m_findSink = CreateMemberSink<FindSink>(this);
  m_findSink->m_callback1 = &CRecentPanel::OnFindReply;
}

CRecentPanel::~CRecentPanel() {
  ReleaseCallbackSink(m_findSink);
  if (m_hWnd) DestroyWindow();
}

bool CRecentPanel::OwnOffline() const { return m_services->ContactStatus(m_services->SelfUin()) == 0; }

tagListItem* CRecentPanel::EntryAt(int folder, int item) {
  return IsValidItem(folder, item) ? &m_folders[folder].items[item] : nullptr;
}

// --- Entries -------------------------------------------------------------------------------------

void CRecentPanel::ClearEntries() {
  RemoveAll(TRUE);
  AddFolder({}, 0, 0, 0);
}

void CRecentPanel::AddEntry(int kind, DWORD id, const QString& name, DWORD recentValue) {
  if (m_folders.empty()) return;
  AddItem(m_folders.front().folderId, name, -1, id, kind, recentValue, 0, 0);
}

int CRecentPanel::FindEntry(int kind, DWORD id) const {
  if (m_folders.empty()) return -1;
  const auto& items = m_folders.front().items;
  for (int i = 0; i < int(items.size()); ++i)
    if (items[i].kind == kind && items[i].id == id) return i;
  return -1;
}

void CRecentPanel::SetEntryText(int kind, DWORD id, const QString& text) {
  const int index = FindEntry(kind, id);
  if (index >= 0) SetItemText(0, index, text);
}

void CRecentPanel::StartFlash(int kind, DWORD id) {
  for (int r = 0; r < int(m_folders.size()); ++r) {
    auto& items = m_folders[r].items;
    for (int i = 0; i < int(items.size()); ++i) {
      if (items[i].kind != kind || items[i].id != id) continue;
      StartItemFlash(i, r);
      break;
    }
  }
  const std::pair<int, DWORD> pair{kind, id};
  if (std::find(m_flashes.begin(), m_flashes.end(), pair) == m_flashes.end()) m_flashes.push_back(pair);
}

void CRecentPanel::StopFlash(int kind, DWORD id, bool forget) {
  for (int r = 0; r < int(m_folders.size()); ++r) {
    auto& items = m_folders[r].items;
    for (int i = 0; i < int(items.size()); ++i) {
      if (items[i].kind != kind || items[i].id != id) continue;
      StopItemFlash(r, i);
      break;
    }
  }
  if (!forget) return;
  const auto found = std::find(m_flashes.begin(), m_flashes.end(), std::pair<int, DWORD>{kind, id});
  if (found != m_flashes.end()) m_flashes.erase(found);
}

void CRecentPanel::RestoreFlashes() {
  const auto pairs = m_flashes;
  for (const auto& [kind, id] : pairs) {
    StartFlash(kind, id);
    if (kind == kGroupItem) RefreshGroup(id);
  }
}

void CRecentPanel::RefreshGroup(DWORD group) {
  const auto facts = GetServices().Group(group);
  if (!facts) return;
  SetEntryText(kGroupItem, group, facts->name);
  const DWORD unread = GetServices().UnreadCount(u"group"_s, group);
  const BYTE common = GetServices().CommonPriorRecvMsgType();
  const BYTE own = facts->receiveType;
  const auto showCount = [&] {
    if (unread > 0) SetEntryText(kGroupItem, group, WithCount(facts->name, unread));
    StopFlash(kGroupItem, group, false);
  };
  const auto flashUnlessOpen = [&] {
    if (unread > 0 && !GetServices().HasSession(group, kChatSessionGroup)) StartFlash(kGroupItem, group);
  };
  if (common == kAllNoPrompt || (common == kEachGroupOwn && own == kGroupOwnNoPrompt))
    showCount();
  else if (common == kAllPrompt || (common == kEachGroupOwn && own == kGroupOwnPrompt))
    flashUnlessOpen();
  else if (common == kAllRefuse || (common == kEachGroupOwn && own == kGroupOwnRefuse))
    StopFlash(kGroupItem, group, false);
  if (Widget()) Invalidate();
}

void CRecentPanel::RefreshDiscuss(DWORD discussion) {
  const DWORD type = GetServices().DiscussRecvMsgType(discussion);
  const QString name = GetServices().DiscussName(discussion);
  SetEntryText(kDiscussItem, discussion, name);
  const DWORD unread = GetServices().UnreadCount(u"discuss"_s, discussion);
  if (type == 2 || type == 3) {
    if (unread > 0) SetEntryText(kDiscussItem, discussion, WithCount(name, unread));
    StopFlash(kDiscussItem, discussion, false);
  } else if (type == 0 && unread > 0 && !GetServices().HasSession(discussion, kChatSessionDiscussion)) {
    StartFlash(kDiscussItem, discussion);
  }
  if (Widget()) Invalidate();
}

void CRecentPanel::SetPersonStatus(DWORD uin, WORD status) {
  for (tagListFolder& row : m_folders) {
    for (tagListItem& item : row.items) {
      if (item.kind != kPersonItem || item.id != uin) continue;
      item.status = status;
      break;
    }
  }
  if (Widget()) Invalidate();
}

void CRecentPanel::RemoveBuddy(DWORD uin) {
  for (int r = 0; r < int(m_folders.size()); ++r) {
    auto& items = m_folders[r].items;
    for (int i = int(items.size()) - 1; i >= 0; --i) {
      if (items[i].kind != kPersonItem || items[i].id != uin) continue;
      (void)GetServices().DeleteRecent(uin, kRecentPerson);
      RemoveAt(r, i);
    }
  }
}

void CRecentPanel::ClearAll() {
  // The entries go only when the recent list really was emptied; otherwise they would come
  // back at the next reload and the user would think them deleted.
  if (SUCCEEDED(GetServices().ClearRecent())) RemoveAll(FALSE);
}

// --- Cards and tool tips ------------------------------------------------------------------------

HoverCard* CRecentPanel::CardFor(int kind) {
  auto& card = kind == kGroupItem ? m_groupCard : m_personCard;
  if (!card && m_cardFactory) card = m_cardFactory(kind == kGroupItem ? CardKind::Group : CardKind::Person);
  return card.get();
}

void CRecentPanel::HideCards(bool keepHover) {
  for (auto* card : {m_groupCard.get(), m_personCard.get()}) {
    if (!card || !card->Visible()) continue;
    card->SetPending(false);
    card->Hide();
  }
  if (!keepHover) {
    m_hoveredId = kNoId;
    m_hoveredItem = -1;
    m_hoveredKind = 0;
  }
  KillTimer(kShowCardTimer);
}

void CRecentPanel::OnItemHover(int folder, int item, int x, int y) {
  tagListItem* entry = EntryAt(folder, item);
  if (!entry || entry->kind == kDiscussItem) return;
  entry->miniBlogHover = 0;
  CRect icon = entry->miniBlogIconRect;
  icon.OffsetRect(0, -m_scrollOffset);
  InvalidateRect(&icon, FALSE);

  CRect head = entry->rowRect;
  head.right = head.left + 40;
  const CPoint point(x, y + m_scrollOffset);
  if (head.PtInRect(point)) {
    if (item == m_hoveredItem && entry->id == m_hoveredId) return;
    HoverCard* card = CardFor(entry->kind);
    if (!card) return;
    const bool visible = card->Visible();
    if (visible && card->Id() == entry->id) return;
    if (!visible && entry->id == m_hoveredId) return;
    if (visible) card->Hide();
    card->SetId(entry->id);
    card->Refresh();
    KillTimer(kEnterTimer);
    SetTimer(kShowCardTimer, kPanelTimerPeriod);
    card->SetPending(true);
    m_hoveredId = entry->id;
    m_hoveredKind = entry->kind;
    if (item >= 0) m_hoveredItem = item;
    return;
  }

  HideCards(false);
  if (entry->kind != kPersonItem && entry->kind != kStrangerItem) return;
  if (entry->longNickRect.PtInRect(point)) {
    const QString nick = GetServices().LongNickname(entry->id);
    if (!nick.isEmpty()) ShowListTip(*this, entry->longNickRect, nick, 150);
  } else if (entry->miniBlogIconRect.PtInRect(point)) {
    ShowListTip(*this, entry->miniBlogIconRect, GetServices().Text(u"Tip_NewBlog"_s), 80);
    entry->miniBlogHover = 1;
    InvalidateItem(item, folder, FALSE);
  } else if (entry->miniBlogTextRect.PtInRect(point)) {
    ShowListTip(*this, entry->miniBlogTextRect, MiniBlogTip(GetServices(), entry->id), 150);
  }
}

void CRecentPanel::OnItemLeave(int folder, int item, int, int) {
  if (item == -1 || item != m_hoveredItem) HideCards(false);
  if (tagListItem* entry = EntryAt(folder, item)) entry->miniBlogHover = 0;
}

void CRecentPanel::OnPointerEnter() {
  m_hoveredId = kNoId;
  SetTimer(kEnterTimer, kPanelTimerPeriod);
}

void CRecentPanel::ShowCard() {
  KillTimer(kShowCardTimer);
  const int index = FindEntry(m_hoveredKind, m_hoveredId);
  if (index < 0) return;
  HoverCard* card = m_hoveredKind == kGroupItem    ? m_groupCard.get()
                    : m_hoveredKind == kPersonItem ? m_personCard.get()
                                                   : nullptr;
  if (!card) return;
  CRect place = m_folders.front().items[index].rowRect;
  ClientToScreen(&place);
  card->ShowBeside(place.top - m_scrollOffset, place);
}

// --- Clicks ----------------------------------------------------------------------------------------

void CRecentPanel::OnItemDblClick(int folder, int item) {
  const tagListItem* entry = EntryAt(folder, item);
  if (!entry) return;
  const DWORD id = entry->id;
  switch (entry->kind) {
    case kPersonItem:
      if (GetServices().IsBuddy(id)) {
        (void)GetServices().OpenSession(id, kChatSessionBuddy, nullptr);
      } else {
        ComPtr<IBaseData> context;
        if (BaseData::CreateData(context.Put())) {
          (void)context->SetDword(u"dwToUin", id);
          (void)GetServices().OpenSession(id, kChatSessionTemp, context.get());
        }
      }
      break;
    case kGroupItem:
      (void)GetServices().OpenSession(id, kChatSessionGroup, nullptr);
      break;
    case kDiscussItem:
      (void)GetServices().OpenSession(id, kChatSessionDiscussion, nullptr);
      break;
    default:
      break;
  }
  HideCards(true);
}

void CRecentPanel::OnItemClick(int x, int y, int folder, int item) {
  HideCards(true);
  const tagListItem* entry = EntryAt(folder, item);
  if (!entry || !entry->miniBlogIconRect.PtInRect(CPoint(x, y + m_scrollOffset))) return;
  if (GetToolTip()) GetToolTip()->Activate(FALSE);
  if (const auto unread = GetServices().UnreadMiniBlog(entry->id)) {
    GetServices().MarkMiniBlogRead(*unread);
    GetServices().GotoMiniBlog(entry->id);
  }
}

// --- Timers and messages --------------------------------------------------------------------------

void CRecentPanel::OnPanelTimer(UINT_PTR id) {
  if (id == kEnterTimer) {
    CPoint cursor;
    GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    if (!window.PtInRect(cursor)) HideCards(false);
    KillTimer(kEnterTimer);
  } else if (id == kShowCardTimer) {
    ShowCard();
  } else if (id == kFlashTimer) {
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(cursor))
      for (auto* card : {m_groupCard.get(), m_personCard.get()})
        if (card) card->SetPending(false);
    if (CDC* dc = SelfPaintDC()) DrawFlashingItems(*this, dc);
    if (Widget()) Widget()->update();
  }
}

LRESULT CRecentPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      if (CContactListCtrl::WindowProc(message, wParam, lParam) == -1) return -1;
      SetTimer(kFlashTimer, kPanelTimerPeriod);
      return 0;
    }
    case WM_TIMER:
      if (wParam >= kEnterTimer && wParam <= kShowCardTimer) {
        OnPanelTimer(UINT_PTR(wParam));
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      HideCards(true);
      break;
    default:
      break;
  }
  return CContactListCtrl::WindowProc(message, wParam, lParam);
}

// The recent panel's menus: buddy, stranger, group, discussion and the empty area.
namespace {

enum : UINT {
  kAddPerson = 103,
  kSubMenu = 106,
  kDeleteRecent = 120,
  kClearRecent = 121,
  kGroupChat = 122,
  kGroupInfo = 123,
  kGroupMembers = 124,
  kGroupRecord = 126,
  kGroupQuit = 127,
  kGroupAccept = 128,
  kGroupNoTip = 129,
  kGroupRefuse = 130,
  kGroupDisband = 132,
  kDiscussAccept = 142,
  kDiscussNoTip = 143,
  kDiscussSetting = 145,
  kDiscussQuit = 146,
};

}  // namespace

void CRecentPanel::OnItemRClick(int x, int y, int folder, int item) {
  HideCards(false);
  const tagListItem* entry = EntryAt(folder, item);
  if (!entry) return;
  CPoint screen(x, y);
  ClientToScreen(&screen);
  const DWORD id = entry->id;
  switch (entry->kind) {
    case kPersonItem:
      if (GetServices().IsBuddy(id))
        ShowBuddyMenu(id, screen);
      else
        ShowStrangerMenu(id, screen);
      break;
    case kStrangerItem:
      ShowStrangerMenu(id, screen);
      break;
    case kGroupItem:
      ShowGroupMenu(id, screen);
      break;
    case kDiscussItem:
      ShowDiscussMenu(id, screen);
      break;
    default:
      break;
  }
}

void CRecentPanel::OnBlankRClick(int x, int y) {
  HideCards(false);
  PanelMenu menu(GetServices());
  menu.Add(kClearRecent, u"ContactDelAllRecent"_s);
  CPoint screen(x, y);
  ClientToScreen(&screen);
  if (menu.Run(this, screen) == kClearRecent) ClearAll();
}

void CRecentPanel::ShowBuddyMenu(DWORD uin, POINT screen) {
  const bool offline = OwnOffline();
  // The move-to entries come from Kernel's folders, not from the buddy panel's rows.
  const DWORD current = GetServices().ContactFolder(uin, 0).value_or(0);
  std::vector<DWORD> targets;
  auto moveTo = std::make_unique<PanelMenu>(GetServices());
  for (DWORD folder : GetServices().FolderIds().value_or(std::vector<DWORD>{})) {
    if (folder == current) continue;
    const auto name = GetServices().FolderName(folder);
    if (!name) continue;
    moveTo->AddTextItem(kContactMoveBase + UINT(targets.size()), *name);
    targets.push_back(folder);
  }
  PanelMenu menu(GetServices());
  AddBuddyEntries(menu, GetServices(), uin, offline, std::move(moveTo));
  AddRecentEntries(menu, offline);
  AddRecordEntries(menu);
  const UINT command = menu.Run(this, screen);
  if (command >= kContactMoveBase && command - kContactMoveBase < targets.size()) {
    if (m_page) (void)m_page->MoveContact(uin, targets[command - kContactMoveBase]);
    return;
  }
  RunBuddyCommand(command, uin);
}

void CRecentPanel::AddRecentEntries(PanelMenu& menu, bool disabled) {
  menu.Add(kDeleteRecent, u"ContactDelRecent"_s, disabled);
  menu.Add(kClearRecent, u"ContactDelAllRecent"_s, disabled);
}

bool CRecentPanel::RunRecentCommand(UINT id, DWORD key, BYTE kind) {
  if (id == kDeleteRecent) (void)GetServices().DeleteRecent(key, kind);
  if (id == kClearRecent) ClearAll();
  return id == kDeleteRecent || id == kClearRecent;
}

void CRecentPanel::RunBuddyCommand(UINT id, DWORD uin) {
  if (RunBuddyPageCommand(GetServices(), id, uin) || RunRecentCommand(id, uin, kRecentPerson)) return;
  switch (id) {
    case kContactSendMessage:
      (void)GetServices().OpenSession(uin, kChatSessionBuddy, nullptr);
      break;
    case kContactDelete:
      if (ConfirmDeleteFriend(GetServices(), this, uin) && m_page) (void)m_page->DeleteBuddy(uin);
      break;
    case kContactRemark:
      GetServices().ShowRemark(uin);
      break;
    case kContactPutOut:
      TogglePutOut(GetServices(), uin);
      if (Widget()) Invalidate();
      break;
    default:
      break;
  }
}

void CRecentPanel::ShowStrangerMenu(DWORD uin, POINT screen) {
  const bool offline = OwnOffline();
  PanelMenu menu(GetServices());
  menu.Add(kContactSendMessage, u"ContactSendMessage"_s, offline);
  menu.Add(kAddPerson, u"Member_Menu_Add"_s, offline);
  menu.Add(kContactUserPage, u"ContactGotoFriendWeb"_s);
  menu.Add(kContactPutOut, u"ContactPutOut"_s, offline, GetServices().FindInTempBlackList(uin).has_value());
  AddRecordEntries(menu);
  RunStrangerCommand(menu.Run(this, screen), uin);
}

void CRecentPanel::RunStrangerCommand(UINT id, DWORD uin) {
  switch (id) {
    case kAddPerson:
      FindAndAdd(uin);
      break;
    case kContactSendMessage: {
      ComPtr<IBaseData> context;
      if (!BaseData::CreateData(context.Put())) break;
      (void)context->SetDword(u"dwToUin", uin);
      (void)GetServices().OpenSession(uin, kChatSessionTemp, context.get());
      break;
    }
    case kContactPutOut:
      ToggleTempBlackList(uin);
      if (Widget()) Invalidate();
      break;
    case kContactMsgRecord:
      GetServices().ShowMsgRecord(u"临时会话"_s, uin);
      break;
    case kContactViewInfo:
      GetServices().ShowContactInfo(uin, 0);
      break;
    case kContactUserPage:
      GetServices().GotoUserPage(uin);
      break;
    default:
      break;
  }
}

void CRecentPanel::ToggleTempBlackList(DWORD uin) {
  if (!GetServices().HasChatSettings()) return;
  const std::optional<LONG> found = GetServices().FindInTempBlackList(uin);
  std::vector<DWORD> list = GetServices().TempBlackList();
  if (found) {
    if (*found >= 0 && *found < LONG(list.size())) list.erase(list.begin() + *found);
  } else {
    list.push_back(uin);
  }
  GetServices().SetTempBlackList(list);
}

void CRecentPanel::FindAndAdd(DWORD uin) { (void)GetServices().FindContact(QString::number(uin), m_findSink.get()); }

HRESULT CRecentPanel::OnFindReply(LONG code, DWORD, IBaseData* reply) {
  if (code != -2 || !reply) return 0;
  WORD status = 0;
  QString name;
  DWORD uin = 0, area = 0, head = 0;
  BYTE sex = 0;
  INT64 birth = 0;
  (void)reply->GetWord(u"wStatus", &status);
  (void)BaseData::GetStr(reply, u"strUserName", name);
  (void)reply->GetDword(u"dwUin", &uin);
  (void)reply->GetByte(u"cSex", &sex);
  (void)reply->GetInt64(u"qwBirth", &birth);
  (void)reply->GetDword(u"dwAreaCode", &area);
  (void)reply->GetDword(u"dwHeadIndex", &head);
  ComPtr<IBaseData> person;
  if (!BaseData::CreateData(person.Put())) return 0;
  (void)person->SetDword(u"dwUin", uin);
  (void)person->SetStr(u"strUserName", BaseData::Wide(name));
  (void)person->SetWord(u"wStatus", status);
  (void)person->SetByte(u"cSex", sex);
  (void)person->SetDword(u"dwAreaCode", area);
  (void)person->SetDword(u"dwHeadIndex", head);
  (void)person->SetInt64(u"qwBirth", birth);
  GetServices().AddContact(person.get());
  return 0;
}

void CRecentPanel::ShowGroupMenu(DWORD group, POINT screen) {
  const auto facts = GetServices().Group(group);
  if (!facts) return;
  const bool offline = OwnOffline();
  PanelMenu menu(GetServices());
  menu.Add(kGroupChat, u"Group_Menu_SendMessage"_s, offline);
  menu.Add(kGroupInfo, u"Group_Menu_VIEWINFO"_s);
  if (facts->admin || facts->owner) menu.Add(kGroupMembers, u"Group_Menu_ManageMember"_s);
  auto setting = std::make_unique<PanelMenu>(GetServices());
  setting->Add(kGroupAccept, u"Group_Menu_MsgAccept"_s, false, facts->receiveType == 0);
  setting->Add(kGroupNoTip, u"Group_Menu_MsgNotTip"_s, false, facts->receiveType == 4);
  setting->Add(kGroupRefuse, u"Group_Menu_MsgNot"_s, false, facts->receiveType == 3);
  menu.AddPopup(std::move(setting), kSubMenu, u"Group_Menu_MessageSetting"_s, offline);
  menu.Add(kGroupRecord, u"Group_Menu_ViewRecord"_s);
  AddRecentEntries(menu, false);
  if (facts->owner)
    menu.Add(kGroupDisband, u"Group_Menu_DisBand"_s, offline);
  else
    menu.Add(kGroupQuit, u"Group_Menu_Exit"_s, offline);
  RunGroupCommand(menu.Run(this, screen), group);
}

void CRecentPanel::RunGroupCommand(UINT id, DWORD group) {
  if (RunRecentCommand(id, group, kRecentGroup)) return;
  switch (id) {
    case kGroupChat:
      (void)GetServices().OpenSession(group, kChatSessionGroup, nullptr);
      break;
    case kGroupInfo:
      GetServices().ShowGroupOption(0, group);
      break;
    case kGroupMembers:
      GetServices().ShowGroupOption(1, group);
      break;
    case kGroupRecord:
      GetServices().ShowMsgRecord(u"群列表"_s, group);
      break;
    case kGroupQuit:
      if (SUCCEEDED(GetServices().MessageBox(u"提示"_s, u"您真的要退出该群吗?"_s, homedeck::dialogs::kKindYesNo)))
        (void)GetServices().QuitGroup(group);
      break;
    case kGroupAccept:
    case kGroupNoTip:
    case kGroupRefuse: {
      const BYTE type = id == kGroupAccept ? 0 : id == kGroupNoTip ? 4 : 3;
      (void)GetServices().SetGroupRecvMode(group, type);
      RefreshGroup(group);
      break;
    }
    case kGroupDisband:
      GetServices().GotoGroupDisband(group);
      break;
    default:
      break;
  }
}

void CRecentPanel::ShowDiscussMenu(DWORD discussion, POINT screen) {
  const bool offline = OwnOffline();
  const DWORD type = GetServices().DiscussRecvMsgType(discussion);
  PanelMenu menu(GetServices());
  menu.Add(kContactSendMessage, u"Discuss_Menu_SendMessage"_s, offline);
  auto setting = std::make_unique<PanelMenu>(GetServices());
  setting->Add(kDiscussAccept, u"Group_Menu_MsgAccept"_s, false, type == 0);
  setting->Add(kDiscussNoTip, u"Group_Menu_MsgNotTip"_s, false, type == 3);
  menu.AddPopup(std::move(setting), kDiscussSetting, u"Discuss_Menu_MessageSetting"_s);
  AddRecentEntries(menu, false);
  menu.Add(kDiscussQuit, u"Discuss_Menu_Exit"_s, offline);
  RunDiscussCommand(menu.Run(this, screen), discussion);
}

void CRecentPanel::RunDiscussCommand(UINT id, DWORD discussion) {
  if (RunRecentCommand(id, discussion, kRecentDiscuss)) return;
  switch (id) {
    case kContactSendMessage:
      (void)GetServices().OpenSession(discussion, kChatSessionDiscussion, nullptr);
      break;
    case kDiscussAccept:
    case kDiscussNoTip:
      (void)GetServices().SetDiscussRecvMode(discussion, id == kDiscussAccept ? 0 : 3);
      RefreshDiscuss(discussion);
      break;
    case kDiscussQuit:
      if (SUCCEEDED(GetServices().MessageBox(u"提示"_s, u"您真的要退出讨论组吗?"_s, homedeck::dialogs::kKindYesNo)))
        (void)GetServices().QuitDiscuss(discussion);
      break;
    default:
      break;
  }
}
