/*
 * Opens, keeps and hides the stock popup with three window timers. Hover places the popup and
 * starts the show timer; when that fires, the popup opens and the watch timer checks the pointer
 * every 100 ms. Once the pointer is off the link and the band below it, the grace timer waits a
 * second, then either resumes the watch or hides the popup. The window must pass its timer ids to
 * OnTimer for any of this to advance.
 */
#include "window/stock_link_popup.h"

#include <utility>

#include "stocktip/chat_stock_info_dlg.h"
#include "talkpane/messageview/chat_rich_edit.h"

namespace talkpane {
namespace {

constexpr UINT_PTR kShowTimer = 25;
constexpr UINT_PTR kGraceTimer = 32;
constexpr UINT_PTR kWatchTimer = 33;

// The pointer still rests on the link: the band between link and popup starts below it.
bool OnLink(const CChatRichEdit* view, const POINT& cursor) { return view && view->OnHoveredStockLink(cursor); }

}  // namespace

StockLinkPopup::StockLinkPopup(CWnd& window, ServiceSource services)
    : m_window(window), m_services(std::move(services)) {}

StockLinkPopup::~StockLinkPopup() = default;

void StockLinkPopup::Cancel() {
  m_window.KillTimer(kShowTimer);
  m_pending = false;
  if (m_popup && m_popup->m_hWnd) m_popup->Hide();
}

void StockLinkPopup::Hover(CChatRichEdit& view, DWORD stockId) {
  CRect rect;
  if (!view.GetStockTipRect(&rect)) return;
  // The popup is a top-level window: the link's place on the screen, the band 10 to 20
  // pixels below the pointer.
  view.ClientToScreen(&rect);
  POINT cursor{};
  (void)GetCursorPos(&cursor);
  rect.top = cursor.y + 10;
  rect.bottom = cursor.y + 20;
  const bool showing = m_popup && m_popup->m_hWnd && m_popup->IsWindowVisible() && m_stockId == stockId;
  // Repeated hovers over the same link must not restart the half second, nor reopen a popup
  // already showing that stock.
  if (m_pending || showing) return;
  if (!m_popup) m_popup = std::make_unique<CChatStockInfoDlg>(&m_window, m_services);
  m_popup->SetStock(stockId, rect.left, rect.bottom);
  m_stockId = stockId;
  // Kept for the watch timer, which takes the width and the 10 pixel height of the band from it.
  m_anchor = rect;
  if (m_popup->m_hWnd) {
    m_popup->EnsureQuote();
    m_popup->Reposition();
  }
  m_window.SetTimer(kShowTimer, 500);
  m_pending = true;
  // A grace period left from an earlier link would otherwise hide the popup that is about to open.
  m_window.KillTimer(kGraceTimer);
}

bool StockLinkPopup::OnTimer(UINT_PTR id, CChatRichEdit* view) {
  POINT cursor{};
  (void)GetCursorPos(&cursor);
  switch (id) {
    case kShowTimer: {
      m_window.KillTimer(kShowTimer);
      m_pending = false;
      if (!m_popup) return true;
      // Noted before opening and given back afterwards, so that typing goes on where it was.
      CWnd* focus = CWnd::GetFocus();
      (void)m_popup->Open();
      m_popup->Reposition();
      if (view) view->Invalidate();
      if (focus) focus->SetFocus();
      m_window.SetTimer(kWatchTimer, 100);
      return true;
    }
    case kWatchTimer: {
      if (!m_popup || !m_popup->m_hWnd) {
        m_window.KillTimer(kWatchTimer);
        return true;
      }
      CRect popup;
      m_popup->GetWindowRect(&popup);
      // The way from link to popup: with the popup's top at 320 and a band 10 high it covers y
      // from 305 to 314. The popup itself is not included, so a pointer resting on it leads to the
      // grace timer, which finds it there and starts the watch again.
      const CRect bridge(popup.left, popup.top - 5 - m_anchor.Height(), popup.left + m_anchor.Width(), popup.top - 5);
      if (bridge.PtInRect(cursor) || OnLink(view, cursor)) return true;
      m_window.KillTimer(kShowTimer);
      m_pending = false;
      m_window.SetTimer(kGraceTimer, 1000);
      m_window.KillTimer(kWatchTimer);
      return true;
    }
    case kGraceTimer: {
      m_window.KillTimer(kGraceTimer);
      if (!m_popup || !m_popup->m_hWnd) return true;
      CRect popup;
      m_popup->GetWindowRect(&popup);
      // The pointer is looked at only when the second is over, so leaving and coming back in
      // between keeps the popup open.
      if (popup.PtInRect(cursor) || OnLink(view, cursor))
        m_window.SetTimer(kWatchTimer, 100);
      else
        m_popup->Hide();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace talkpane
