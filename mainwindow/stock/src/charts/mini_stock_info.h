// The finance page of the stock card: bars of the net assets and net profits of the stock's
// last five reports on two scales, a legend with the units, and the titles of its news.
#pragma once

#include <memory>

#include "charts/finance_figures.h"
#include "charts/view_links.h"
#include "port/ui/dialog.h"
#include "port/visibility.h"

class CBrush;
class CFont;

class ZV_TEST_API CMiniStockInfo : public CDialog {
 public:
  static constexpr UINT kTemplate = 6115;

  explicit CMiniStockInfo(CWnd* parent, stockcharts::ViewLinks links = stockcharts::DefaultViewLinks());
  ~CMiniStockInfo() override;

  BOOL OnInitDialog() override;
  // Shows the stock's figures and news; stock index 0 shows empty axes and no news.
  void OpenStock(DWORD stockIndex);
  DWORD GetStock() const { return m_stockIndex; }
  // Reads the figures and news afresh and draws them on the client rectangle, over the
  // background the erase left.
  void Paint(CDC* dc, const CRect& client);
  // The view's own background: red text background on the white brush made at initialisation.
  const CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT kind) override;

  const stockcharts::FinanceScales& Scales() const { return m_scales; }

  static constexpr COLORREF kAssetColour = 0x66CCFF;
  static constexpr COLORREF kProfitColour = 0xFF9900;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct NewsLine {
    QString title;
    QString media;
  };

  void LoadAssets();
  void LoadNews();
  void PaintScale(CDC* dc, const stockcharts::FinanceAxis& axis, int left, int top, int right);
  void PaintFrame(CDC* dc, const CRect& chart);
  void PaintBars(CDC* dc, const CRect& chart);
  void PaintLegend(CDC* dc, const CRect& chart);
  void PaintNews(CDC* dc, const CRect& client);

  stockcharts::ViewLinks m_links;
  DWORD m_stockIndex = 0;
  stockcharts::FinanceScales m_scales;
  std::vector<stockcharts::AssetRecord> m_assets;
  std::vector<NewsLine> m_news;
  std::unique_ptr<CFont> m_largeFont;
  std::unique_ptr<CFont> m_smallFont;
  std::unique_ptr<CBrush> m_background;
};
