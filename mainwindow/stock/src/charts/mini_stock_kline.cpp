// The day K-line page of the stock card.
#include "charts/mini_stock_kline.h"

#include "interfaces/stock.h"
#include "port/ui/gdi.h"
#include "port/ui/winuser.h"

CMiniStockKLine::CMiniStockKLine(CWnd* parent, stockcharts::ViewLinks links)
    : CDialog(kTemplate, parent),
      m_links(std::move(links)),
      m_chart(m_links.services, m_links.indicators),
      m_dayKLineSink(CreateMemberSink<homedeck::stock::CDayKLineSink<CMiniStockKLine>>(this)),
      m_loginSink(CreateMemberSink<homedeck::stock::CStockLoginSink<CMiniStockKLine>>(this)) {
  m_templateStyle = WS_CHILD;
  m_dayKLineSink->m_callback1 = &CMiniStockKLine::OnDayKLineDataUpdate;
  m_loginSink->m_callback3 = &CMiniStockKLine::OnLoginSucceeded;
}

// Both sinks hold a pointer to this object, so they are released before the window and the members
// go away.
CMiniStockKLine::~CMiniStockKLine() {
  // The sinks stay registered; cut loose, they ignore later notices.
  ReleaseCallbackSink(m_loginSink);
  ReleaseCallbackSink(m_dayKLineSink);
  // Done here, not left to the base class, so that messages sent during destruction still find
  // this class's WindowProc and a living chart.
  if (m_hWnd) DestroyWindow();
}

BOOL CMiniStockKLine::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_links.registerSink)
    (void)m_links.registerSink(uuidof<IStockLoginEvent>(), static_cast<IStockLoginEvent*>(m_loginSink.get()));
  return TRUE;
}

// May be called before the window exists: the stock is stored and passed to the chart at once, and
// only the repaint request needs a handle.
void CMiniStockKLine::OpenStock(DWORD stockIndex) {
  m_stockIndex = stockIndex;
  m_chart.SetStock(stockIndex);
  if (m_hWnd) Invalidate();
}

// The layout is worked out again at each paint, so a changed client size needs no handler of its
// own. The background goes first because the panes are drawn over it.
void CMiniStockKLine::Paint(CDC* dc, const CRect& client) {
  m_chart.Layout(client.left, client.top, client.right, client.bottom);
  m_chart.PaintBackground(dc);
  m_chart.PaintIndicatorPanes(dc);
  m_chart.PaintKPane(dc);
}

HRESULT CMiniStockKLine::OnLoginSucceeded(LONG, LONG succeededLogins) {
  // Only the first stock login since the stock service started subscribes to the day K-lines.
  if (succeededLogins == 1 && m_links.registerSink)
    (void)m_links.registerSink(uuidof<IStkDayKLineSink>(), static_cast<IStkDayKLineSink*>(m_dayKLineSink.get()));
  return 0;
}

HRESULT CMiniStockKLine::OnDayKLineDataUpdate(WORD, DWORD, DWORD, IBaseArray*) {
  return 0;  // the chart reads the records again at its next paint
}

LRESULT CMiniStockKLine::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      // The device context arrives in wParam. Without one nothing is drawn, but the message still
      // counts as handled.
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) {
        CRect client;
        GetClientRect(&client);
        Paint(dc, client);
      }
      return 0;
    case WM_LBUTTONDOWN: {
      CRect client;
      GetClientRect(&client);
      // The coordinates are signed, so a point left of or above the client area is negative and
      // fails the test. Stock index 0 has no page to open.
      if (m_stockIndex != 0 && m_links.openEntry && client.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
        m_links.openEntry(stockcharts::StockEntry::Chart105002, m_stockIndex);
      // The click still goes on to the base class after the page has been opened.
      break;
    }
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
