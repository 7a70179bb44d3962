/*
 * Implements a list box whose items each have their own height and are painted through DrawItem.
 * AddString asks MeasureItem for the height, GetItemRect and ItemFromPoint add up heights to place
 * items, and Paint fills a DRAWITEMSTRUCT for each visible item. Window messages go to the shared
 * self-painting helper first; what it leaves unanswered drives selection, wheel scrolling and
 * notices to the parent. Scrolling is in pixels, held in m_top.
 */
#include "port/ui/list_box.h"

#include <algorithm>

#include <QWidget>

#include "port/ui/gdi.h"
#include "port/ui/winuser.h"
#include "self_painted_control.h"

CListBox::CListBox() = default;
CListBox::~CListBox() = default;

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, QStringLiteral("ListBox"), {}, style, rect, parent, id);
}

int CListBox::AddString(const QString& text) {
  // The item is in the list before MeasureItem runs, so an override can read its text by index;
  // its data is still 0. The height of 16 stands if the override leaves it alone.
  m_items.push_back({text, 0, 16});
  const int index = int(m_items.size()) - 1;
  MEASUREITEMSTRUCT measure;
  measure.CtlType = ODT_LISTBOX;
  measure.CtlID = UINT(GetDlgCtrlID());
  measure.itemID = UINT(index);
  measure.itemHeight = 16;
  MeasureItem(&measure);
  m_items[std::size_t(index)].height = int(measure.itemHeight);
  Invalidate();
  return index;
}

int CListBox::DeleteString(UINT index) {
  if (index >= m_items.size()) return LB_ERR;
  m_items.erase(m_items.begin() + index);
  // The selection stays on the same item: with 5 selected, deleting 2 makes it 4 and deleting 5
  // clears it.
  if (m_selected == int(index)) m_selected = -1;
  if (m_selected > int(index)) --m_selected;
  Invalidate();
  return int(m_items.size());
}

void CListBox::ResetContent() {
  m_items.clear();
  m_selected = -1;
  m_top = 0;
  Invalidate();
}

// Passing -1 or an index out of range clears the selection. No LBN_SELCHANGE is sent from here;
// the click handler does that.
int CListBox::SetCurSel(int index) {
  if (index >= int(m_items.size()) || index < -1) {
    m_selected = -1;
    return LB_ERR;
  }
  m_selected = index;
  Invalidate();
  return index;
}

QString CListBox::GetText(int index) const {
  return index >= 0 && index < GetCount() ? m_items[std::size_t(index)].text : QString();
}

DWORD_PTR CListBox::GetItemData(int index) const {
  return index >= 0 && index < GetCount() ? m_items[std::size_t(index)].data : DWORD_PTR(LB_ERR);
}

int CListBox::SetItemData(int index, DWORD_PTR data) {
  if (index < 0 || index >= GetCount()) return LB_ERR;
  m_items[std::size_t(index)].data = data;
  return 0;
}

int CListBox::GetItemHeight(int index) const {
  return index >= 0 && index < GetCount() ? m_items[std::size_t(index)].height : LB_ERR;
}

int CListBox::SetItemHeight(int index, UINT height) {
  if (index < 0 || index >= GetCount()) return LB_ERR;
  m_items[std::size_t(index)].height = int(height);
  Invalidate();
  return 0;
}

int CListBox::GetItemRect(int index, RECT* rect) const {
  if (!rect || index < 0 || index >= GetCount()) return LB_ERR;
  RECT client{};
  GetClientRect(&client);
  // Item tops are client coordinates: with m_top 10 and heights 16 and 20, item 1 spans 6 to 26.
  int top = -m_top;
  for (int i = 0; i < index; ++i) top += m_items[std::size_t(i)].height;
  *rect = RECT{0, top, std::max(int(client.right), m_extent), top + m_items[std::size_t(index)].height};
  return 0;
}

UINT CListBox::ItemFromPoint(POINT point, BOOL& outside) const {
  int top = -m_top;
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    top += m_items[i].height;
    if (point.y < top) {
      outside = FALSE;
      return UINT(i);
    }
  }
  // Below the last item the nearest one is still returned, with outside set.
  outside = TRUE;
  return m_items.empty() ? 0 : UINT(m_items.size() - 1);
}

void CListBox::Paint(CDC* dc) {
  RECT client{};
  GetClientRect(&client);
  dc->FillSolidRect(client, RGB(255, 255, 255));
  for (int i = 0; i < GetCount(); ++i) {
    DRAWITEMSTRUCT draw;
    draw.CtlType = ODT_LISTBOX;
    draw.CtlID = UINT(GetDlgCtrlID());
    draw.itemID = UINT(i);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = i == m_selected ? ODS_SELECTED : 0;
    draw.hwndItem = m_hWnd;
    draw.hDC = dc;
    draw.itemData = m_items[std::size_t(i)].data;
    (void)GetItemRect(i, &draw.rcItem);
    // Items scrolled off the top are skipped, and the first one below the client area ends the
    // loop.
    if (draw.rcItem.bottom <= 0) continue;
    if (draw.rcItem.top >= client.bottom) break;
    DrawItem(&draw);
  }
}

void CListBox::TellParent(UINT code) {
  if (CWnd* parent = GetParent())
    (void)parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), LPARAM(m_hWnd));
}

LRESULT CListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const auto paintWith = [this](CDC* dc) { Paint(dc); };
  if (const auto answer =
          port::ui::AnswerSelfPaintedMessage(*this, ControlFocusPolicy(), message, wParam, lParam, paintWith))
    return *answer;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      BOOL outside = TRUE;
      const UINT item = ItemFromPoint(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, outside);
      // A click on the item already selected sends no LBN_SELCHANGE. On a double click the change,
      // if there is one, is told before LBN_DBLCLK.
      if (!outside && int(item) != m_selected) {
        (void)SetCurSel(int(item));
        TellParent(LBN_SELCHANGE);
      }
      if (message == WM_LBUTTONDBLCLK && !outside) TellParent(LBN_DBLCLK);
      return 0;
    }
    case WM_SETFOCUS:
      TellParent(LBN_SETFOCUS);
      return 0;
    case WM_MOUSEWHEEL: {
      int total = 0;
      for (const Item& item : m_items) total += item.height;
      RECT client{};
      GetClientRect(&client);
      // One wheel notch of 120 moves 48 pixels. The clamp below stops at the end of the items:
      // heights totalling 300 in a client 200 high allow m_top up to 100.
      m_top -= (SHORT(HIWORD(DWORD(wParam))) / 120) * 48;
      m_top = std::clamp(m_top, 0, std::max(0, total - int(client.bottom)));
      Invalidate();
      return 0;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
