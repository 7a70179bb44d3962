// The finance page of the stock card.
#include "charts/mini_stock_info.h"

#include "charts/chart_drawing.h"
#include "interfaces/stock.h"
#include "port/ui/gdi.h"
#include "port/ui/winuser.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace stockcharts;

namespace {

constexpr COLORREF kFrameGrey = 0xC8C8C8;
constexpr COLORREF kTextBackground = 0x0000FF;
constexpr int kChartHeight = 120;

std::unique_ptr<CFont> MakeFont(int height) {
  constexpr BYTE kAnsiCharset = 0;
  constexpr BYTE kSwissFamily = 0x20;
  auto font = std::make_unique<CFont>();
  (void)font->CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, kAnsiCharset, 0, 0, 0, kSwissFamily, u"宋体"_s);
  return font;
}

}  // namespace

CMiniStockInfo::CMiniStockInfo(CWnd* parent, ViewLinks links)
    : CDialog(kTemplate, parent), m_links(std::move(links)), m_largeFont(MakeFont(12)), m_smallFont(MakeFont(10)) {
  m_templateStyle = WS_CHILD;
}

CMiniStockInfo::~CMiniStockInfo() {
  // The window goes while this object is still whole, since messages sent during its destruction
  // can reach handlers that use the members.
  if (m_hWnd) DestroyWindow();
}

BOOL CMiniStockInfo::OnInitDialog() {
  CDialog::OnInitDialog();
  m_background = std::make_unique<CBrush>(kWhite);
  return TRUE;
}

const CBrush* CMiniStockInfo::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  // The brush exists only after OnInitDialog; until then, and for other control kinds, the base
  // class decides. The dialog keeps ownership of the returned brush.
  if (kind != CTLCOLOR_DLG || !m_background) return CDialog::OnCtlColor(dc, control, kind);
  dc->SetBkColor(kTextBackground);
  return m_background.get();
}

void CMiniStockInfo::OpenStock(DWORD stockIndex) {
  m_stockIndex = stockIndex;
  // LoadAssets passes the previous scales on to ScaleFinance, so they are reset here to keep one
  // stock's scale from entering the next one's. The data itself is loaded at the next paint.
  m_scales = {};
  if (m_hWnd) Invalidate();
}

void CMiniStockInfo::LoadAssets() {
  m_assets.clear();
  const auto assets = FindService<IStkAssetInfo>(m_links.services);
  ComPtr<IBaseArray> list;
  // With stock 0, no service or a failed call the list stays empty, and the page is drawn without
  // bars.
  if (m_stockIndex != 0 && assets && SUCCEEDED(assets->GetAssetInfoData(WORD(m_stockIndex), list.Put())))
    m_assets = LastAssetRecords(list.get());
  m_scales = ScaleFinance(m_assets, m_scales);
}

void CMiniStockInfo::LoadNews() {
  m_news.clear();
  const auto news = FindService<IStkInfoMine>(m_links.services);
  ComPtr<IBaseArray> list;
  if (m_stockIndex == 0 || !news || FAILED(news->GetInfoMineData(WORD(m_stockIndex), list.Put())) || !list) return;
  UINT count = 0;
  (void)list->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    // An unreadable entry is skipped and the rest are still listed.
    if (FAILED(list->GetData(i, item.Put())) || !item) continue;
    NewsLine line;
    (void)BaseData::GetStr(item.get(), u"strTitle", line.title);
    (void)BaseData::GetStr(item.get(), u"strMedia", line.media);
    m_news.push_back(line);
  }
}

void CMiniStockInfo::PaintScale(CDC* dc, const FinanceAxis& axis, int left, int top, int right) {
  // Five labels cover the axis from top to bottom: a range of 0 to 8 gives 8, 6, 4, 2 and 0. They
  // stand 30 pixels apart, like the lines of PaintFrame. A negative maximum writes 0 in all five
  // rows.
  const double step = (axis.max - axis.min) * 0.25;
  for (int i = 0; i <= 4; ++i) {
    const double value = axis.max < 0 ? 0 : axis.max - i * step;
    dc->DrawText(QString::asprintf("%2.3lf", value), CRect(left, top + 30 * i, right, top + 20 + 30 * i), 0);
  }
}

void CMiniStockInfo::PaintFrame(CDC* dc, const CRect& chart) {
  CPen grey(PS_SOLID, 1, kFrameGrey);
  CPen black(PS_SOLID, 1, 0x000000);
  CPen dotted(PS_DOT, 1, kFrameGrey);
  // The old pen has to be selected again before the local pens are destroyed, as a pen must not be
  // deleted while a device context holds it.
  CPen* old = dc->SelectObject(&grey);
  dc->MoveTo(chart.left, chart.bottom);
  dc->LineTo(chart.left, chart.top);
  dc->LineTo(chart.right, chart.top);
  dc->LineTo(chart.right, chart.bottom);
  dc->SelectObject(&black);
  // Continues from the lower right corner where the grey outline ended, so the base line alone is
  // black.
  dc->LineTo(chart.left, chart.bottom);
  dc->SelectObject(&dotted);
  for (int rise = 30; rise <= 90; rise += 30) {
    dc->MoveTo(chart.left, chart.bottom - rise);
    dc->LineTo(chart.right, chart.bottom - rise);
  }
  dc->SelectObject(old);
}

void CMiniStockInfo::PaintBars(CDC* dc, const CRect& chart) {
  const CBrush assetBrush(kAssetColour);
  const CBrush profitBrush(kProfitColour);
  QString label;
  const int bottom = chart.bottom;
  // At most five records, in columns of 40 pixels, fit the chart's width of 201. For the third
  // record x is 80 from the left edge, its asset bar spans 87 to 102 and its profit bar 102 to
  // 117.
  for (size_t k = 0; k < m_assets.size() && k < 5; ++k) {
    const AssetRecord& record = m_assets[k];
    const int x = chart.left + 40 * int(k);
    // The previous label is an input for the next one, so the records must be walked in order.
    label = QuarterLabel(record.date, label);
    dc->DrawText(label, CRect(x + 10, bottom + 10, x + 40, bottom + 30), 0);
    const int assetTop = FinanceBarTop(record.netAsset, m_scales.asset, bottom, kChartHeight);
    dc->FillRect(CRect(x + 7, assetTop, x + 22, bottom), &assetBrush);
    const int profitTop = FinanceBarTop(record.netProfit, m_scales.profit, bottom, kChartHeight);
    dc->FillRect(CRect(x + 22, profitTop, x + 37, bottom), &profitBrush);
  }
}

void CMiniStockInfo::PaintLegend(CDC* dc, const CRect& chart) {
  const int bottom = chart.bottom;
  dc->FillSolidRect(CRect(chart.left, bottom + 30, chart.left + 10, bottom + 40), kAssetColour);
  dc->FillSolidRect(CRect(chart.left + 115, bottom + 30, chart.left + 125, bottom + 40), kProfitColour);
  // This font stays selected for the news lines that follow; Paint restores the caller's font at
  // the end.
  dc->SelectObject(m_largeFont.get());
  dc->DrawText(u"净资产"_s + UnitSuffix(m_scales.asset.exponent),
               CRect(chart.left + 15, bottom + 30, chart.left + 105, bottom + 50), 0);
  dc->DrawText(u"净利润"_s + UnitSuffix(m_scales.profit.exponent),
               CRect(chart.left + 130, bottom + 30, chart.left + 230, bottom + 50), 0);
}

void CMiniStockInfo::PaintNews(CDC* dc, const CRect& client) {
  CRect line = client;
  // Starts below the legend, whose text ends 185 pixels under the client's top.
  line.top += 200;
  line.left += 5;
  for (const NewsLine& news : m_news) {
    // Titles come from the servers: plain text, no prefix characters.
    dc->DrawText(news.title, line, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    line.top += 18;
    // Checked after the step, so the last title drawn may be cut off by the lower edge.
    if (line.top > line.bottom) break;
  }
}

void CMiniStockInfo::Paint(CDC* dc, const CRect& client) {
  // Loading comes first because the axis labels, bars and legend all use the scales it computes.
  LoadAssets();
  LoadNews();
  CFont* oldFont = dc->SelectObject(m_smallFont.get());
  dc->SetBkMode(TRANSPARENT);
  const CRect chart(client.left + 37, client.top + 15, client.left + 238, client.top + 135);
  dc->SetTextColor(kAssetColour);
  PaintScale(dc, m_scales.asset, client.left + 6, client.top + 10, client.left + 51);
  PaintFrame(dc, chart);
  dc->SetTextColor(kProfitColour);
  PaintScale(dc, m_scales.profit, chart.right + 2, client.top + 10, chart.right + 47);
  PaintBars(dc, chart);
  PaintLegend(dc, chart);
  PaintNews(dc, client);
  dc->SelectObject(oldFont);
}

LRESULT CMiniStockInfo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      // The message carries a CDC pointer in wParam here, not a device context handle. With null
      // nothing is painted, yet the message counts as handled.
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) {
        CRect client;
        GetClientRect(&client);
        Paint(dc, client);
      }
      return 0;
    case WM_ERASEBKGND:
      // As a dialog erases: with the brush its own colour message gives.
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) {
        if (const CBrush* brush = OnCtlColor(dc, this, CTLCOLOR_DLG)) {
          CRect client;
          GetClientRect(&client);
          dc->FillRect(client, brush);
        }
      }
      return TRUE;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
