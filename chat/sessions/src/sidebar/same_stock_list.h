// The rows of the shared-stock window: per stock its name, last price and change in per cent,
// the price and change coloured by the change's sign. Rows are 17 pixels high; the list tells
// its parent of hovering (1025), leaving (1026) and a clicked row (1027, the row as WPARAM).
#pragma once

#include <QString>

#include "module/talkpane_service.h"
#include "port/com.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseArray;
struct IBaseData;

namespace talkpane {

inline constexpr UINT kMsgStockListHover = WM_USER + 1;
inline constexpr UINT kMsgStockListLeave = WM_USER + 2;
inline constexpr UINT kMsgStockListClick = WM_USER + 3;
inline constexpr int kStockRowHeight = 17;
inline constexpr COLORREF kStockListBack = RGB(226, 229, 234);

struct StockRowTexts {
  QString name;
  QString price = QStringLiteral("-");
  QString change = QStringLiteral("-");
};

// The texts of one stock key ("dwMarketType", "strStockCode"): the reference data's name and the
// market's last price and change, both found through `services`; a stock the reference does not
// know shows its code and "-".
ZV_TEST_API StockRowTexts StockRowTextsOf(const ServiceSource& services, IBaseData* element);
// Red for a rise ("+"), green for a fall ("-"), else black.
ZV_TEST_API COLORREF StockChangeColour(const QString& change);

}  // namespace talkpane

class ZV_TEST_API CSameStockList : public CWnd {
 public:
  explicit CSameStockList(ServiceSource services = talkpane::PlatformService);
  ~CSameStockList() override;

  // Takes the rows; a missing array changes nothing, an empty one keeps the row count.
  void SetData(IBaseArray* rows);
  int RowCount() const { return m_rowCount; }
  int HoverRow() const { return m_hoverRow; }
  // The texts of a row; an unknown row gives an empty name and "-".
  void GetRowTexts(int row, QString& name, QString& price, QString& change) const;
  // Lays the three text columns out over the client width.
  void InitColumns();

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int RowAt(int y) const;
  void SetHoverRow(int row);
  void Paint(CDC* dc);

  ComPtr<IBaseArray> m_rows;
  int m_rowCount = 0;
  int m_hoverRow = -1;
  RECT m_nameRect{};
  RECT m_priceRect{};
  RECT m_changeRect{};
  ServiceSource m_services;  // where the stock reference and the market are found
};
