/*
 * Shows the chosen stocks as a grid of cells, three to a row, and lets the user remove one with a
 * single delete button that follows the pointer. Painting, hit testing and partial repaints take
 * their rectangles from the same cell formula, so what is drawn is also what is hit. Mouse
 * messages keep two indexes: m_hovered picks the cell drawn with the hover picture, m_current the
 * entry the delete button acts on.
 */
#include "panel/stock_wnd.h"

#include <algorithm>

#include "lookkit/drawing.h"
#include "port/ui/after_base.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kLeft = 10;
constexpr int kTop = 6;
constexpr int kGap = 5;
constexpr int kPerRow = 3;
// Output precision TrueType only, draft quality and the modern family of the cell font.
constexpr BYTE kTrueTypeOnly = 7;
constexpr BYTE kDraftQuality = 1;
constexpr BYTE kModern = 0x30;

}  // namespace

// A null dc or an empty bitmap draws nothing. The old bitmap is selected back before the memory DC
// ends, so the caller's bitmap is not left selected in it.
void DrawBitmapStretched(CBitmap& bitmap, const CRect& rect, CDC* dc) {
  if (!dc || bitmap.IsNull()) return;
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap* old = memory.SelectObject(&bitmap);
  dc->StretchBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, bitmap.Width(), bitmap.Height(),
                 SRCCOPY);
  memory.SelectObject(old);
}

CStockWnd::CStockWnd() = default;

CStockWnd::~CStockWnd() {
  if (GetSafeHwnd()) DestroyWindow();
}

// Index 4 gives column 1 and row 1, so left is 10 + 149 = 159 and top 6 + 23 = 29: the cell (159,
// 29, 303, 47).
CRect CStockWnd::CellOf(int index) {
  const int column = index % kPerRow;
  const int row = index / kPerRow;
  const int left = kLeft + column * (kCellWidth + kGap);
  const int top = kTop + row * (kCellHeight + kGap);
  return CRect(left, top, left + kCellWidth, top + kCellHeight);
}

void CStockWnd::AddEntry(const Entry& entry) { m_entries.push_back(entry); }

int CStockWnd::GetFirstEntry(QString& code, QString& name) const {
  if (m_entries.empty()) return 0;
  code = m_entries.front().code;
  name = m_entries.front().name;
  return 1;
}

// Both indexes are reset because they would point into the emptied vector. The handle check lets
// this run before the window exists.
void CStockWnd::Clear() {
  m_entries.clear();
  m_hovered = -1;
  m_current = -1;
  if (GetSafeHwnd()) Invalidate(TRUE);
}

// Rectangles depend on the position in the vector, so an erase moves the later entries up;
// whatever rect AddEntry brought in is overwritten here.
void CStockWnd::Layout() {
  for (std::size_t i = 0; i < m_entries.size(); ++i) m_entries[i].rect = CellOf(int(i));
}

void CStockWnd::Paint(CDC* dc) {
  Layout();
  CRect client;
  GetClientRect(&client);
  CBitmap buffer;
  buffer.CreateCompatibleBitmap(dc, client.Width(), client.Height());
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap* previous = memory.SelectObject(&buffer);
  // Covers the whole client area, which WM_ERASEBKGND leaves unpainted.
  memory.FillSolidRect(client, RGB(239, 249, 252));
  CFont* oldFont = memory.SelectObject(&m_font);
  CPen border;
  border.CreatePen(PS_SOLID, 1, RGB(145, 186, 207));
  CPen* oldPen = memory.SelectObject(&border);
  memory.MoveTo(0, 0);
  memory.LineTo(client.right - 1, 0);
  memory.LineTo(client.right - 1, client.bottom - 1);
  memory.LineTo(0, client.bottom - 1);
  memory.LineTo(0, 0);
  memory.SetTextColor(RGB(255, 0, 0));
  memory.SetBkMode(TRANSPARENT);
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const Entry& entry = m_entries[i];
    if (int(i) == m_hovered) DrawBitmapStretched(m_hover, entry.rect, &memory);
    const CRect text(entry.rect.left + 5, entry.rect.top + 1, entry.rect.right, entry.rect.bottom);
    // DT_NOPREFIX keeps an ampersand in a stock name as a plain character.
    memory.DrawText(entry.name + u"("_s + entry.code + u")"_s, text, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  memory.SelectObject(oldPen);
  memory.SelectObject(oldFont);
  dc->BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // The buffer stays selected until the copy above has read from it.
  memory.SelectObject(previous);
}

int CStockWnd::EntryAt(CPoint point) const {
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (CellOf(int(i)).PtInRect(point)) return int(i);
  return -1;
}

// The entry's row band: from x 0 to the cell's right edge, 2 pixels above the cell to its bottom.
void CStockWnd::RepaintBand(int index) {
  const CRect cell = CellOf(index);
  const CRect band(0, cell.top - 2, cell.right, cell.bottom);
  InvalidateRect(&band, TRUE);
}

// Tracking is asked for again on each move, since a hover or leave request is used up once
// reported.
void CStockWnd::OnMouseMove(CPoint point) {
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE | TME_HOVER;
  track.hwndTrack = m_hWnd;
  track.dwHoverTime = 1;
  (void)TrackMouseEvent(&track);
  const int index = EntryAt(point);
  if (index < 0) {
    m_hovered = -1;
    m_delete.ShowWindow(SW_HIDE);
    Invalidate(TRUE);
    return;
  }
  if (index != m_hovered) {
    m_hovered = index;
    RepaintBand(index);
  }
  m_current = index;
  const CRect cell = CellOf(index);
  // For the cell (159, 29, 303, 47) the button covers (291, 35) to (302, 46), one pixel inside the
  // lower right corner.
  m_delete.MoveWindow(cell.right - 12, cell.bottom - 12, 11, 11);
  m_delete.ShowWindow(SW_SHOW);
}

// Off every cell both indexes become -1, and a delete command then removes nothing.
void CStockWnd::OnHover(CPoint point) {
  const int index = EntryAt(point);
  m_hovered = index;
  m_current = index;
  if (index >= 0) RepaintBand(index);
}

// The first entry with the current entry's code goes.
BOOL CStockWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) != kDeleteId || HIWORD(wParam) != BN_CLICKED) return CWnd::OnCommand(wParam, lParam);
  if (m_current >= 0 && m_current < int(m_entries.size())) {
    const QString code = m_entries[std::size_t(m_current)].code;
    // The search goes by code, not by position: with the same code at 0 and 2 and m_current at 2,
    // entry 0 is erased. The current entry matches itself, so the search cannot come back empty.
    const auto first =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.code == code; });
    m_entries.erase(first);
    m_hovered = -1;
    m_delete.ShowWindow(SW_HIDE);
    Invalidate(TRUE);
  }
  return TRUE;
}

LRESULT CStockWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_CREATE:
      // The base's WM_CREATE handling is an argument here, so it has run before the lambda can
      // make the child button.
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] {
        m_delete.Create({}, WS_CHILD | WS_VISIBLE, CRect(), this, kDeleteId);
        m_delete.SetBitmaps(lookkit::SkinPath(u"Main\\del_n.bmp"_s), lookkit::SkinPath(u"Main\\del_h.bmp"_s),
                            lookkit::SkinPath(u"Main\\del_d.bmp"_s));
        m_delete.ShowWindow(SW_HIDE);
        (void)m_hover.LoadFromFile(lookkit::SkinPath(u"main\\stocksell.bmp"_s));
        m_font.CreateFont(12, 0, 0, 90, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, kTrueTypeOnly, 0, kDraftQuality, kModern,
                          u"宋体"_s);
      });
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT:
      // The window paints through a CDC pointer carried in wParam; a null one draws nothing.
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) Paint(dc);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(point);
      break;
    case WM_MOUSEHOVER:
      OnHover(point);
      return 0;
    // m_current is kept, so the delete button still knows its entry after the pointer has left the
    // window for it.
    case WM_MOUSELEAVE:
      m_hovered = -1;
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
