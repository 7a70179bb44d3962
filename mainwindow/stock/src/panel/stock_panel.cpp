/*
 * Builds the stock page from windows placed under one parent and passes stock events on to the
 * list sheet. The constructor ties each sink to a method, Create registers the sinks and makes the
 * windows, and the destructor takes both down again. Layout records whether the add box is on, and
 * Show relies on that record. The sheet is fetched from the tabs at each use, since there may be
 * none; an event that arrives then is dropped.
 */
#include "panel/stock_panel.h"

#include <utility>

#include "lists/stock_list_rules.h"
#include "lookkit/button_ex.h"
#include "lookkit/drawing.h"
#include "panel/own_stock_sheet.h"
#include "panel/panel_sinks.h"
#include "panel/self_stock_add_box.h"
#include "panel/stock_market_msg_wnd.h"
#include "panel/stock_panel_core.h"
#include "panel/stock_tab_panel.h"
#include "widgetry/self_stock_search_ctrl.h"
#include "widgetry/self_stock_tab_button.h"

using namespace Qt::StringLiterals;
using homedeck::stock::kDefaultFolder;
namespace stk = homedeck::stock;

namespace {

constexpr int kTabStripHeight = CStockTabPanel::kTabHeight;

// Show can be called before Create, when the windows have no handle yet; this then does nothing.
void ShowIfCreated(CWnd& window, bool visible) {
  if (window.GetSafeHwnd()) window.ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

}  // namespace

// Members are initialized in the order of their declaration, so m_core has to stay ahead of the
// ticker, the add box and the tabs, which receive it. The add box's callback reads m_tabs only
// when it is called; at the time it is made, m_tabs is not yet set.
CStockPanel::CStockPanel(std::shared_ptr<stk::StockPanelCore> core)
    : m_core(std::move(core)),
      m_marketSink(CreateMemberSink<stk::CMarketSink<CStockPanel>>(this)),
      m_loginSink(CreateMemberSink<stk::CStockLoginSink<CStockPanel>>(this)),
      m_statusSink(CreateMemberSink<stk::CStockStatusSink<CStockPanel>>(this)),
      m_referenceSink(CreateMemberSink<stk::CReferenceSink<CStockPanel>>(this)),
      m_ownStockSink(CreateMemberSink<stk::COwnStockSink<CStockPanel>>(this)),
      m_ticker(std::make_unique<CStockMarketMsgWnd>(m_core)),
      m_searchButton(std::make_unique<CButtonEx>()),
      m_addBox(std::make_unique<CSelfStockAddBox>(
          m_core, [this](const StockEntry& key) { m_tabs->ShowStockInCurrentPage(key); })),
      m_tabs(std::make_unique<CStockTabPanel>(m_core)),
      m_curFolderSink(CreateMemberSink<stk::CCurFolderSink<CStockPanel>>(this)) {
  m_marketSink->m_callback1 = &CStockPanel::OnMarketDataUpdated;
  m_loginSink->m_callback1 = &CStockPanel::OnLoginStart;
  m_loginSink->m_callback2 = &CStockPanel::OnLoginEnd;
  m_loginSink->m_callback3 = &CStockPanel::OnLoginSucceeded;
  m_statusSink->m_callback1 = &CStockPanel::OnStatusChanged;
  m_referenceSink->m_callback1 = &CStockPanel::OnReferenceUpdated;
  m_ownStockSink->m_callback1 = &CStockPanel::OnSelfStockChanged;
  m_curFolderSink->m_callback1 = &CStockPanel::GetCurFolderID;
}

CStockPanel::~CStockPanel() {
  // Only Create sets m_parent, so it tells whether there are registrations to take back.
  if (m_parent) UnregisterSinks();
  // The sinks point at this panel and their methods go through m_tabs, so they are let go before
  // the windows.
  ReleaseCallbackSink(m_marketSink);
  ReleaseCallbackSink(m_loginSink);
  ReleaseCallbackSink(m_statusSink);
  ReleaseCallbackSink(m_referenceSink);
  ReleaseCallbackSink(m_ownStockSink);
  ReleaseCallbackSink(m_curFolderSink);
  m_tabs.reset();
  m_addBox.reset();
  if (m_searchButton->GetSafeHwnd()) m_searchButton->DestroyWindow();
  m_ticker.reset();
}

// Mirrors the registrations in Create, with the same identifier and sink for each. A new sink
// needs a line in both places.
void CStockPanel::UnregisterSinks() {
  m_core->UnregisterExtension(uuidof<IStockReferenceEvent>(), m_referenceSink.get());
  m_core->UnregisterExtension(uuidof<ISelfStockListEvent>(), m_ownStockSink.get());
  m_core->UnregisterExtension(uuidof<IStockMarketEvent>(), m_marketSink.get());
  m_core->UnregisterExtension(uuidof<IStockLoginEvent>(), m_loginSink.get());
  m_core->UnregisterExtension(uuidof<IStockStatusEvent>(), m_statusSink.get());
  m_core->UnregisterExtension(uuidof<ISelfStockCurFolder>(), m_curFolderSink.get());
}

BOOL CStockPanel::Create(CWnd* parent, int x, int y) {
  // A second call is refused; it would register the sinks and make the windows twice.
  if (m_parent || !parent) return FALSE;
  m_core->RegisterExtension(uuidof<IStockReferenceEvent>(), nullptr, m_referenceSink.get());
  m_core->RegisterExtension(uuidof<ISelfStockListEvent>(), nullptr, m_ownStockSink.get());
  m_core->RegisterExtension(uuidof<IStockMarketEvent>(), nullptr, m_marketSink.get());
  m_core->RegisterExtension(uuidof<IStockLoginEvent>(), nullptr, m_loginSink.get());
  m_core->RegisterExtension(uuidof<IStockStatusEvent>(), nullptr, m_statusSink.get());
  m_core->RegisterExtension(uuidof<ISelfStockCurFolder>(), nullptr, m_curFolderSink.get());
  m_parent = parent;

  // A starting place only, 244 by 25 pixels, shared by the add box and the ticker; Layout gives
  // each its own. The button and the tabs start with an empty rectangle.
  const CRect first(x + 9, y + 26, x + 253, y + 51);
  m_addBox->Create(parent, first.left, first.top, first.right, first.bottom);
  m_ticker->Create(first, parent);
  m_searchButton->Create({}, WS_CHILD | WS_VISIBLE, CRect(), parent, kSearchButtonId);
  m_searchButton->SetBitmaps(lookkit::SkinPath(u"Main\\Btn_Search_n.bmp"_s),
                             lookkit::SkinPath(u"Main\\Btn_Search_h.bmp"_s),
                             lookkit::SkinPath(u"Main\\Btn_Search_d.bmp"_s));
  m_tabs->Create(CRect(), parent);
  m_ticker->ShowWindow(SW_SHOW);
  // The timer belongs to the ticker's window, so it can start only after that window has been
  // made.
  m_ticker->StartTimer();
  return TRUE;
}

// Stacks the windows from the top down. For an area with top 0, the ticker takes 0 to 47, the
// button 49 to 70 and the add box 75 to 101, with the list from 107; without the add box the list
// starts at 74.
void CStockPanel::Layout(const CRect& area, BOOL showAddBox) {
  m_addBoxShown = showAddBox != FALSE;
  const int width = area.Width();
  if (m_ticker->GetSafeHwnd()) m_ticker->MoveWindow(area.left, area.top, width, kTickerHeight);
  if (m_searchButton->GetSafeHwnd()) m_searchButton->MoveWindow(area.left + 9, area.top + 49, 84, 21);
  CSelfStockSearchCtrl& control = m_addBox->Control();
  int listTop = area.top + 74;
  if (control.GetSafeHwnd()) {
    if (m_addBoxShown) {
      control.MoveWindow(area.left + 12, area.top + 75, width - 22, 26);
      control.ShowWindow(SW_SHOW);
    } else {
      // Hidden and also flattened to no height, so it takes no room above the list.
      control.MoveWindow(area.left + 12, area.top + 74, width - 22, 0);
      control.ShowWindow(SW_HIDE);
    }
  }
  if (m_addBoxShown) listTop = area.top + 107;
  // The folder tabs sit under the list, as the tabs of a sheet do.
  const int tabsTop = std::max<int>(listTop, area.bottom - kTabStripHeight);
  if (m_tabs->GetSafeHwnd()) m_tabs->MoveWindow(area.left, tabsTop, width, area.bottom - tabsTop);
  if (stk::OwnStockSheet* sheet = m_tabs->Sheet(); sheet && sheet->Window() && sheet->Window()->GetSafeHwnd())
    sheet->Window()->MoveWindow(area.left, listTop, width, tabsTop - listTop);
}

void CStockPanel::Show(bool visible) {
  ShowIfCreated(*m_ticker, visible);
  ShowIfCreated(*m_searchButton, visible);
  // The add box comes back only if the last Layout had it on.
  ShowIfCreated(m_addBox->Control(), visible && m_addBoxShown);
  ShowIfCreated(*m_tabs, visible);
  if (stk::OwnStockSheet* sheet = m_tabs->Sheet(); sheet && sheet->Window()) ShowIfCreated(*sheet->Window(), visible);
  // The drop-down is a window of its own, so it is closed separately. Showing the panel again does
  // not reopen it; the next search does.
  if (!visible) HideDropDown();
  if (visible && m_ticker->GetSafeHwnd()) m_ticker->Invalidate();
}

void CStockPanel::HideDropDown() {
  if (m_addBox->List().GetSafeHwnd()) m_addBox->List().ShowWindow(SW_HIDE);
}

void CStockPanel::FocusSearch() {
  if (m_addBox->Control().GetSafeHwnd()) m_addBox->Control().SetConfirmFocus();
}

// The sheet alone receives the new quotes; without one there is nothing to update, and the event
// still counts as handled.
HRESULT CStockPanel::OnMarketDataUpdated(IBaseArray* indexes) {
  if (stk::OwnStockSheet* sheet = m_tabs->Sheet()) sheet->UpdateQuotes(indexes);
  return S_OK;
}

// Neither the start nor the end of a login changes anything in the panel; only its success
// repaints the sheet.
HRESULT CStockPanel::OnLoginStart() { return S_OK; }

HRESULT CStockPanel::OnLoginEnd() { return S_OK; }

HRESULT CStockPanel::OnLoginSucceeded(LONG, LONG) {
  if (stk::OwnStockSheet* sheet = m_tabs->Sheet()) sheet->Repaint();
  return S_OK;
}

HRESULT CStockPanel::OnStatusChanged(BOOL, BOOL, BOOL, BOOL) { return S_OK; }

// The flag is not looked at, so the sheet hears of every update, whatever its value.
HRESULT CStockPanel::OnReferenceUpdated(BOOL, IBaseArray* indexes) {
  if (stk::OwnStockSheet* sheet = m_tabs->Sheet()) sheet->RepaintAfterChange(indexes);
  return S_OK;
}

// The folder is passed on without comparing it with the current one; the sheet gets changes to
// other folders too.
HRESULT CStockPanel::OnSelfStockChanged(DWORD folder, IBaseArray* keys) {
  if (stk::OwnStockSheet* sheet = m_tabs->Sheet()) sheet->ApplyStockChanges(folder, keys);
  return S_OK;
}

// The add box's CurrentFolder gets here through m_curFolderSink. With no tab pushed the answer is
// the default folder, so a valid pointer is always filled.
HRESULT CStockPanel::GetCurFolderID(DWORD* folder) {
  if (!folder) return E_INVALIDARG;
  const CSelfStockTabButton* pushed = m_tabs->GetPushedTab();
  *folder = pushed ? pushed->GetData() : kDefaultFolder;
  return S_OK;
}
