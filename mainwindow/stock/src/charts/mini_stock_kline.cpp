// The day K-line page of the stock card.
#include "charts/mini_stock_kline.h"

#include "interfaces/stock.h"
#include "port/ui/gdi.h"
#include "port/ui/winuser.h"

// Hears the day K-line notices for its view until the view lets go.
class CMiniStockKLine::DayKLineSink final : public ComObject<DayKLineSink, SingleThreadCount, IStkDayKLineSink> {
 public:
  explicit DayKLineSink(CMiniStockKLine* owner) : m_owner(owner) {}
  void Unbind() { m_owner = nullptr; }
  HRESULT OnDayKLineDataUpdate(WORD index, DWORD firstDate, DWORD lastDate, IBaseArray* records) override {
    return m_owner ? m_owner->OnDayKLineDataUpdate(index, firstDate, lastDate, records) : 0;
  }

 private:
  ~DayKLineSink() override = default;
  CMiniStockKLine* m_owner;
};

// Hears the stock login's progress for its view until the view lets go.
class CMiniStockKLine::LoginSink final : public ComObject<LoginSink, SingleThreadCount, IStockLoginEvent> {
 public:
  explicit LoginSink(CMiniStockKLine* owner) : m_owner(owner) {}
  void Unbind() { m_owner = nullptr; }
  HRESULT OnLoginStart() override { return 0; }
  HRESULT OnLoginEnd() override { return 0; }
  HRESULT OnLoginSucceeded(LONG reserved, LONG succeededLogins) override {
    return m_owner ? m_owner->OnLoginSucceeded(reserved, succeededLogins) : 0;
  }

 private:
  ~LoginSink() override = default;
  CMiniStockKLine* m_owner;
};

CMiniStockKLine::CMiniStockKLine(CWnd* parent, stockcharts::ViewLinks links)
    : CDialog(kTemplate, parent),
      m_links(std::move(links)),
      m_chart(m_links.services, m_links.indicators),
      m_dayKLineSink(DayKLineSink::Make(this)),
      m_loginSink(LoginSink::Make(this)) {
  m_templateStyle = WS_CHILD;
}

CMiniStockKLine::~CMiniStockKLine() {
  // The sinks stay registered; unbound, they ignore later notices.
  m_loginSink->Unbind();
  m_dayKLineSink->Unbind();
  if (m_hWnd) DestroyWindow();
}

BOOL CMiniStockKLine::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_links.registerSink)
    (void)m_links.registerSink(uuidof<IStockLoginEvent>(), static_cast<IStockLoginEvent*>(m_loginSink.get()));
  return TRUE;
}

void CMiniStockKLine::OpenStock(DWORD stockIndex) {
  m_stockIndex = stockIndex;
  m_chart.SetStock(stockIndex);
  if (m_hWnd) Invalidate();
}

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
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) {
        CRect client;
        GetClientRect(&client);
        Paint(dc, client);
      }
      return 0;
    case WM_LBUTTONDOWN: {
      CRect client;
      GetClientRect(&client);
      if (m_stockIndex != 0 && m_links.openEntry && client.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
        m_links.openEntry(stockcharts::StockEntry::Chart105002, m_stockIndex);
      break;
    }
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
