// The buddy panel's filling, status, flashing, hover card, tool tips and window messages, and its menus.
#include "buddy/buddy_panel.h"

#include <algorithm>

#include <QWidget>

#include "buddy/group_edit.h"
#include "buddy/panel_helpers.h"
#include "buddy/panel_menu.h"
#include "buddy/panel_services.h"
#include "dialogs/group_name_dlg.h"
#include "dialogs/message_dlg.h"
#include "dialogs/remark_dlg.h"
#include "port/ui/after_base.h"
#include "port/ui/gdi.h"
#include "port/ui/tooltip.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace homedeck::panels;

namespace {

// Colours of the add-contacts link: normal, hover, background.
constexpr COLORREF kLinkNormal = RGB(31, 82, 233);
constexpr COLORREF kLinkHover = RGB(220, 142, 0);
constexpr COLORREF kLinkBack = RGB(247, 249, 250);
// The posted message that frees a finished folder-name editor outside its own handlers.
constexpr UINT kReleaseEditor = WM_USER + 0x2F0;

}  // namespace

CBuddyPanel::CBuddyPanel(std::shared_ptr<PanelServices> services) : m_services(std::move(services)) {
  m_listMode = kContactMode;
}

CBuddyPanel::~CBuddyPanel() {
  m_folderEdit.reset();
  m_retiredEdit.reset();
  if (m_hWnd) DestroyWindow();
}

bool CBuddyPanel::OwnOffline() const { return m_services->ContactStatus(m_services->SelfUin()) == 0; }

// --- Filling ------------------------------------------------------------------------------

HRESULT CBuddyPanel::LoadFolders(CWnd* recentPanel) {
  SetTimer(kFlashTimer, kPanelTimerPeriod);
  if (!m_services->HasFolderService()) return E_FAIL;
  const ItemBatch batch(*this);
  AddFolder(u"最近联系人"_s, kRecentFolderId, 1, 1, recentPanel);
  if (const auto ids = m_services->FolderIds()) {
    for (DWORD id : *ids) {
      const auto name = m_services->FolderName(id);
      if (!name || HasFolder(int(id))) continue;
      AddFolder(*name, int(id), 1, 1);
      (void)LoadFolderContacts(id);
    }
  }
  const DWORD self = m_services->SelfUin();
  AddItem(1, m_services->ContactName(self), 2, self, kPersonItem, 0, 0, 0);
  UpdateFolderFlags();
  return S_OK;
}

HRESULT CBuddyPanel::LoadFolderContacts(DWORD folder) {
  const auto uins = m_services->FolderContacts(folder);
  if (!uins) return E_FAIL;
  for (DWORD uin : *uins) {
    ContactRecord record;
    const HRESULT found = m_services->ContactInfo(uin, record);
    if (found == E_FAIL) return E_FAIL;
    if (FAILED(found)) continue;
    AddItem(int(folder), record.name, record.headIndex, uin, kPersonItem, 0, 0, 0);
  }
  return S_OK;
}

void CBuddyPanel::UpdateFolderFlags() {
  if (m_headerClicks > 0) return;
  bool hasContacts = false;
  for (const tagListFolder& row : m_folders) {
    if (row.window1 || row.window2 || row.items.empty()) continue;
    if (row.folderId != 1 || row.items.size() > 1) hasContacts = true;
  }
  if (m_folders.empty()) return;
  m_folders[0].collapsed = hasContacts ? 1 : 0;
  if (m_folders.size() >= 2) m_folders[1].collapsed = 1;
  if (Widget()) Invalidate();
}

// --- Status, flashing and selection ---------------------------------------------------------

void CBuddyPanel::GetItemStatus(DWORD uin, WORD& status) const {
  for (const tagListFolder& row : m_folders)
    for (const tagListItem& item : row.items)
      if (item.id == uin) {
        status = WORD(item.status);
        break;
      }
}

void CBuddyPanel::SetItemStatus(DWORD uin, WORD status) {
  for (int r = 0; r < int(m_folders.size()); ++r) {
    auto& items = m_folders[r].items;
    const auto found = std::find_if(items.begin(), items.end(), [uin](const tagListItem& i) { return i.id == uin; });
    if (found == items.end()) continue;
    found->status = status;
    SortFolder(r);
  }
  if (Widget()) Invalidate();
}

void CBuddyPanel::StartFlash(DWORD uin) {
  int firstRow = -1;
  for (int r = 0; r < int(m_folders.size()); ++r)
    for (int i = 0; i < int(m_folders[r].items.size()); ++i)
      if (m_folders[r].items[i].id == uin) {
        StartItemFlash(i, r);
        if (firstRow < 0) firstRow = r;
      }
  if (firstRow < 0) return;
  const auto entry =
      std::find_if(m_flashes.begin(), m_flashes.end(), [uin](const FlashEntry& e) { return e.uin == uin; });
  if (entry != m_flashes.end())
    entry->flag = 1;
  else
    m_flashes.push_back({uin, 1, firstRow});
}

void CBuddyPanel::StopFlash(DWORD uin) {
  // StopItemFlash recomputes the row's mark, so a row keeps blinking while another item flashes.
  for (int r = 0; r < int(m_folders.size()); ++r)
    for (int i = 0; i < int(m_folders[r].items.size()); ++i)
      if (m_folders[r].items[i].id == uin) StopItemFlash(r, i);
  std::erase_if(m_flashes, [uin](const FlashEntry& e) { return e.uin == uin && e.flag; });
}

void CBuddyPanel::RestoreFlash(DWORD uin) {
  // Adding or moving any contact shifts rows and items, so every entry's row is looked up
  // again rather than trusted from when its flash started.
  for (FlashEntry& e : m_flashes) {
    int folder = -1, item = -1;
    e.row = FindItem(e.uin, folder, item) ? folder : -1;
    if (e.uin == uin && e.row >= 0) StartItemFlash(item, folder);
  }
  for (tagListFolder& row : m_folders) row.flashMark = 0;
  for (const FlashEntry& e : m_flashes)
    if (IsValidFolder(e.row)) m_folders[e.row].flashMark = 1;
}

void CBuddyPanel::RemoveFromOtherFolder(int folderId, DWORD uin) {
  int folder = -1, item = -1;
  if (FindItem(uin, folder, item) && m_folders[folder].folderId != folderId) RemoveAt(folder, item);
}

void CBuddyPanel::SelectContact(DWORD uin) {
  int folder = -1, item = -1;
  if (!FindItem(uin, folder, item)) return;
  m_selection = {{folder, item}};
  m_folders[folder].collapsed = 0;
  m_scrollIntoView = {folder, item};
  if (Widget()) Invalidate();
}

void CBuddyPanel::OpenChat(DWORD uin) { (void)m_services->OpenSession(uin, kChatSessionBuddy, nullptr); }

void CBuddyPanel::MiniBlogUpdate(IBaseArray* uins) {
  ClearMiniBlogMarks(uins);
  if (Widget()) Invalidate();
}

// --- Hooks ------------------------------------------------------------------------------------

void CBuddyPanel::OnItemDblClick(int folder, int item) {
  if (!IsValidItem(folder, item)) return;
  const DWORD uin = m_folders[folder].items[item].id;
  if (uin == m_services->SelfUin()) {
    m_services->GotoSelfPage();
    return;
  }
  OpenChat(uin);
  if (m_card && m_card->Visible()) {
    m_card->SetPending(false);
    SetTimer(kHideCardTimer, kPanelTimerPeriod);
  }
  KillTimer(kShowCardTimer);
}

void CBuddyPanel::OnItemClick(int x, int y, int folder, int item) {
  if (!IsValidItem(folder, item)) return;
  const tagListItem& entry = m_folders[folder].items[item];
  if (!entry.miniBlogIconRect.PtInRect(CPoint(x, y + m_scrollOffset))) return;
  if (GetToolTip()) GetToolTip()->Activate(FALSE);
  if (const auto unread = m_services->UnreadMiniBlog(entry.id)) {
    m_services->MarkMiniBlogRead(*unread);
    m_services->GotoMiniBlog(entry.id);
  }
}

void CBuddyPanel::OnItemRClick(int x, int y, int folder, int item) {
  HideCardLater(false);
  KillTimer(kShowCardTimer);
  if (!IsValidItem(folder, item)) return;
  CPoint screen(x, y);
  ClientToScreen(&screen);
  ShowContactMenu(m_folders[folder].items[item].id, this, screen.x, screen.y);
}

void CBuddyPanel::OnFolderRClick(int x, int y, int folder, int) {
  CPoint screen(x, y);
  ClientToScreen(&screen);
  ShowFolderMenu(folder, screen.x, screen.y);
}

void CBuddyPanel::OnPointerEnter() { SetTimer(kEnterTimer, kPanelTimerPeriod); }

void CBuddyPanel::OnPointerLeave() { KillTimer(kEnterTimer); }

void CBuddyPanel::OnItemDropped(int sourceFolder, int sourceItem, int targetFolder) {
  if (!IsValidItem(sourceFolder, sourceItem) || !IsValidFolder(targetFolder)) return;
  if (HasWindow1(targetFolder) || HasWindow2(targetFolder) || HasWindow3(targetFolder)) return;
  if (m_page)
    (void)m_page->MoveContact(m_folders[sourceFolder].items[sourceItem].id, DWORD(m_folders[targetFolder].folderId));
}

void CBuddyPanel::SetHeadMode(int mode) {
  CContactListCtrl::SetHeadMode(mode);
  if (m_services->HasSettings()) m_services->SetHeadMode(DWORD(mode));
}

// --- Hover card and tool tips -----------------------------------------------------------------

bool CBuddyPanel::EnsureCard() {
  if (!m_card && m_cardFactory) m_card = m_cardFactory(CardKind::Person);
  return m_card != nullptr;
}

void CBuddyPanel::HideCardLater(bool keepHover) {
  if (m_card && m_card->Visible()) {
    m_card->SetPending(false);
    SetTimer(kHideCardTimer, kPanelTimerPeriod);
  }
  if (!keepHover) {
    m_hoveredUin = kNoId;
    m_hoveredItem = -1;
  }
  KillTimer(kShowCardTimer);
}

void CBuddyPanel::OnItemHover(int folder, int item, int x, int y) {
  if (!IsValidItem(folder, item)) return;
  tagListItem& entry = m_folders[folder].items[item];
  entry.miniBlogHover = 0;
  CRect icon = entry.miniBlogIconRect;
  icon.OffsetRect(0, -m_scrollOffset);
  InvalidateRect(&icon, FALSE);

  CRect head = entry.rowRect;
  head.right = head.left + 40;
  const CPoint point(x, y + m_scrollOffset);
  if (head.PtInRect(point)) {
    if (item == m_hoveredItem && entry.id == m_hoveredUin) return;
    if (!EnsureCard()) return;
    const bool visible = m_card->Visible();
    if (visible && m_card->Id() == entry.id) return;
    if (!visible && entry.id == m_hoveredUin) return;
    if (visible) m_card->Hide();
    m_card->SetId(entry.id);
    m_card->Refresh();
    KillTimer(kEnterTimer);
    SetTimer(kShowCardTimer, kPanelTimerPeriod);
    m_card->SetPending(true);
    m_hoveredUin = entry.id;
    if (item >= 0) m_hoveredItem = item;
    return;
  }

  HideCardLater(false);
  if (entry.longNickRect.PtInRect(point)) {
    const QString nick = m_services->LongNickname(entry.id);
    if (!nick.isEmpty()) ShowListTip(*this, entry.longNickRect, nick, 150);
  } else if (entry.miniBlogIconRect.PtInRect(point)) {
    ShowListTip(*this, entry.miniBlogIconRect, m_services->Text(u"Tip_NewBlog"_s), 80);
    entry.miniBlogHover = 1;
    InvalidateItem(item, folder, FALSE);
  } else if (entry.miniBlogTextRect.PtInRect(point)) {
    ShowListTip(*this, entry.miniBlogTextRect, MiniBlogTip(*m_services, entry.id), 150);
  }
}

void CBuddyPanel::OnItemLeave(int folder, int item, int, int) {
  if (item == -1 || item != m_hoveredItem) HideCardLater(false);
  if (IsValidItem(folder, item)) m_folders[folder].items[item].miniBlogHover = 0;
}

void CBuddyPanel::ShowCard() {
  if (!m_card) return;
  int folder = -1, item = -1;
  if (!FindItem(m_card->Id(), folder, item)) return;
  KillTimer(kShowCardTimer);
  CRect place = m_folders[folder].items[item].rowRect;
  ClientToScreen(&place);
  m_card->ShowBeside(place.top - m_scrollOffset, place);
}

// --- Timers and messages ----------------------------------------------------------------------

void CBuddyPanel::RepaintFlashes() {
  CPoint cursor;
  GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(cursor) && m_card) m_card->SetPending(false);
  CDC* dc = SelfPaintDC();
  if (!dc) return;
  DrawFlashingItems(*this, dc);
  const int bottom = m_scrollOffset + ClientHeight();
  for (int r = 0; r < int(m_folders.size()); ++r) {
    tagListFolder& row = m_folders[r];
    if (row.flashMark && row.collapsed == 1 && !row.window2 && row.headerRect.top < bottom &&
        m_scrollOffset < row.headerRect.bottom)
      DrawFolderHeader(row, dc, r, TRUE);
  }
  if (Widget()) Widget()->update();
}

void CBuddyPanel::OnPanelTimer(UINT_PTR id) {
  switch (id) {
    case kEnterTimer: {
      CPoint cursor;
      GetCursorPos(&cursor);
      CRect window;
      GetWindowRect(&window);
      if (!window.PtInRect(cursor)) HideCardLater(false);
      KillTimer(kEnterTimer);
      break;
    }
    case kFlashTimer:
      RepaintFlashes();
      break;
    case kShowCardTimer:
      ShowCard();
      break;
    case kHideCardTimer:
      KillTimer(kHideCardTimer);
      if (m_card && !m_card->Hovered()) m_card->Hide();
      break;
    default:
      break;
  }
}

int CBuddyPanel::OnCreate(WPARAM wParam, LPARAM lParam) {
  if (CContactListCtrl::WindowProc(WM_CREATE, wParam, lParam) == -1) return -1;
  m_headMode = int(m_services->HeadMode().value_or(2));
  const bool big = m_headMode == 2;
  m_headSize = big ? 40 : 20;
  m_rowHeight = big ? 48 : 24;
  return 0;
}

void CBuddyPanel::PlaceLink() {
  const auto buddies = m_services->Buddies();
  const bool offer = buddies && buddies->empty() && m_folders.size() == 2 && m_folders[1].collapsed == 1;
  if (!offer) {
    if (m_linkWindow.GetSafeHwnd()) m_linkWindow.ShowWindow(SW_HIDE);
    return;
  }
  if (!m_linkWindow.GetSafeHwnd()) {
    m_linkWindow.CreateEx(0, u"Static"_s, {}, WS_CHILD | WS_VISIBLE, CRect(), this, kLinkId);
    m_link.SetCorlor(kLinkNormal, kLinkHover, kLinkBack);
    m_link.Attach(m_linkWindow.GetSafeHwnd(), 0);
    m_link.SetLink(m_services->Text(u"ContactFolderAddNew"_s), {}, 0);
    m_link.SetNotify(1, kLinkClicked, 0);
  }
  m_linkWindow.ShowWindow(SW_SHOW);
}

void CBuddyPanel::EndFolderEdit(const QString* text, DWORD folder) {
  if (text && m_page) (void)m_page->RenameFolder(folder, *text);
  if (m_folderEdit) {
    // The editor is inside its own handler now: hide it here, free it once that returns.
    m_folderEdit->ShowWindow(SW_HIDE);
    m_retiredEdit = std::move(m_folderEdit);
    PostMessage(kReleaseEditor);
  }
}

LRESULT CBuddyPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(wParam, lParam);
    case WM_TIMER:
      if (wParam >= kEnterTimer && wParam <= kHideCardTimer) {
        OnPanelTimer(UINT_PTR(wParam));
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      if (m_card && m_card->Visible()) {
        m_card->SetPending(false);
        SetTimer(kHideCardTimer, kPanelTimerPeriod);
      }
      KillTimer(kShowCardTimer);
      break;
    case WM_MOUSEWHEEL: {
      const SHORT delta = SHORT(HIWORD(DWORD(wParam)));
      CContactListCtrl::WindowProc(WM_VSCROLL, delta <= 0 ? SB_LINEDOWN : SB_LINEUP, 0);
      return TRUE;
    }
    case WM_PAINT: {
      PlaceLink();
      return port::ui::AfterBase(CContactListCtrl::WindowProc(message, wParam, lParam), [&] {
        if (m_linkWindow.Widget() && !m_linkWindow.Widget()->isHidden() && m_folders.size() == 2) {
          const CRect& header = m_folders[1].headerRect;
          const int top = header.bottom - m_scrollOffset;
          m_linkWindow.MoveWindow(header.left + 3, top, header.right - header.left - 3, 20, FALSE);
        }
      });
    }
    case kReleaseEditor:
      m_retiredEdit.reset();
      return 0;
    case kLinkClicked:
      m_services->ShowFindDlg(1);
      return 0;
    case kEditCommitted:
      EndFolderEdit(reinterpret_cast<const QString*>(wParam), DWORD(lParam));
      return 0;
    case kEditNewText:
    case kEditUnchanged:
      EndFolderEdit(nullptr, 0);
      return 0;
    default:
      break;
  }
  return CContactListCtrl::WindowProc(message, wParam, lParam);
}

// The buddy panel's context menus and their commands, the folder-name editor's start and the
// discussion made from a folder.
namespace {

enum : UINT {
  kAddFolder = 100,
  kDeleteFolder = 101,
  kRenameFolder = 102,
  kFindContact = 103,
  kHeadMode = 113,
  kHeadBig = 114,
  kHeadSmall = 115,
  kFolderDiscuss = 116,
  kOwnInfo = 117,
  kOwnZone = 118,
};

std::unique_ptr<PanelMenu> HeadModeMenu(PanelServices& services, int headMode) {
  auto sub = std::make_unique<PanelMenu>(services);
  sub->Add(kHeadBig, u"ContactHeadModeBig"_s, false, headMode != 1);
  sub->Add(kHeadSmall, u"ContactHeadModeSmall"_s, false, headMode == 1);
  return sub;
}

}  // namespace

void CBuddyPanel::OnBlankRClick(int x, int y) {
  HideCardLater(false);
  KillTimer(kShowCardTimer);
  PanelMenu menu(GetServices());
  menu.Add(kAddFolder, u"ContactFolderAdd"_s, OwnOffline());
  menu.AddPopup(HeadModeMenu(GetServices(), m_headMode), kHeadMode, u"ContactHeadMode"_s);
  CPoint screen(x, y);
  ClientToScreen(&screen);
  (void)RunBlankCommand(menu.Run(this, screen));
}

bool CBuddyPanel::RunBlankCommand(UINT id) {
  switch (id) {
    case kAddFolder:
      AddFolderByDialog();
      return true;
    case kHeadBig:
      SetHeadMode(2);
      return true;
    case kHeadSmall:
      SetHeadMode(1);
      return true;
    default:
      return false;
  }
}

void CBuddyPanel::ShowContactMenu(DWORD uin, CWnd* owner, int x, int y) {
  int row = -1, index = -1;
  if (!FindItem(uin, row, index)) return;
  PanelMenu menu(GetServices());
  if (uin == GetServices().SelfUin()) {
    menu.Add(kOwnInfo, u"ContactViewOwnerInfo"_s);
    menu.Add(kOwnZone, u"ContactGotoZone"_s);
  } else {
    const bool offline = OwnOffline();
    auto moveTo = std::make_unique<PanelMenu>(GetServices());
    for (int r = 0; r < int(m_folders.size()); ++r) {
      const tagListFolder& folder = m_folders[r];
      if (r == row || folder.window1 || folder.window2 || folder.name == u"最近联系人"_s) continue;
      moveTo->AddTextItem(kContactMoveBase + UINT(r), folder.name);
    }
    AddBuddyEntries(menu, GetServices(), uin, offline, std::move(moveTo));
    AddRecordEntries(menu);
  }
  // The move-to commands name rows; the menu runs its own loop, where folders may come or go,
  // so each row's folder is taken now and its row found again afterwards.
  std::vector<int> folderIds;
  for (const tagListFolder& folder : m_folders) folderIds.push_back(folder.folderId);
  UINT command = menu.Run(owner ? owner : this, CPoint(x, y));
  if (command >= kContactMoveBase && command - kContactMoveBase < folderIds.size()) {
    const int now = FindFolder(folderIds[command - kContactMoveBase]);
    if (now < 0) return;
    command = kContactMoveBase + UINT(now);
  }
  if (command) RunContactCommand(command, uin);
}

void CBuddyPanel::RunContactCommand(UINT id, DWORD uin) {
  if (RunBuddyPageCommand(GetServices(), id, uin)) return;
  switch (id) {
    case kContactSendMessage:
      if (uin != GetServices().SelfUin()) OpenChat(uin);
      break;
    case kContactDelete:
      ConfirmDeleteFriend(uin);
      break;
    case kContactRemark: {
      CDlgReMark dialog;
      dialog.m_dwUin = uin;
      dialog.m_nModal = 1;
      (void)GetServices().RunModal(dialog);
      break;
    }
    case kContactPutOut:
      homedeck::panels::TogglePutOut(GetServices(), uin);
      if (Widget()) Invalidate();
      break;
    case kOwnInfo:
      GetServices().ShowSelfInfo();
      break;
    case kOwnZone:
      GetServices().GotoSelfPage();
      break;
    default:
      if (id >= kContactMoveBase && IsValidFolder(int(id - kContactMoveBase)) && m_page)
        (void)m_page->MoveContact(uin, DWORD(m_folders[id - kContactMoveBase].folderId));
      break;
  }
}

void CBuddyPanel::ConfirmDeleteFriend(DWORD uin) {
  if (homedeck::panels::ConfirmDeleteFriend(GetServices(), this, uin) && m_page) (void)m_page->DeleteBuddy(uin);
}

void CBuddyPanel::ShowFolderMenu(int folder, int x, int y) {
  if (!IsValidFolder(folder)) return;
  const int id = m_folders[folder].folderId;
  const bool offline = OwnOffline();
  PanelMenu menu(GetServices());
  menu.AddPopup(HeadModeMenu(GetServices(), m_headMode), kHeadMode, u"ContactHeadMode"_s);
  menu.Add(kFolderDiscuss, u"ContactFolderDiscuss"_s, offline);
  menu.Add(kAddFolder, u"ContactFolderAdd"_s, offline);
  menu.Add(kDeleteFolder, u"ContactFolderDel"_s, offline || id == 1 || id == kRecentFolderId);
  menu.Add(kRenameFolder, u"ContactFolderRename"_s, offline);
  menu.Add(kFindContact, u"ContactFolderAddContact"_s, offline);
  const UINT command = menu.Run(this, CPoint(x, y));
  // The menu ran its own loop, where folders may have come or gone: the row is found again.
  if (command) RunFolderCommand(command, FindFolder(id));
}

void CBuddyPanel::RunFolderCommand(UINT id, int folder) {
  if (!IsValidFolder(folder) || RunBlankCommand(id)) return;
  switch (id) {
    case kDeleteFolder:
      if (m_page) (void)m_page->DeleteFolder(DWORD(m_folders[folder].folderId));
      break;
    case kRenameFolder:
      BeginRenameFolder(folder);
      break;
    case kFindContact:
      GetServices().ShowFindDlg(1);
      break;
    case kFolderDiscuss:
      DiscussFromFolder(folder);
      break;
    default:
      break;
  }
}

void CBuddyPanel::DiscussFromFolder(int folder) {
  const auto& items = m_folders[folder].items;
  const int count = int(items.size());
  if (count == 0 || (count == 1 && items.front().id == GetServices().SelfUin())) return;
  if (count > kDiscussLimit) {
    (void)GetServices().MessageBox(u"提示"_s, u"选择的人数超过100人上限!"_s, homedeck::dialogs::kKindOk);
    return;
  }
  ComPtr<IBaseData> request;
  ComPtr<IBaseArray> members;
  if (!BaseData::CreateData(request.Put()) || FAILED(request->CreateArray(u"arCreateDiscMemList", members.Put())) ||
      !members)
    return;
  (void)request->SetStr(u"strDiscussName", u"");
  for (const tagListItem& item : items) {
    ComPtr<IBaseData> member;
    if (FAILED(members->CreateData(member.Put())) || !member) return;
    (void)member->SetDword(u"dwMemUin", item.id);
    (void)member->SetByte(u"@cRelation", 0);
    (void)member->SetDword(u"dwGroupId", 0);
  }
  GetServices().CreateDiscuss(request.get());
}

void CBuddyPanel::AddFolderByDialog() {
  SetFocus();
  CDlgGroupName dialog(u"添加分组"_s, u"请输入分组名"_s, this);
  if (GetServices().RunModal(dialog) == IDOK && m_page) (void)m_page->AddFolder(dialog.GetGroupName());
}

void CBuddyPanel::BeginRenameFolder(int folder) {
  if (!IsValidFolder(folder)) return;
  m_folderEdit.reset();
  CRect place = m_folders[folder].headerRect;
  place.left += 13;
  place.top += 1 - m_scrollOffset;
  place.bottom -= m_scrollOffset + 5;
  m_folderEdit = std::make_unique<CGroupEdit>(GetServices());
  if (!m_folderEdit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, place, this, CGroupEdit::kControlId)) {
    m_folderEdit.reset();
    return;
  }
  m_folderEdit->SetLimitText(CGroupEdit::kTextLimit);
  m_folderEdit->SetFolderId(DWORD(m_folders[folder].folderId));
  m_folderEdit->SetRename(true);
  m_folderEdit->ApplyFont();
  m_folderEdit->SetInitialText(m_folders[folder].name);
  m_folderEdit->SetFocus();
}
