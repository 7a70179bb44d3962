/*
 * Keeps one list page per folder under a sort strip and an optional status strip, and shows one
 * page at a time. The pages take turns with a single scroll state: ShowPage saves the old page's
 * position and detaches it, then attaches the new page and restores its own. The Qt scroll bar
 * mirrors that state in both directions. Sort changes from the strip or the header re-sort every
 * page, while quote updates go to the current page alone. CreateSheet must succeed before pages
 * can be added, and its layout creates the default folder's page when there is none.
 */
#include "lists/self_stk_list_sheet.h"

#include <mutex>

#include <QWidget>

#include "interfaces/self_stock.h"
#include "lists/reply_sink.h"
#include "lists/stock_sort_strip.h"
#include "lookkit/skin_scroll_bar.h"
#include "port/ui/after_base.h"
#include "port/ui/commctrl.h"
#include "port/ui/gdi.h"
#include "port/ui/tooltip.h"
#include "shared/base_data.h"
#include "shared/module_log.h"
#include "widgetry/paint_messages.h"

using namespace Qt::StringLiterals;

namespace homedeck::stock {

namespace {

constexpr UINT_PTR kStatusCheckTimer = 2;
constexpr UINT kStatusCheckPeriod = 3000;

constexpr UINT kMsgHScroll = 0x0114;
constexpr UINT kMsgVScroll = 0x0115;

// The one shared scroll state lives while any sheet holds it.
std::mutex g_scrollLock;
ListScrollState* g_scroll = nullptr;
int g_scrollHolders = 0;

}  // namespace

// Each call takes a hold as well as returning the state, so it must be matched by one
// ReleaseSharedListScrollState. The reference stays valid until the last hold is given back; the
// next call then starts with a fresh state.
ListScrollState& SharedListScrollState() {
  const std::lock_guard lock(g_scrollLock);
  if (!g_scroll) g_scroll = new ListScrollState;
  ++g_scrollHolders;
  return *g_scroll;
}

void ReleaseSharedListScrollState() {
  const std::lock_guard lock(g_scrollLock);
  if (g_scrollHolders > 0 && --g_scrollHolders == 0) {
    delete g_scroll;
    g_scroll = nullptr;
  }
}

// Borrows the source, which must outlive the sheet. The other public form makes a source of its
// own from the services.
CSelfStkListSheet::CSelfStkListSheet(ServiceSource services, StockListSource& source,
                                     std::unique_ptr<StockSortStrip> strip)
    : CSelfStkListSheet(std::move(services), nullptr, &source, std::move(strip)) {}

CSelfStkListSheet::CSelfStkListSheet(ServiceSource services, std::unique_ptr<StockSortStrip> strip)
    : CSelfStkListSheet(services, std::make_unique<ServiceStockListSource>(services), nullptr, std::move(strip)) {}

// Exactly one of the two sources is expected. The reference may bind to the owned one, so
// m_ownSource has to be initialised ahead of m_source.
CSelfStkListSheet::CSelfStkListSheet(ServiceSource services, std::unique_ptr<StockListSource> own,
                                     StockListSource* source, std::unique_ptr<StockSortStrip> strip)
    : m_services(services),
      m_ownSource(std::move(own)),
      m_source(source ? *source : *m_ownSource),
      m_strip(std::move(strip)),
      m_header(services),
      m_statusStrip(services),
      m_scroll(&SharedListScrollState()),
      m_moveSink(ReplySink::Make([this](IBaseData* reply) { OnMoveStockReply(reply); })) {
  m_header.resortPages = [this] { ResortAllPages(); };
  m_header.showTip = [this](const QString& text) { ShowHeaderTip(text); };
}

void CSelfStkListSheet::ShowHeaderTip(const QString& text) {
  if (!GetSafeHwnd() || !m_header.GetSafeHwnd()) return;
  (void)m_headerTip.AddTip(GetSafeHwnd(), nullptr, text, kIdSelfStkHeader, 0);
  // On a tooltip control, a maximum width is what lets a long text wrap onto several lines.
  if (CToolTipCtrl* tip = m_headerTip.Control()) (void)tip->SetMaxTipWidth(kHeaderTipWidth);
}

// The order is deliberate. The sink is detached first, so a late reply can't reach a
// half-destroyed sheet. Pages go before the strip, since they hold a plain pointer to it. The
// shared scroll state is released last, because destroying the window still uses it.
CSelfStkListSheet::~CSelfStkListSheet() {
  m_moveSink->Detach();
  if (GetSafeHwnd()) KillTimer(kStatusCheckTimer);
  for (auto& page : m_pages) {
    page->Attach(nullptr);
    if (page->GetSafeHwnd()) page->DestroyWindow();
  }
  m_pages.clear();
  m_strip.reset();
  (void)m_headerTip.Clear();
  if (m_header.GetSafeHwnd()) m_header.DestroyWindow();
  if (m_statusStrip.GetSafeHwnd()) m_statusStrip.DestroyWindow();
  if (GetSafeHwnd()) DestroyWindow();
  ReleaseSharedListScrollState();
}

bool CSelfStkListSheet::CreateSheet(const CRect& rect, CWnd* parent) {
  if (!Create({}, u"CSelfStkListSheet"_s, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, rect,
              parent, kIdSelfStkListSheet))
    return false;
  m_scroll->owner = this;
  m_bar = new lookkit::SkinScrollBar(Qt::Vertical, Widget());
  m_bar->hide();
  // Passes a user's drag on to the scroll state. Comparing with the current position stops a value
  // that came from the state from being sent back to it.
  QObject::connect(m_bar, &QScrollBar::valueChanged, m_bar, [this](int value) {
    if (value != m_scroll->VertPos()) m_scroll->ScrollCommand(SB_VERT, SB_THUMBTRACK, value);
  });
  m_scroll->barsChanged = [this] { ShowBars(); };
  CRect client;
  GetClientRect(&client);
  if (m_strip)
    m_strip->CreateStrip(CRect(client.left, client.top, client.right, client.top + kSortStripHeight), this,
                         [this] { ResortAllPages(); });
  m_header.Create({}, u"CSelfStkHeader"_s, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(), this,
                  kIdSelfStkHeader);
  m_header.LoadColInfo();
  m_statusStrip.Create({}, u"CSelfStkYellowTip"_s, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(), this,
                       kIdSelfStkYellowTip);
  SetTimer(kStatusCheckTimer, kStatusCheckPeriod);
  // Set only once the strips and header exist. A WM_SIZE that arrives earlier still lays out, but
  // doesn't add the default page too soon.
  m_created = true;
  LayoutSheet();
  return true;
}

int CSelfStkListSheet::IndexOf(DWORD folder) const {
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i]->Folder() == folder) return static_cast<int>(i);
  return -1;
}

CSelfStkListPage* CSelfStkListSheet::FindPage(DWORD folder) const {
  const int index = IndexOf(folder);
  return index < 0 ? nullptr : m_pages[index].get();
}

CSelfStkListPage* CSelfStkListSheet::CurrentPage() const {
  return m_current >= 0 && m_current < static_cast<int>(m_pages.size()) ? m_pages[m_current].get() : nullptr;
}

bool CSelfStkListSheet::AddPage(DWORD folder) {
  if (IndexOf(folder) >= 0 || !GetSafeHwnd()) return false;
  auto page = std::make_unique<CSelfStkListPage>(folder, *this, m_source, m_strip.get());
  CRect client;
  GetClientRect(&client);
  const int top = client.top + kSortStripHeight + (m_statusStrip.IsWindowVisible() ? kStatusStripHeight : 0);
  if (!page->Create({}, u"CMyBaseList"_s, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                    CRect(client.left, top, client.right, client.bottom), this, kIdFirstListPage + m_pageNumber))
    return false;
  // RemovePage doesn't lower this number, so a new page can't get the window id of one still open.
  ++m_pageNumber;
  // Initialise needs the window, and the page joins the list only after it is loaded and sorted.
  page->Initialise();
  m_pages.push_back(std::move(page));
  return true;
}

// The page's height and the bars are set before the stored position is applied, so that position
// is measured against this page and not the one shown before. A scroll requested while the page
// was hidden comes last and so overrides the stored position.
void CSelfStkListSheet::Attach(CSelfStkListPage& page) {
  page.Attach(m_scroll);
  m_scroll->horz.pos = page.storedHorz;
  m_scroll->vert.pos = 0;
  m_scroll->contentWidth = 0;
  m_scroll->contentHeight = page.ContentHeight();
  m_scroll->UpdateScrollBars();
  m_scroll->ScrollToPos(page.storedVert);
  page.ReplayPendingScroll();
}

void CSelfStkListSheet::Detach(CSelfStkListPage& page) {
  page.storedHorz = m_scroll->HorzPos();
  page.storedVert = m_scroll->VertPos();
  page.Attach(nullptr);
}

bool CSelfStkListSheet::ShowPage(DWORD folder, bool activate) {
  const int index = IndexOf(folder);
  if (index < 0) return false;
  if (CSelfStkListPage* current = CurrentPage(); current && index != m_current) {
    Detach(*current);
    current->ShowWindow(SW_HIDE);
  }
  m_current = index;
  CSelfStkListPage& page = *m_pages[index];
  // A page that is already attached keeps its scroll position; attaching it again would put back
  // the older stored one.
  if (page.State() != m_scroll) Attach(page);
  page.ShowWindow(activate ? SW_SHOW : SW_SHOWNA);
  LayoutSheet();
  return true;
}

void CSelfStkListSheet::RemovePage(DWORD folder) {
  const int index = IndexOf(folder);
  if (index < 0) return;
  // The page is held here while it leaves the list, and its focus is noted before its window is
  // destroyed, so the page shown next can be activated in its place.
  std::unique_ptr<CSelfStkListPage> page = std::move(m_pages[index]);
  m_pages.erase(m_pages.begin() + index);
  const bool hadFocus = page->GetSafeHwnd() && GetFocus() == page.get();
  if (page->State()) page->Attach(nullptr);
  if (page->GetSafeHwnd()) page->DestroyWindow();
  page.reset();
  if (index == m_current) {
    m_current = -1;
    // Shows the page before the removed one, or the new first page when the first was removed:
    // taking out 2 shows 1, taking out 0 shows the one that moved into 0. The current index is
    // already -1, so ShowPage doesn't try to detach the page just destroyed.
    const int next = index > 0 ? index - 1 : (m_pages.empty() ? -1 : 0);
    if (next >= 0) {
      ShowPage(m_pages[next]->Folder(), hadFocus);
    } else {
      // No list left: nothing scrolls.
      CRect client;
      GetClientRect(&client);
      m_scroll->contentWidth = client.Width();
      m_scroll->contentHeight = client.Height();
      m_scroll->UpdateScrollBars();
    }
  } else if (index < m_current) {
    // Pages behind the removed one moved down a place: with page 3 shown, removing page 1 leaves
    // it at 2.
    --m_current;
  }
}

void CSelfStkListSheet::ApplyStockChanges(DWORD folder, IBaseArray* changes) {
  for (auto& page : m_pages)
    if (page->Folder() == folder) page->ApplyStockChanges(changes);
}

// Hidden pages can do without this, since their rows fetch fresh texts when drawn.
void CSelfStkListSheet::UpdateQuotes(IBaseArray* ids) {
  if (CSelfStkListPage* page = CurrentPage()) page->UpdateQuotes(ids);
}

void CSelfStkListSheet::SelectStock(const StockEntry& key) {
  if (CSelfStkListPage* page = CurrentPage()) page->SelectStock(StockKey{key.marketType, key.code}, true, true);
}

void CSelfStkListSheet::Repaint() {
  if (m_header.GetSafeHwnd()) m_header.Invalidate();
  if (m_statusStrip.GetSafeHwnd()) m_statusStrip.Invalidate();
  if (CSelfStkListPage* page = CurrentPage(); page && page->GetSafeHwnd()) page->Invalidate();
}

void CSelfStkListSheet::RepaintAfterChange(IBaseArray* changes) {
  Repaint();
  UINT count = 0;
  if (!changes || FAILED(changes->GetCount(&count)) || count == 0) return;
  for (auto& page : m_pages)
    if (page->GetSafeHwnd()) page->RedrawWindow();
}

void CSelfStkListSheet::ResortAllPages() {
  for (auto& page : m_pages) page->ResortStocks();
}

// True means only that the service took the request. The outcome arrives later through the sink at
// OnMoveStockReply.
bool CSelfStkListSheet::MoveStockToFolder(const StockKey& key, DWORD from, DWORD to) {
  const auto manager = FindService<ISelfStockMgr>(m_services);
  const auto data = KeyToData(key);
  if (!manager || !data) return false;
  return SUCCEEDED(manager->MoveSelfStock(data.get(), from, to, static_cast<ISinkHelper*>(m_moveSink.get())));
}

bool CSelfStkListSheet::OnMoveStockReply(IBaseData* reply) {
  if (!reply) return true;
  ComPtr<IBaseArray> keys, targets;
  UINT keyCount = 0, targetCount = 0;
  if (FAILED(reply->GetArray(u"parTargetStkKeyList", keys.Put())) || !keys ||
      FAILED(reply->GetArray(u"pardwFolderIDList2", targets.Put())) || !targets || FAILED(keys->GetCount(&keyCount)) ||
      FAILED(targets->GetCount(&targetCount)) || keyCount != targetCount)
    return false;
  // Keys and folders are parallel lists. The first folder that has a page decides: with targets 7
  // and 3 and a page for 3 alone, the second key is selected there and the loop ends.
  const std::vector<DWORD> folders = BaseData::DwordsOf(targets.get());
  for (UINT i = 0; i < keyCount && i < folders.size(); ++i) {
    CSelfStkListPage* page = FindPage(folders[i]);
    if (!page) continue;
    ComPtr<IBaseData> item;
    if (SUCCEEDED(keys->GetData(i, item.Put())))
      if (const auto key = KeyFromData(item.get())) page->SelectStock(*key, true, true);
    break;
  }
  return true;
}

void CSelfStkListSheet::LayoutSheet() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const CRect strip(client.left, client.top, client.right, client.top + kSortStripHeight);
  if (m_header.GetSafeHwnd()) {
    m_header.MoveWindow(CRect());
    m_header.ShowWindow(SW_HIDE);
  }
  if (m_strip) m_strip->MoveStrip(strip);
  if (m_statusStrip.GetSafeHwnd())
    m_statusStrip.MoveWindow(CRect(client.left, strip.bottom, client.right, strip.bottom + kStatusStripHeight));
  // A created sheet isn't left without a page. ShowPage calls back into this function, but by then
  // the list isn't empty, so it goes on to PlacePages and the nesting ends there.
  if (m_created && m_pages.empty() && AddPage(kDefaultFolder)) {
    ShowPage(kDefaultFolder, true);
    return;  // the page's showing laid the sheet out
  }
  PlacePages();
}

void CSelfStkListSheet::PlacePages() {
  CRect client;
  GetClientRect(&client);
  const bool tipShown = m_statusStrip.GetSafeHwnd() && m_statusStrip.IsWindowVisible();
  // isVisibleTo asks whether the bar would show if the sheet did, so the width comes out right
  // even while the sheet itself is hidden.
  const bool barShown = m_bar && m_bar->isVisibleTo(Widget());
  const CRect pages(client.left, client.top + kSortStripHeight + (tipShown ? kStatusStripHeight : 0),
                    client.right - (barShown ? kScrollBarWidth : 0), client.bottom);
  if (m_bar) m_bar->setGeometry(pages.right, pages.top, kScrollBarWidth, pages.Height());
  for (auto& page : m_pages)
    if (page->GetSafeHwnd()) page->MoveWindow(pages);
}

void CSelfStkListSheet::ShowBars() {
  if (!m_bar) return;
  const ScrollBarInfo& vert = m_scroll->vert;
  const bool scrolls = vert.page > 0;
  const bool moved = scrolls != m_bar->isVisibleTo(Widget());
  // Signals are held back, or setting range and value would come back through valueChanged as if
  // the user had scrolled.
  const QSignalBlocker quiet(m_bar);
  // The bar counts top positions, and vert.max is inclusive: a max of 899 with a page of 300 gives
  // a range of 0 to 600. A page of 0 means there is nothing to scroll and hides the bar.
  m_bar->setRange(0, scrolls ? std::max(0, vert.max + 1 - vert.page) : 0);
  m_bar->setPageStep(std::max(1, vert.page));
  m_bar->setSingleStep(ListScrollState::kLineStep);
  m_bar->setValue(vert.pos);
  m_bar->setVisible(scrolls);
  // The pages change width only when the bar appears or disappears, so other updates skip the
  // placement.
  if (moved) PlacePages();
}

// Run by the timer as a fallback: a strip still visible in the online state is hidden, and the
// layout gives its space back to the pages.
void CSelfStkListSheet::CheckStatusStrip() {
  if (!m_statusStrip.GetSafeHwnd() || m_statusStrip.GetState() != CSelfStkYellowTip::kOnline ||
      !m_statusStrip.IsWindowVisible())
    return;
  ModuleLog::Write(u"-", 0, u"--", 2, u"StockLog", u"小黄条出异常了：在线状态可见！(已采取补救措施)\r\n");
  m_statusStrip.ShowWindow(SW_HIDE);
  LayoutSheet();
  Repaint();
}

LRESULT CSelfStkListSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto answer = widgetry::AnswerEraseWith(*this, message, wParam, RGB(255, 255, 255))) return *answer;
  switch (message) {
    case WM_SIZE:
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] {
        LayoutSheet();
        // Follows the layout, because the bars depend on the height the pages have just been
        // given.
        m_scroll->UpdateScrollBars();
      });
    case kMsgHScroll:
    case kMsgVScroll:
      if (m_scroll->owner)
        m_scroll->ScrollCommand(message == kMsgHScroll ? SB_HORZ : SB_VERT, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      // The cast restores the sign: a turn of -120 arrives in the high word as 65416.
      m_scroll->Wheel(SHORT(HIWORD(DWORD(wParam))));
      return 0;
    case WM_TIMER:
      if (wParam == kStatusCheckTimer) {
        CheckStatusStrip();
        return 0;
      }
      break;
    case WM_DESTROY:
      // Another sheet may have taken over the shared state since, so only the current owner clears
      // it. The callback must go because it captures this sheet.
      if (m_scroll->owner == this) {
        m_scroll->view = nullptr;
        m_scroll->owner = nullptr;
        m_scroll->barsChanged = nullptr;
      }
      // The bar is a child of the sheet's widget and is destroyed along with it, so the pointer is
      // dropped here; ShowBars and PlacePages check it for null.
      m_bar = nullptr;
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace homedeck::stock
