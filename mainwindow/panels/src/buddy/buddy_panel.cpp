// The buddy panel's filling, status, flashing, hover card, tool tips and window messages.
#include "buddy/buddy_panel.h"

#include <algorithm>

#include <QWidget>

#include "buddy/group_edit.h"
#include "buddy/panel_helpers.h"
#include "buddy/panel_services.h"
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

bool CBuddyPanel::ownOffline() const { return m_services->ContactStatus(m_services->SelfUin()) == 0; }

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
  if (widget()) Invalidate();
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
  if (widget()) Invalidate();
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
  if (widget()) Invalidate();
}

void CBuddyPanel::OpenChat(DWORD uin) { (void)m_services->OpenSession(uin, kChatSessionBuddy, nullptr); }

void CBuddyPanel::MiniBlogUpdate(IBaseArray* uins) {
  ClearMiniBlogMarks(uins);
  if (widget()) Invalidate();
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
  if (toolTip()) toolTip()->Activate(FALSE);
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

bool CBuddyPanel::ensureCard() {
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
    if (!ensureCard()) return;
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

void CBuddyPanel::showCard() {
  if (!m_card) return;
  int folder = -1, item = -1;
  if (!FindItem(m_card->Id(), folder, item)) return;
  KillTimer(kShowCardTimer);
  CRect place = m_folders[folder].items[item].rowRect;
  ClientToScreen(&place);
  m_card->ShowBeside(place.top - m_scrollOffset, place);
}

// --- Timers and messages ----------------------------------------------------------------------

void CBuddyPanel::repaintFlashes() {
  CPoint cursor;
  GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(cursor) && m_card) m_card->SetPending(false);
  CDC* dc = SelfPaintDC();
  if (!dc) return;
  DrawFlashingItems(*this, dc);
  const int bottom = m_scrollOffset + clientHeight();
  for (int r = 0; r < int(m_folders.size()); ++r) {
    tagListFolder& row = m_folders[r];
    if (row.flashMark && row.collapsed == 1 && !row.window2 && row.headerRect.top < bottom &&
        m_scrollOffset < row.headerRect.bottom)
      DrawFolderHeader(row, dc, r, TRUE);
  }
  if (widget()) widget()->update();
}

void CBuddyPanel::onPanelTimer(UINT_PTR id) {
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
      repaintFlashes();
      break;
    case kShowCardTimer:
      showCard();
      break;
    case kHideCardTimer:
      KillTimer(kHideCardTimer);
      if (m_card && !m_card->Hovered()) m_card->Hide();
      break;
    default:
      break;
  }
}

int CBuddyPanel::onCreate(WPARAM wParam, LPARAM lParam) {
  if (CContactListCtrl::WindowProc(WM_CREATE, wParam, lParam) == -1) return -1;
  m_headMode = int(m_services->HeadMode().value_or(2));
  const bool big = m_headMode == 2;
  m_headSize = big ? 40 : 20;
  m_rowHeight = big ? 48 : 24;
  return 0;
}

void CBuddyPanel::placeLink() {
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

void CBuddyPanel::endFolderEdit(const QString* text, DWORD folder) {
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
      return onCreate(wParam, lParam);
    case WM_TIMER:
      if (wParam >= kEnterTimer && wParam <= kHideCardTimer) {
        onPanelTimer(UINT_PTR(wParam));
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
      placeLink();
      const LRESULT result = CContactListCtrl::WindowProc(message, wParam, lParam);
      if (m_linkWindow.widget() && !m_linkWindow.widget()->isHidden() && m_folders.size() == 2) {
        const CRect& header = m_folders[1].headerRect;
        const int top = header.bottom - m_scrollOffset;
        m_linkWindow.MoveWindow(header.left + 3, top, header.right - header.left - 3, 20, FALSE);
      }
      return result;
    }
    case kReleaseEditor:
      m_retiredEdit.reset();
      return 0;
    case kLinkClicked:
      m_services->ShowFindDlg(1);
      return 0;
    case kEditCommitted:
      endFolderEdit(reinterpret_cast<const QString*>(wParam), DWORD(lParam));
      return 0;
    case kEditNewText:
    case kEditUnchanged:
      endFolderEdit(nullptr, 0);
      return 0;
    default:
      break;
  }
  return CContactListCtrl::WindowProc(message, wParam, lParam);
}
