/*
 * Keeps one stock id as the card's state and asks the services for the head texts at each paint,
 * so a quote update or a tab change only has to invalidate the window. OpenForStock hands the
 * stock to the views before it creates the window, and OnInitDialog then loads the pictures,
 * places the tabs and views and picks the intraday tab. Two mouse paths run side by side: resting
 * on or clicking a tab switches the view, and each move restarts the timer that hides the card.
 */
#include "lists/stock_mini_card_dlg.h"

#include <iterator>
#include <tuple>

#include <QWidget>

#include "interfaces/stock_reference.h"
#include "lists/mini_card_views.h"
#include "lookkit/drawing.h"
#include "shared/base_data.h"
#include "shared/path_util.h"
#include "sundrix/app_util.h"

using namespace Qt::StringLiterals;

namespace homedeck::stock {

namespace {

constexpr UINT kHeadFormat = DT_SINGLELINE | DT_END_ELLIPSIS;
// The order is the tab order, since OnPaint indexes the loaded strips by the selected tab.
constexpr UINT kTabStripBitmaps[] = {6208, 6209, 6212};
constexpr UINT kArrowUpBitmap = 6214;
constexpr UINT kArrowDownBitmap = 6215;
constexpr COLORREF kArrowKey = RGB(255, 0, 255);

QString Bitmap(UINT id) { return lookkit::ResourcePath(id, u"bmp"_s); }

COLORREF ChangeColour(LONG change) {
  if (change > 0) return RGB(223, 0, 0);
  if (change < 0) return RGB(0, 151, 39);
  return RGB(73, 72, 72);
}

// The head's texts of a stock: name, price, change and code, with the change's value.
struct HeadTexts {
  QString name, price, change, code;
  LONG changeValue = 0;
};

HeadTexts HeadOf(const ServiceSource& services, DWORD stock) {
  ComPtr<IBaseData> key;
  const auto reference = FindService<IStockReference>(services);
  // Any failure drops the key, so a data object that GetStockKey did not fill is not passed on;
  // the call below then gets null.
  if (!reference || !BaseData::CreateData(key.Put()) || FAILED(reference->GetStockKey(stock, key.get()))) key = nullptr;
  HeadTexts head;
  QString turnover, ratio, average, amount, high, low;
  DWORD last = 0;
  LONG averageMinusReference = 0;
  StkAppUtil::GetStkShowText(key.get(), head.name, head.price, head.change, last, head.changeValue, turnover, ratio,
                             average, averageMinusReference, head.code, amount, high, low);
  return head;
}

}  // namespace

CStockMiniCardDlg::CStockMiniCardDlg(ServiceSource services, std::unique_ptr<MiniCardViews> views)
    : CMyBaseDlg(kTemplateId), m_services(std::move(services)), m_views(std::move(views)) {
  m_nameFont.CreateFont(14, 0, 0, 0, 900, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  m_codeFont.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial"_s);
  m_priceFont.CreateFont(-19, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial"_s);
  m_changeFont.CreateFont(-14, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial"_s);
}

CStockMiniCardDlg::~CStockMiniCardDlg() {
  m_views.reset();  // the views close their windows while the card's still stands
  if (m_hWnd) DestroyWindow();
}

// With a client height of 300 the panel spans 46 to 250 and the tabs 256 to 290, which leaves a
// gap of 6 pixels.
CRect CStockMiniCardDlg::PanelRect() const {
  CRect client;
  GetClientRect(&client);
  return {client.left + 5, kHeadHeight, client.right - 5, client.bottom - 50};
}

BOOL CStockMiniCardDlg::OnInitDialog() {
  static_assert(std::size(kTabStripBitmaps) == std::tuple_size_v<decltype(m_tabStrips)>);
  for (size_t i = 0; i < std::size(kTabStripBitmaps); ++i)
    m_tabStrips[i].LoadFromFile(Bitmap(kTabStripBitmaps[i]), std::nullopt);
  m_arrowUp.LoadFromFile(Bitmap(kArrowUpBitmap), kArrowKey);
  m_arrowDown.LoadFromFile(Bitmap(kArrowDownBitmap), kArrowKey);
  ModifyStyleEx(0, WS_EX_TOOLWINDOW);
  Widget()->setWindowFlag(Qt::Tool);
  Widget()->setAttribute(Qt::WA_ShowWithoutActivating);
  // Has to come before the layout below, which measures the tabs and the panel from the client
  // rectangle.
  SetWindowSize(PathUtil::GetSkinDir() + u"Main/StockMiniCard.bmp"_s, TRUE);
  CMyBaseDlg::OnInitDialog();
  HideButtons();
  CRect client;
  GetClientRect(&client);
  // Tabs are 34-pixel squares side by side: tab 1 spans x from 42 to 76. PtInRect leaves out the
  // right edge, so x = 42 belongs to tab 1 alone.
  for (int i = 0; i < 3; ++i) m_tabs[i] = CRect(8 + 34 * i, client.bottom - 44, 42 + 34 * i, client.bottom - 10);
  if (m_views) {
    m_views->CreateViews(this);
    for (int i = 0; i < 3; ++i)
      if (CWnd* view = m_views->View(i)) view->MoveWindow(PanelRect());
  }
  m_selectedTab = -1;
  SelectTab(MiniCardViews::kIntraday);
  return TRUE;
}

// A later call reuses the window and the tab chosen before. If the window cannot be made, the
// stock is still stored.
void CStockMiniCardDlg::OpenForStock(DWORD stock, POINT at) {
  m_stock = stock;
  if (m_views) m_views->SetStock(stock);
  if (!m_hWnd && !Create(kTemplateId, nullptr)) return;
  SetWindowPos(static_cast<const CWnd*>(nullptr), at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOWNA);
  Invalidate();
}

// A tab outside 0 to 2 hides every view, and OnPaint then draws no strip. A view may be null or
// still without a window, so both are checked.
void CStockMiniCardDlg::SelectTab(int tab) {
  m_selectedTab = tab;
  if (m_views) {
    for (int i = 0; i < 3; ++i)
      if (CWnd* view = m_views->View(i); view && view->GetSafeHwnd()) view->ShowWindow(i == tab ? SW_SHOW : SW_HIDE);
  }
  if (m_hWnd) Invalidate();
}

bool CStockMiniCardDlg::RefreshOnUpdate(IBaseArray* ids) {
  for (const DWORD id : BaseData::DwordsOf(ids)) {
    if (id != m_stock) continue;
    if (m_hWnd) Invalidate();
    return true;
  }
  return false;
}

// SetTimer with the same id restarts the running timer, so the 500 ms count from the last mouse
// move.
void CStockMiniCardDlg::ArmAutoHide() {
  if (!m_hWnd) return;
  SetTimer(kAutoHideTimer, kAutoHideMs);
}

// A hover request ends once it has fired, so the flag is cleared and the next move can ask again.
// A point outside the tabs leaves the selection alone.
void CStockMiniCardDlg::TabAt(POINT point) {
  m_tracking = false;
  for (int i = 0; i < 3; ++i) {
    if (!m_tabs[i].PtInRect(point)) continue;
    if (i != m_selectedTab) SelectTab(i);
    return;
  }
}

BOOL CStockMiniCardDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) ArmAutoHide();
  return CMyBaseDlg::PreTranslateMessage(msg);
}

LRESULT CStockMiniCardDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_ERASEBKGND:
      return TRUE;
    case WM_TIMER:
      if (wParam == kAutoHideTimer) {
        POINT cursor{};
        CRect window;
        GetCursorPos(&cursor);
        GetWindowRect(&window);
        // While the pointer is still inside, the timer keeps running and checks again every 500
        // ms.
        if (!window.PtInRect(cursor)) {
          KillTimer(kAutoHideTimer);
          ShowWindow(SW_HIDE);
        }
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      if (!m_tracking && (wParam & (MK_LBUTTON | MK_RBUTTON)) == 0) {
        TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, kTabHoverMs};
        // Stays false when the request fails, so the next move tries again.
        m_tracking = TrackMouseEvent(&request);
      }
      break;
    case WM_MOUSEHOVER:
    case WM_LBUTTONDOWN:
      TabAt(point);
      return 0;
    case WM_MOUSELEAVE:
    case WM_RBUTTONDOWN:
      m_tracking = false;
      return 0;
    // Swallowed, so a press on the non-client area starts no move or resize.
    case WM_NCLBUTTONDOWN:
      return 0;
    default:
      break;
  }
  return CMyBaseDlg::WindowProc(message, wParam, lParam);
}

void CStockMiniCardDlg::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  const CRect head(client.left, client.top, client.right, client.top + kHeadHeight);
  const HeadTexts texts = HeadOf(m_services, m_stock);
  dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(&m_nameFont);
  dc.SetTextColor(RGB(255, 255, 255));
  dc.DrawText(texts.name, CRect(14, 13, head.right, head.bottom), kHeadFormat);
  dc.SelectObject(&m_codeFont);
  dc.SetTextColor(RGB(164, 170, 188));
  dc.DrawText(texts.code, CRect(14, 31, head.right, head.bottom), kHeadFormat);
  dc.SelectObject(&m_priceFont);
  dc.SetTextColor(RGB(0, 99, 210));
  dc.DrawText(texts.price, CRect(head.left, 16, 174, head.bottom), kHeadFormat | DT_RIGHT);
  dc.SelectObject(&m_changeFont);
  dc.SetTextColor(ChangeColour(texts.changeValue));
  dc.DrawText(texts.change, CRect(head.right - 61, 18, head.right - 14, head.bottom), kHeadFormat);
  if (texts.changeValue != 0) {
    const CBitmap& arrow = texts.changeValue > 0 ? m_arrowUp : m_arrowDown;
    dc.DrawBitmap(CRect(CPoint(head.right - 81, 12), arrow.GetSize()), arrow);
  }
  if (m_selectedTab >= 0 && m_selectedTab < int(m_tabStrips.size())) {
    const CBitmap& strip = m_tabStrips[size_t(m_selectedTab)];
    // A strip 34 pixels high starts at client.bottom - 44, exactly over the rectangles that TabAt
    // tests.
    dc.DrawBitmap(CRect(CPoint(8, client.bottom - 10 - strip.Height()), strip.GetSize()), strip);
  }
}

}  // namespace homedeck::stock
