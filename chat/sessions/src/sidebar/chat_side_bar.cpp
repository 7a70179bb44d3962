/*
 * Keeps the side bar's pages in a map by page id, makes each one when it is first opened and
 * decides which are visible. OpenPage and ClosePage maintain m_openCount, and the tab strip
 * follows from it: it appears when more than one page is open and goes when fewer than two are
 * left. After either call the bar takes the width its existing pages ask for and places them below
 * the strip. SetSession has to come before the first page is made, because pages get the key and
 * type only when they are made.
 */
#include "sidebar/chat_side_bar.h"

#include <set>

#include "interfaces/chat_session.h"
#include "lookkit/drawing.h"
#include "lookkit/tab_ctrl_x.h"
#include "micqueue/mic_order_list.h"
#include "panel/send_file_dlg.h"
#include "sidebar/chat_profile_page.h"
#include "sidebar/chat_record_page.h"
#include "sidebar/media_panels.h"
#include "sidebar/side_bar_pages.h"
#include "sidebar/side_member_list.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {

constexpr UINT kFilePageId = 628;
constexpr UINT kTabbedPages[] = {kSidePageFiles, kSidePageRecords, kSidePageVideo, kSidePageAudio};
constexpr DWORD kPageStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;

}  // namespace

CChatSideBar::CChatSideBar() = default;

CChatSideBar::~CChatSideBar() {
  DestroyTabs();
  // Each window is destroyed while its page object still exists and can handle the closing
  // messages; the bar's own window, their parent, goes last.
  for (auto& [id, page] : m_pages)
    if (page) page->DestroyWindow();
  m_pages.clear();
  DestroyWindow();
}

BOOL CChatSideBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, QString(), u"SideBar"_s, style, rect, parent, id);
}

void CChatSideBar::SetSession(DWORD key, LONG type) {
  m_key = key;
  m_type = type;
}

void CChatSideBar::PrepareBackground() {
  m_background.LoadFromFile(lookkit::SkinPath(u"chat\\sidebar\\sidebar_background.bmp"_s), std::nullopt);
}

// Builds a page with its window but does not store it; when the window cannot be made, the
// half-made object is deleted on the way out.
std::unique_ptr<CWnd> CChatSideBar::MakePage(UINT pageId) {
  switch (pageId) {
    case kSidePageRecords: {
      auto page = std::make_unique<CChatRecordPage>();
      if (!page->CreateEx(0, QString(), u"TalkpaneMsgRecord"_s, kPageStyle, RECT{}, this, kRecordPageId))
        return nullptr;
      // Create needs both the window and the session. Its result is ignored, so the page stays,
      // though empty, when no record dialog can be had.
      page->SetSession(m_key, m_type);
      (void)page->Create();
      return page;
    }
    case kSidePageProfile: {
      auto page = std::make_unique<CChatProfilePage>();
      if (!page->CreateEx(0, QString(), u"ProfilePage"_s, kPageStyle, RECT{}, this, kProfilePageId)) return nullptr;
      page->SetUin(m_key);
      page->PrepareBackground();
      page->Fill();
      return page;
    }
    case kSidePageMembers: {
      auto page = std::make_unique<CSideMemberList>();
      if (!page->CreatePage(this, m_key, m_type)) return nullptr;
      return page;
    }
    case kSidePageLectureMembers: {
      // The group's microphone queue.
      auto page = std::make_unique<CMicOrderList>();
      if (!page->CreateList(this, RECT{})) return nullptr;
      page->SetGroup(m_key);
      return page;
    }
    case kSidePageFiles: {
      auto page = std::make_unique<talkpane::CSendFileDlg>();
      if (!page->CreatePanel(this, kFilePageId)) return nullptr;
      page->SetTarget(m_key, m_type);
      return page;
    }
    case kSidePageVideo:
    case kSidePageAudio: {
      std::unique_ptr<CMediaPanel> panel;
      if (pageId == kSidePageVideo)
        panel = std::make_unique<CVideoDlg>();
      else
        panel = std::make_unique<CAudioDlg>();
      // Here the session is set before the window is made, the other way round from the pages
      // above.
      panel->SetSession(m_key, m_type);
      if (!panel->CreatePanel(this)) return nullptr;
      panel->ShowWindow(SW_SHOW);
      return panel;
    }
    default:
      return nullptr;
  }
}

CWnd* CChatSideBar::Page(UINT pageId) const {
  const auto found = m_pages.find(pageId);
  return found == m_pages.end() ? nullptr : found->second.get();
}

bool CChatSideBar::EnsurePage(UINT pageId) {
  // An existing page keeps its content. A failed attempt stores nothing, so the map holds no null
  // pages and the next call tries again.
  if (Page(pageId)) return true;
  std::unique_ptr<CWnd> page = MakePage(pageId);
  if (!page) return false;
  m_pages[pageId] = std::move(page);
  return true;
}

bool CChatSideBar::IsVisible(UINT pageId) const {
  const CWnd* page = Page(pageId);
  return page && page->IsWindowVisible();
}

void CChatSideBar::SetVisible(UINT pageId, bool visible) {
  if (CWnd* page = Page(pageId)) page->ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

void CChatSideBar::OpenPage(UINT pageId) {
  (void)EnsurePage(pageId);
  ++m_openCount;
  // A visible base page that the new page covers is hidden and no longer counts. Opening a first
  // page over it takes the count from 1 to 2 and back to 1, so no strip appears; a second page
  // then makes it 2.
  if (const UINT base = CoveredBasePage(pageId, m_type); IsVisible(base)) {
    SetVisible(base, false);
    --m_openCount;
  }
  if (m_openCount > 1) {
    EnsureTabs();
    AddTab(pageId);
    // A new strip also needs tabs for the pages opened before it existed. AddTab passes over pages
    // that have one, so this can run at each opening.
    for (UINT page : {kSidePageRecords, kSidePageFiles, kSidePageVideo})
      if (IsVisible(page)) AddTab(page);
    // The audio page gets a tab as soon as it exists, while the pages in the loop have to be
    // visible.
    if (Page(kSidePageAudio)) AddTab(kSidePageAudio);
    m_tabs->ShowWindow(SW_SHOW);
    m_tabs->SelectItemByID(int(pageId));
  }
  FitWidth();
  // Needed besides the call from WM_SIZE, since a new strip moves the pages even when the width
  // stays the same.
  LayoutPages();
  // Tabbed pages exclude one another; any other page is shown without hiding the rest.
  if (IsTabbedSidePage(pageId))
    ShowTabbedPage(pageId);
  else
    SetVisible(pageId, true);
}

void CChatSideBar::ClosePage(UINT pageId) {
  if (!IsTabbedSidePage(pageId)) return;
  const auto found = m_pages.find(pageId);
  if (found == m_pages.end()) return;
  // The checks above let a page that was never opened leave the count untouched. From here on the
  // page is out of the map, so FitWidth below no longer reckons with it.
  found->second->DestroyWindow();
  m_pages.erase(found);
  m_openCount = std::max(0, m_openCount - 1);
  // With nothing left open a base page returns: the member list after the records page of a group
  // or discussion, otherwise the profile page. If it exists and was hidden it counts as open, so
  // the count goes from 1 to 0 and back to 1.
  if (m_openCount == 0) {
    const bool members =
        pageId == kSidePageRecords && (m_type == kChatSessionGroup || m_type == kChatSessionDiscussion);
    const UINT base = members ? kSidePageMembers : kSidePageProfile;
    if (Page(base) && !IsVisible(base)) ++m_openCount;
    SetVisible(base, true);
  }
  // The page to show is noted here because the strip that knows it may be destroyed first. With
  // two tabs, closing one leaves a count of 1: the last tab is selected, the strip goes and that
  // page is shown alone.
  UINT remembered = 0;
  if (m_tabs) {
    m_tabs->DeleteItem(int(pageId));
    if (m_tabs->GetItemCount() > 0) {
      m_tabs->SelectItemByIndex(m_tabs->GetItemCount() - 1);
      remembered = UINT(m_tabs->GetSelectedItemID());
    }
    if (m_openCount < 2) DestroyTabs();
  }
  FitWidth();
  LayoutPages();
  if (remembered) ShowTabbedPage(remembered);
}

// A bar without a window has nothing open, and neither has one that shows the profile page,
// whatever the count says.
bool CChatSideBar::HasNoOpenPage() const { return !GetSafeHwnd() || IsVisible(kSidePageProfile) || m_openCount == 0; }

void CChatSideBar::OnHostSysCommand(UINT command) {
  CWnd* files = Page(kSidePageFiles);
  // The timer runs on the file page itself, 100 ms after the host is restored, and only if that
  // page is visible.
  if (files && files->IsWindowVisible() && command == SC_RESTORE) files->SetTimer(kFilePanelRelayoutTimer, 100);
}

int CChatSideBar::Width() const {
  std::set<UINT> existing;
  // Hidden pages are passed on as well; visibility plays no part in the width.
  for (const auto& [id, page] : m_pages) existing.insert(id);
  return SideBarWidth(existing, m_type);
}

void CChatSideBar::EnsureTabs() {
  if (m_tabs) return;
  m_tabs = std::make_unique<CTabCtrlX>();
  m_tabs->SetBitmap(lookkit::SkinPath(u"Chat\\SideBar\\SideBarTab_Normal.bmp"_s),
                    lookkit::SkinPath(u"Chat\\SideBar\\SideBarTab_Normal.bmp"_s),
                    lookkit::SkinPath(u"Chat\\SideBar\\SideBarTab_Select.bmp"_s),
                    lookkit::SkinPath(u"Chat\\SideBar\\SideBarTab_Normal.bmp"_s));
  m_tabs->SetBkBmp(lookkit::SkinPath(u"Chat\\SideBar\\tabbk.bmp"_s));
  m_tabs->SetLineColor(RGB(51, 150, 219));
  m_tabs->SetButtonWidth(80);
  m_tabs->SetLockLength(0);
  m_tabs->SetTabType(1);
  // Created with an empty rectangle; LayoutPages gives the strip its row later in OpenPage.
  m_tabs->Create(this, CRect(), kSideBarTabsId);
}

void CChatSideBar::AddTab(UINT pageId) {
  // Turns away pages without a tab of their own and a second tab for the same page. The strip has
  // to exist, so EnsureTabs comes first.
  if (!IsTabbedSidePage(pageId) || m_tabs->GetItemIndex(int(pageId)) >= 0) return;
  m_tabs->AddItem(int(pageId), SidePageTabText(pageId), -1, nullptr);
}

void CChatSideBar::DestroyTabs() {
  if (!m_tabs) return;
  m_tabs->DeleteAllItem();
  m_tabs->DestroyWindow();
  // The null pointer is what lets EnsureTabs build a new strip and LayoutPages give the pages the
  // full height again.
  m_tabs.reset();
}

void CChatSideBar::ShowTabbedPage(UINT pageId) {
  // Pages that were not made are passed over by SetVisible.
  for (UINT page : kTabbedPages) SetVisible(page, page == pageId);
}

void CChatSideBar::FitWidth() {
  if (!GetSafeHwnd()) return;
  CRect place;
  GetWindowRect(&place);
  // GetWindowRect gives screen coordinates while MoveWindow takes the parent's for a child. Only
  // the width changes; the top left corner and the height stay.
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&place);
  MoveWindow(place.left, place.top, Width(), place.Height());
}

void CChatSideBar::LayoutPages() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // The tab strip takes a row along the top; the pages fill the rest.
  if (m_tabs && m_tabs->GetSafeHwnd()) {
    const int row = m_tabs->GetItemHeight();
    m_tabs->MoveWindow(client.left, client.top, client.Width(), row);
    client.top += row;
  }
  // Hidden pages are placed too, so switching tabs only has to change visibility.
  for (auto& [id, page] : m_pages) page->MoveWindow(client);
}

void CChatSideBar::PaintBackground(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const CSize tile = m_background.IsNull() ? CSize() : m_background.GetSize();
  // A tile without width or height would keep the loops below from ever advancing.
  if (tile.cx <= 0 || tile.cy <= 0) return;
  // Tiles start at the top left and may reach past the far edges: a client width of 250 with tiles
  // of 100 draws at 0, 100 and 200.
  for (int y = 0; y < client.bottom; y += tile.cy)
    for (int x = 0; x < client.right; x += tile.cx) dc->DrawBitmap(CRect(x, y, x + tile.cx, y + tile.cy), m_background);
}

LRESULT CChatSideBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      ModifyStyleEx(0, kExControlParent);
      break;
    case WM_SIZE:
      LayoutPages();
      break;
    case WM_ERASEBKGND:
      // Reported as erased without drawing; the background is left to WM_PAINT.
      return 1;
    case WM_PAINT:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) PaintBackground(dc);
      return 0;
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      // A command with the id of a tabbed page switches to that page; other commands go on to the
      // base class.
      if (!IsTabbedSidePage(id)) break;
      ShowTabbedPage(id);
      // The member pages are not among kTabbedPages, so ShowTabbedPage leaves them visible and
      // they have to be hidden here.
      SetVisible(kSidePageMembers, false);
      SetVisible(kSidePageLectureMembers, false);
      return 0;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
