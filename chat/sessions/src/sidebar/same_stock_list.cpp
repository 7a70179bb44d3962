/*
 * Draws stock rows and reports mouse activity on them to the parent window. SetData keeps the
 * array, and Paint reads the texts of each row from it through GetRowTexts and the stock services,
 * so a repaint picks up current quotes. InitColumns has to run before the first paint, because the
 * column rectangles are empty until then. The mouse position is turned into a row by RowAt, which
 * serves hovering and clicks alike.
 */
#include "sidebar/same_stock_list.h"

#include <utility>

#include "interfaces/stock.h"
#include "interfaces/stock_reference.h"
#include "port/ui/gdi.h"
#include "shared/base_data.h"
#include "sidebar/stock_entry_record.h"

using namespace Qt::StringLiterals;

namespace talkpane {

namespace {

constexpr DWORD kNoTradeTime = 0xFFFFFFFF;

// Price and change from the market's last data; false leaves them "-".
bool QuoteTexts(const ServiceSource& services, DWORD index, StockRowTexts& texts) {
  ComPtr<IStockMarket> market = FindService<IStockMarket>(services);
  ComPtr<IBaseData> quote;
  if (!market || FAILED(market->GetMarketData(index, quote.Put())) || !quote) return false;
  BOOL noPrice = FALSE;
  if (SUCCEEDED(market->IsLastPxZero(quote.get(), &noPrice)) && noPrice) return false;
  // Preset to the "no time" value, so a quote without a trade time is treated as having no data.
  DWORD tradeTime = kNoTradeTime;
  if (FAILED(quote->GetDword(u"dwStkTxtime", &tradeTime)) || tradeTime == kNoTradeTime) return false;
  DWORD price = 0;
  INT change = 0;
  (void)quote->GetDword(u"dwLastPx", &price);
  (void)quote->GetInt(u"nUpDecline", &change);
  // Both values come in thousandths: a price of 12340 becomes "12.34" and a change of -1250
  // becomes "-1.25%".
  texts.price = QString::asprintf("%.2f", price / 1000.0);
  texts.change = QString::asprintf("%.2f", change / 1000.0) + u"%"_s;
  // Negative numbers bring their own minus, but the plus must be added, since StockChangeColour
  // goes by the first character. The raw value decides: a change of 4 reads "+0.00%" and is still
  // red, while 0 has no sign and is black.
  if (change > 0) texts.change.prepend(u'+');
  return true;
}

}  // namespace

StockRowTexts StockRowTextsOf(const ServiceSource& services, IBaseData* element) {
  StockRowTexts texts;
  StockEntry entry;
  // A null or unreadable element gives the default texts: an empty name and "-" twice.
  if (!element || FAILED(StockEntryFromData(entry, element))) return texts;
  ComPtr<IStockReference> reference = FindService<IStockReference>(services);
  DWORD index = 0;
  if (FAILED(QueryStockEntry(reference.get(), entry, &index))) {
    texts.name = entry.code;
    return texts;
  }
  ComPtr<IBaseData> record;
  if (SUCCEEDED(reference->GetStkRefData(index, record.Put())) && record)
    (void)BaseData::GetStr(record.get(), u"strStockName", texts.name);
  (void)QuoteTexts(services, index, texts);
  // Price and change start as "-", so a row with a name but no quote keeps its name; a missing
  // name is replaced by the code.
  if (texts.name.isEmpty() || texts.price.isEmpty() || texts.change.isEmpty()) texts.name = entry.code;
  return texts;
}

COLORREF StockChangeColour(const QString& change) {
  if (change.startsWith(u'+')) return RGB(228, 35, 35);
  if (change.startsWith(u'-')) return RGB(5, 110, 2);
  return RGB(0, 0, 0);
}

}  // namespace talkpane

using namespace talkpane;

CSameStockList::CSameStockList(ServiceSource services) : m_services(std::move(services)) {}
CSameStockList::~CSameStockList() = default;

void CSameStockList::SetData(IBaseArray* rows) {
  if (!rows) return;
  m_rows = ComPtr<IBaseArray>(rows);
  UINT count = 0;
  if (FAILED(rows->GetCount(&count)) || count == 0) return;
  m_rowCount = int(count);
  Invalidate();
}

void CSameStockList::GetRowTexts(int row, QString& name, QString& price, QString& change) const {
  StockRowTexts texts;
  ComPtr<IBaseData> element;
  // Rows outside the count and failed reads fall through with the default texts, so the caller's
  // strings are overwritten in every case.
  if (m_rows && row >= 0 && row < m_rowCount && SUCCEEDED(m_rows->GetData(UINT(row), element.Put())))
    texts = StockRowTextsOf(m_services, element.get());
  name = texts.name;
  price = texts.price;
  change = texts.change;
}

void CSameStockList::InitColumns() {
  CRect client;
  GetClientRect(&client);
  // The rectangles describe row 0; Paint shifts them down for the others. In a client area 140
  // pixels wide the change column runs from 85 to 135.
  m_nameRect = {client.left + 1, 0, client.left + 55, kStockRowHeight};
  m_priceRect = {client.left + 56, 0, client.left + 84, kStockRowHeight};
  m_changeRect = {client.left + 85, 0, client.right - 5, kStockRowHeight};
  m_hoverRow = -1;
  Invalidate();
}

int CSameStockList::RowAt(int y) const {
  const int row = y / kStockRowHeight;
  // The test of y is needed because integer division rounds towards zero: -5 / 17 is 0 and would
  // hit the first row. A y of 40 gives row 2.
  return y >= 0 && row < m_rowCount ? row : -1;
}

void CSameStockList::SetHoverRow(int row) {
  // Repeated hover messages over the same row end here without a repaint.
  if (row == m_hoverRow) return;
  m_hoverRow = row;
  Invalidate();
}

void CSameStockList::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(client, kStockListBack);
  dc->SetBkMode(TRANSPARENT);
  for (int row = 0; row < m_rowCount; ++row) {
    QString name, price, change;
    GetRowTexts(row, name, price, change);
    const int top = row * kStockRowHeight;
    // Moves a column rectangle to this row; row 2 lies 34 pixels lower.
    const auto moved = [top](RECT rect) { return CRect(rect.left, rect.top + top, rect.right, rect.bottom + top); };
    CFont font;
    // The underline argument is true for the row under the mouse, and this font is used for the
    // name alone.
    font.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, row == m_hoverRow, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"_s);
    CFont plain;
    plain.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"_s);
    constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    CFont* old = dc->SelectObject(&font);
    dc->SetTextColor(RGB(30, 82, 223));
    dc->DrawText(name, moved(m_nameRect), kLine);
    dc->SelectObject(&plain);
    dc->SetTextColor(StockChangeColour(change));
    dc->DrawText(price, moved(m_priceRect), kLine);
    dc->DrawText(change, moved(m_changeRect), kLine | DT_RIGHT);
    // The previous font goes back in before the two local fonts are destroyed at the end of the
    // loop body; a font must not be deleted while a device context holds it.
    dc->SelectObject(old);
  }
}

LRESULT CSameStockList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) Paint(dc);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so erasing first would just add flicker.
      return 1;
    case WM_MOUSEMOVE: {
      // Windows ends a tracking request once it has sent the hover or leave message, so each mouse
      // move asks again. Hover is reported after 10 milliseconds of rest.
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, GetSafeHwnd(), 10};
      ::TrackMouseEvent(&track);
      break;
    }
    case WM_MOUSEHOVER: {
      // The mouse messages go to this child window, so the parent learns of the hover through its
      // own message.
      if (CWnd* parent = GetParent()) parent->SendMessage(kMsgStockListHover);
      const int row = RowAt(GET_Y_LPARAM(lParam));
      if (row >= 0) ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
      SetHoverRow(row);
      return 0;
    }
    case WM_MOUSELEAVE:
      if (CWnd* parent = GetParent()) parent->SendMessage(kMsgStockListLeave);
      SetHoverRow(-1);
      return 0;
    case WM_LBUTTONDOWN: {
      // The row sent counts from the top of this list; the parent adds its own scroll offset to
      // find the stock.
      const int row = RowAt(GET_Y_LPARAM(lParam));
      if (row >= 0)
        if (CWnd* parent = GetParent()) parent->SendMessage(kMsgStockListClick, WPARAM(row));
      break;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
