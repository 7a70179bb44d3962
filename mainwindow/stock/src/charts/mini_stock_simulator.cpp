// The intraday page of the stock card.
#include "charts/mini_stock_simulator.h"

#include "charts/chart_drawing.h"
#include "charts/intraday_chart.h"
#include "interfaces/stock.h"
#include "interfaces/stock_reference.h"
#include "lookkit/drawing.h"
#include "port/ui/gdi.h"
#include "port/ui/winuser.h"
#include "shared/base_data.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

namespace {

// The axis font, made anew for each use.
void MakeAxisFont(CFont& font) {
  constexpr BYTE kProofQuality = 2;
  (void)font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, kProofQuality, 0, u"楷体"_s);
}

// True when a notice's index list holds the stock. An empty list gives false, so the notice is
// ignored.
bool Names(IBaseArray* indexes, DWORD stockIndex) {
  for (const DWORD index : BaseData::DwordsOf(indexes))
    if (index == stockIndex) return true;
  return false;
}

}  // namespace

CMiniStockSimulator::CMiniStockSimulator(CWnd* parent, stockcharts::ViewLinks links)
    : CDialog(kTemplate, parent),
      m_links(std::move(links)),
      m_minuteSink(CreateMemberSink<homedeck::stock::CMinuteSink<CMiniStockSimulator>>(this)),
      m_radarSink(CreateMemberSink<homedeck::stock::CRadarSink<CMiniStockSimulator>>(this)) {
  m_templateStyle = WS_CHILD;
  // Both handlers are set before OnInitDialog registers the sinks, so no notice can meet a sink
  // without its target.
  m_minuteSink->m_callback1 = &CMiniStockSimulator::OnMinuteDataUpdated;
  m_radarSink->m_callback1 = &CMiniStockSimulator::OnRadarChartDataUpdate;
}

CMiniStockSimulator::~CMiniStockSimulator() {
  // The flag is set only when OnInitDialog ran with a register link, so a page that was never
  // initialised unregisters nothing. Unregistering comes before the release below, while the sink
  // pointers are still valid.
  if (m_registered && m_links.unregisterSink) {
    m_links.unregisterSink(uuidof<IStockMinuteEvent>(), static_cast<IStockMinuteEvent*>(m_minuteSink.get()));
    m_links.unregisterSink(uuidof<IStockRadarChartSink>(), static_cast<IStockRadarChartSink*>(m_radarSink.get()));
  }
  ReleaseCallbackSink(m_minuteSink);
  ReleaseCallbackSink(m_radarSink);
  if (m_hWnd) DestroyWindow();
}

BOOL CMiniStockSimulator::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_links.registerSink) {
    // Set without looking at the results of the two registrations, so the destructor unregisters
    // both sinks even if one of them was refused.
    m_registered = true;
    (void)m_links.registerSink(uuidof<IStockMinuteEvent>(), static_cast<IStockMinuteEvent*>(m_minuteSink.get()));
    (void)m_links.registerSink(uuidof<IStockRadarChartSink>(), static_cast<IStockRadarChartSink*>(m_radarSink.get()));
  }
  m_minutes.Clear();
  return TRUE;
}

// Clears the previous stock's minutes, price and scores before asking the services, so whatever
// they cannot deliver shows as empty and not as the old stock's data. Index 0 stops after the
// clearing.
void CMiniStockSimulator::OpenStock(DWORD stockIndex) {
  m_stockIndex = stockIndex;
  m_minutes.Clear();
  m_referencePrice = 0;
  m_scores = {};
  if (stockIndex != 0) {
    const auto minute = FindService<IStockMinute>(m_links.services);
    const auto market = FindService<IStockMarket>(m_links.services);
    ComPtr<IBaseArray> records;
    // Both services are needed: the records come from one, and the market time that limits how
    // many are used comes from the other.
    if (minute && market && SUCCEEDED(minute->GetMinuteDataList(stockIndex, records.Put()))) {
      DWORD time = 0;
      // The market time decides how many records are taken. At 10:00 local time the index is
      // (36000 - 34200) / 60 = 30, so records 0 to 29 fill slots 0 to 29. If the time cannot be
      // had, the limit is 0 and the table stays empty.
      const HRESULT known = market->GetMarketTime(&time);
      (void)m_minutes.Reload(records.get(), known >= 0 ? stockcharts::MinuteIndexOfTime(time) : 0);
    }
    ReadReferencePrice();
    ReadScores();
  }
  if (m_hWnd) Invalidate();
}

void CMiniStockSimulator::ReadReferencePrice() {
  DWORD preClose = 0;
  const auto reference = FindService<IStockReference>(m_links.services);
  // Set back to 0 on failure, whatever the call may have left in the variable.
  if (!reference || FAILED(reference->GetPreClosePx(m_stockIndex, &preClose))) preClose = 0;
  // The service counts in thousandths of a currency unit: 12340 becomes 12.34.
  m_referencePrice = float(preClose / 1000.0);
}

// Scores are replaced only when a record was obtained; otherwise the present ones stay. OpenStock
// therefore resets them before calling this.
void CMiniStockSimulator::ReadScores() {
  const auto radar = FindService<IStockRadarChart>(m_links.services);
  ComPtr<IBaseData> record;
  if (radar && SUCCEEDED(radar->GetRadarChartData(WORD(m_stockIndex), record.Put())) && record)
    m_scores = stockcharts::ReadRadarScores(record.get());
}

HRESULT CMiniStockSimulator::OnMinuteDataUpdated(DWORD stockIndex, IBaseArray* records) {
  // Notices for other stocks are dropped, and so is everything while the empty view is shown.
  if (m_stockIndex == 0 || stockIndex != m_stockIndex) return 0;
  if (FindService<IStockMarket>(m_links.services)) {
    // Only lack of memory ends the update here, before the price is read and a repaint is asked
    // for. Records written before the failing one stay in the table.
    if (m_minutes.Apply(records) == E_OUTOFMEMORY) return E_OUTOFMEMORY;
  }
  ReadReferencePrice();
  if (m_hWnd) Invalidate();
  return 0;
}

HRESULT CMiniStockSimulator::OnRadarChartDataUpdate(IBaseArray* indexes) {
  // The notice only names the stocks whose scores changed; the scores themselves are fetched again
  // from the service.
  if (m_stockIndex == 0 || !Names(indexes, m_stockIndex)) return 0;
  ReadScores();
  if (m_hWnd) Invalidate();
  return 0;
}

void CMiniStockSimulator::PaintTimeAxis(CDC* dc) {
  dc->FillSolidRect(kChartRect, stockcharts::kWhite);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(stockcharts::kRed);
  CFont font;
  MakeAxisFont(font);
  CFont* old = dc->SelectObject(&font);
  // The chart is 240 pixels wide for 240 trading minutes, so a quarter is 60 pixels or one hour.
  // The marks fall at x = 38, 98, 158 and 218. The lunch break takes no width, which puts 14:00
  // only one quarter after 11:30.
  const int quarter = kChartRect.Width() / 4;
  const struct {
    QString text;
    int x;
  } marks[] = {{u"9:30"_s, kChartRect.left},
               {u"10:30"_s, kChartRect.left + quarter},
               {u"11:30"_s, kChartRect.left + 2 * quarter},
               {u"14:00"_s, kChartRect.left + 3 * quarter},
               {u"15:00"_s, kChartRect.right - 8}};
  for (const auto& mark : marks)  // centred on x
    dc->TextOut(mark.x - dc->GetTextExtent(mark.text).cx / 2, kChartRect.bottom, mark.text);
  // The local font must be out of the device context before it is destroyed at the end of the
  // method.
  dc->SelectObject(old);
}

// The order matters: the time axis fills the whole chart rectangle white, so the minute chart has
// to come after it, and the radar shape has to come after its background picture.
void CMiniStockSimulator::Paint(CDC* dc) {
  DrawPicture(PathUtil::GetSkinDir() + u"Main/rander.bmp"_s, dc, kRadarRect.left, kRadarRect.top, kRadarRect.Width(),
              kRadarRect.Height());
  PaintTimeAxis(dc);
  const auto center = FindService<IStockCenter>(m_links.services);
  // Until the stock centre has finished its initialisation, only the empty axis is shown.
  if (center && center->IsInitDone()) {
    CFont font;
    MakeAxisFont(font);
    DrawMinuteChart(dc, m_minutes, kPriceRect, kVolumeRect, m_priceDecimals, m_referencePrice, &font);
  }
  if (m_stockIndex != 0) DrawRadar(dc, m_scores);
}

// The chart ends at y = 160 and the radar starts at 176, so one click opens at most one page.
// Clicks in the gap or the margins open none.
void CMiniStockSimulator::Click(const CPoint& point) {
  if (m_stockIndex == 0 || !m_links.openEntry) return;
  if (kChartRect.PtInRect(point) || kVolumeRect.PtInRect(point))
    m_links.openEntry(stockcharts::StockEntry::Chart105002, m_stockIndex);
  if (kRadarRect.PtInRect(point)) m_links.openEntry(stockcharts::StockEntry::Diagnosis105006, m_stockIndex);
}

LRESULT CMiniStockSimulator::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) Paint(dc);
      return 0;
    case WM_LBUTTONDOWN:
      Click(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      // Falls through to the base class, which also gets the click.
      break;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
