/*
 * Draws the sort band with its price and rise areas, default-order button and two index lines, and
 * turns clicks into a column and a direction that the lists read through SortOrder. A click
 * changes that pair first and then calls the resort callback, so the new order is in place when
 * the lists are sorted. The mouse handlers keep one state per area, from which Paint picks the
 * picture. Index texts are fetched at each paint, so a quote update only has to invalidate the
 * bar.
 */
#include "panel/self_stk_sort_bar.h"

#include <algorithm>

#include "interfaces/stock_reference.h"
#include "lookkit/button_ex.h"
#include "lookkit/drawing.h"
#include "panel/stock_key.h"
#include "panel/stock_panel_core.h"
#include "port/ui/after_base.h"
#include "shared/base_data.h"
#include "sundrix/app_util.h"

using namespace Qt::StringLiterals;

namespace {

const StockEntry kShanghai{0x1100, u"1A0001"_s};
const StockEntry kShenzhen{0x1200, u"2A01"_s};
constexpr COLORREF kArrowKey = RGB(255, 0, 228);
constexpr UINT kLineFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
// The least room between an index's name and its price.
constexpr int kIndexGap = 4;

// A bitmap without width is skipped. The old bitmap goes back into the DC because GDI lets a
// bitmap be selected into only one DC at a time.
void DrawStretched(CDC& dc, CDC& source, CBitmap& bitmap, const CRect& into) {
  if (bitmap.Width() <= 0) return;
  CBitmap* old = source.SelectObject(&bitmap);
  dc.StretchBlt(into.left, into.top, into.Width(), into.Height(), &source, 0, 0, bitmap.Width(), bitmap.Height(),
                SRCCOPY);
  source.SelectObject(old);
}

}  // namespace

// Returns FALSE before touching the outputs when the data object cannot be made, so values the
// caller has preset stay; DrawIndexLine relies on this for its label.
BOOL GetKeyShowText(const StockEntry& key, QString& price, QString& change, LONG& signedChange, QString& name) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return FALSE;
  (void)homedeck::stock::WriteStockKey(data.get(), key);
  DWORD lastPrice = 0;
  LONG average = 0;
  QString turnover, ratio, averageText, code, changeValue, high, low;
  return StkAppUtil::GetStkShowText(data.get(), name, price, change, lastPrice, signedChange, turnover, ratio,
                                    averageText, average, code, changeValue, high, low);
}

CSelfStkSortBar::CSelfStkSortBar(std::shared_ptr<homedeck::stock::StockPanelCore> core)
    : m_core(std::move(core)), m_default(std::make_unique<CButtonEx>()) {}

CSelfStkSortBar::~CSelfStkSortBar() {
  // The button is a child of the bar, so it goes first, while its parent still exists.
  if (m_default->GetSafeHwnd()) m_default->DestroyWindow();
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CSelfStkSortBar::Create(const CRect& rect, CWnd* parent, Resort resort) {
  m_resort = std::move(resort);
  return CreateEx(0, u"SelfStkSortBar"_s, u"SelectEdit"_s, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, kId);
}

bool CSelfStkSortBar::CreateStrip(const CRect& rect, CWnd* parent, std::function<void()> resort) {
  return Create(rect, parent, std::move(resort)) != FALSE;
}

void CSelfStkSortBar::MoveStrip(const CRect& rect) {
  if (GetSafeHwnd()) MoveWindow(rect);
}

// The bar's columns and directions are the sort kinds and directions of the lists.
homedeck::stock::StockSortOrder CSelfStkSortBar::SortOrder() const {
  if (m_column == kDefaultOrder) return {};
  return {m_direction, m_column};
}

// Unlike OnDefault this does not call the resort callback, so the caller has to sort the lists
// itself.
void CSelfStkSortBar::ResetSortOrder() {
  m_direction = 0;
  m_column = kDefaultOrder;
  SetDefaultButtonDown(TRUE);
  if (GetSafeHwnd()) Invalidate(TRUE);
}

void CSelfStkSortBar::SetDefaultButtonDown(BOOL down) {
  const QString picture = lookkit::SkinPath(down ? u"Main\\default-d.bmp"_s : u"Main\\default-n.bmp"_s);
  m_default->SetBitmaps(picture, picture, picture);
}

void CSelfStkSortBar::OnStocksUpdated(IBaseArray* indexes) {
  const auto reference = m_core->Service<IStockReference>();
  if (!reference || !GetSafeHwnd()) return;
  // Both start at the highest DWORD, not 0, so that a lookup that writes nothing does not make an
  // update of stock 0 look like one of these indices.
  DWORD shanghai = DWORD(-1);
  DWORD shenzhen = DWORD(-1);
  (void)homedeck::stock::GetStockIndexOfKey(reference.get(), kShanghai, &shanghai);
  (void)homedeck::stock::GetStockIndexOfKey(reference.get(), kShenzhen, &shenzhen);
  for (DWORD index : BaseData::DwordsOf(indexes)) {
    if (index == shanghai || index == shenzhen) {
      Invalidate(TRUE);
      UpdateWindow();
      return;
    }
  }
}

void CSelfStkSortBar::OnCreate() {
  m_default->Create({}, WS_CHILD | WS_VISIBLE, CRect(0, 0, 83, 25), this, kDefaultButtonId);
  SetDefaultButtonDown(TRUE);
  // The suffixes fill picture slots 0, 1 and 2, and Paint picks the slot by the mouse state, so
  // their order has to match the values of the states.
  const QString states[] = {u"n"_s, u"h"_s, u"d"_s};
  for (int i = 0; i < 3; ++i) {
    (void)m_price[i].LoadFromFile(lookkit::SkinPath(u"Main\\Price-%1.bmp"_s.arg(states[i])));
    (void)m_rise[i].LoadFromFile(lookkit::SkinPath(u"Main\\Rise-%1.bmp"_s.arg(states[i])));
  }
  (void)m_background.LoadFromFile(lookkit::SkinPath(u"main\\sortBk.bmp"_s));
  (void)m_arrowUp.LoadFromFile(lookkit::SkinPath(u"main\\arrup.bmp"_s), kArrowKey);
  (void)m_arrowDown.LoadFromFile(lookkit::SkinPath(u"main\\arrdown.bmp"_s), kArrowKey);
  // A window created again reloads the pictures but keeps the fonts.
  if (m_fontsMade) return;
  m_fontsMade = true;
  m_nameFont.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  m_valueFont.CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 238, 0, 0, 0, 0, u"Arial"_s);
}

void CSelfStkSortBar::OnSize() {
  CRect client;
  GetClientRect(&client);
  m_default->MoveWindow(client.left, client.top, 83, 25);
  m_priceArea = CRect(client.left + 103, client.top, client.left + 168, client.top + 25);
  m_riseArea = CRect(client.left + 203, client.top, client.left + 268, client.top + 25);
}

void CSelfStkSortBar::OnMouseMove(CPoint point) {
  const auto stateOf = [&](const CRect& area, bool pressed) {
    if (!area.PtInRect(point)) return int(kNormal);
    return pressed ? int(kPressed) : int(kHover);
  };
  m_priceState = stateOf(m_priceArea, m_pricePressed);
  m_riseState = stateOf(m_riseArea, m_risePressed);
  Invalidate(TRUE);
}

void CSelfStkSortBar::OnLeftDown(CPoint point) {
  if (m_priceArea.PtInRect(point)) {
    m_priceState = kPressed;
    m_pricePressed = true;
  } else if (m_riseArea.PtInRect(point)) {
    m_riseState = kPressed;
    m_risePressed = true;
  } else {
    return;
  }
  Invalidate(TRUE);
}

void CSelfStkSortBar::OnLeftUp() {
  // A move off the area within the bar sets its state back to normal, so a button released there
  // does not sort.
  if (m_priceState != kPressed && m_riseState != kPressed) return;
  if (m_priceState == kPressed) {
    m_priceState = kHover;
    m_pricePressed = false;
    m_column = kPrice;
  } else {
    m_riseState = kHover;
    m_risePressed = false;
    m_column = kRise;
  }
  // Both columns share the direction: the first click after the default order gives 1, the next 2,
  // then 1 again. After price in direction 1, a click on rise sorts by rise in direction 2.
  m_direction = m_direction == 1 ? 2 : 1;
  // Called only now because the callback's sorting reads the column and direction set above.
  if (m_resort) m_resort();
  SetDefaultButtonDown(FALSE);
  Invalidate(TRUE);
}

void CSelfStkSortBar::OnDefault() {
  m_direction = 0;
  m_column = kDefaultOrder;
  if (m_resort) m_resort();
  SetDefaultButtonDown(TRUE);
  Invalidate(TRUE);
}

void CSelfStkSortBar::DrawIndexLine(CDC& dc, const StockEntry& key, const QString& label, int top, int bottom) {
  QString price, change, name = label;
  LONG signedChange = 0;
  (void)GetKeyShowText(key, price, change, signedChange, name);
  CFont* old = dc.SelectObject(&m_nameFont);
  dc.SetTextColor(RGB(30, 82, 233));
  const QString shown = name + u"："_s;
  dc.DrawText(shown, CRect(8, top, 78, bottom), DT_LEFT | kLineFormat);
  // The name's box is 70 wide, so a longer, shortened name counts as ending at 78.
  const int labelRight = 8 + std::min(70, int(dc.GetTextExtent(shown).cx));
  dc.SelectObject(&m_valueFont);
  dc.SetTextColor(RGB(0, 0, 0));
  const int width = dc.GetTextExtent(u"1234.00"_s).cx;
  // Centres a price as wide as the sample on x = 125.5: with a width of 49 the right edge is 150
  // and such a price starts at 101. Other prices keep that right edge.
  const int right = (251 + width) / 2;
  // A price of 10000 or more reaches left into the room the name leaves.
  dc.DrawText(price, CRect(std::min(93, labelRight + kIndexGap), top, right, bottom), DT_RIGHT | kLineFormat);
  dc.SetTextColor(signedChange > 0 ? RGB(246, 0, 0) : signedChange < 0 ? RGB(60, 169, 26) : RGB(0, 0, 0));
  dc.DrawText(change, CRect(right + 50, top, right + 120, bottom), DT_CENTER | kLineFormat);
  dc.SelectObject(old);
}

void CSelfStkSortBar::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  CBitmap buffer;
  buffer.CreateCompatibleBitmap(dc, client.Width(), client.Height(), RGB(255, 255, 255));
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap* previous = memory.SelectObject(&buffer);
  CDC source;
  source.CreateCompatibleDC(dc);

  DrawStretched(memory, source, m_background, CRect(0, 0, client.Width(), m_background.Height()));
  DrawStretched(memory, source, m_price[m_priceState], m_priceArea);
  DrawStretched(memory, source, m_rise[m_riseState], m_riseArea);
  const CRect* sorted = m_column == kPrice ? &m_priceArea : m_column == kRise ? &m_riseArea : nullptr;
  if (sorted && m_direction != 0) {
    CBitmap& arrow = m_direction == 2 ? m_arrowUp : m_arrowDown;
    // Only the top left 8 by 10 pixels of the up arrow are copied; the down arrow is copied whole.
    const CSize size = m_direction == 2 ? CSize(8, 10) : arrow.GetSize();
    if (arrow.Width() > 0) {
      CBitmap* old = source.SelectObject(&arrow);
      // For the price area, 103 to 168 across and 0 to 25 down, the arrow lands at (144, 9).
      memory.BitBlt(sorted->right - 24, sorted->bottom - 16, size.cx, size.cy, &source, 0, 0, SRCCOPY);
      source.SelectObject(old);
    }
  }
  DrawIndexLine(memory, kShanghai, u"上证指数"_s, 32, 46);
  DrawIndexLine(memory, kShenzhen, u"深证成指"_s, 51, client.bottom - 2);
  dc->BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // Takes the buffer out of the DC before both are destroyed.
  memory.SelectObject(previous);
}

BOOL CSelfStkSortBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kDefaultButtonId && HIWORD(wParam) == BN_CLICKED) {
    OnDefault();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

LRESULT CSelfStkSortBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_CREATE:
      // The base call is an argument, so it has finished before OnCreate makes the child button
      // and loads the pictures.
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] { OnCreate(); });
    case WM_SIZE:
      OnSize();
      break;
    case WM_MOUSEMOVE:
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] { OnMouseMove(point); });
    case WM_LBUTTONDOWN:
      OnLeftDown(point);
      return 0;
    case WM_LBUTTONUP:
      OnLeftUp();
      return 0;
    case WM_ERASEBKGND:
      // Here wParam holds a CDC pointer. The whole bar is painted in the erase step, which is why
      // the Invalidate calls pass TRUE.
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) Paint(dc);
      return TRUE;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
