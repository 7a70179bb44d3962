/*
 * Draws the question list's column header and turns clicks on it into sort requests. Column
 * rectangles are worked out afresh from the client size before painting and hit testing, so both
 * follow the present width. Pressing a column marks it and makes it the sorted one; releasing on
 * the same column flips its direction and calls the list. Hover, mark and sort state are column
 * indexes with -1 for none, and Paint reads them to choose pictures and arrow.
 */
#include "questions/list_header.h"

#include <QFontMetrics>

#include "lookkit/drawing.h"
#include "port/messages.h"
#include "port/ui/gdi.h"
#include "questions/question_columns.h"
#include "questions/question_list.h"
#include "widgetry/paint_messages.h"

using namespace Qt::StringLiterals;
using namespace homedeck::questions;

namespace {

constexpr int kHitBottom = 23;
constexpr COLORREF kArrowKey = RGB(255, 0, 228);

QString Skin(const char16_t* name) { return lookkit::SkinPath(QString::fromUtf16(name)); }

}  // namespace

CListHeader::CListHeader() {
  (void)m_font.CreateFont(12, 0, 0, 90, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  // Row i takes its width from kQuestionColumnWidths[i], so the rows must stay in the order of
  // that table. Paint draws the label; the title serves there only to measure where the arrow
  // goes.
  const struct {
    const char16_t* title;
    const char16_t* description;
    const char16_t* label;
  } columns[kQuestionColumnCount] = {{u"用  户", u"用户信息", u"用户"},
                                     {u"类型", u"问题类型", u"类型"},
                                     {u"状态", u"问题状态", u"状态"},
                                     {u"问题描述", u"问题内容", u"问题描述"},
                                     {u"处理结果", u"问题答案", u"处理结果"},
                                     {u"处理人", u"解答者", u"处理人"},
                                     {u"提交时间", u"问题提交时间", u"提交时间"}};
  for (int i = 0; i < kQuestionColumnCount; ++i) {
    Column column;
    column.title = QString::fromUtf16(columns[i].title);
    column.description = QString::fromUtf16(columns[i].description);
    column.label = QString::fromUtf16(columns[i].label);
    column.spare = u"     "_s;
    // The index equals the position in m_columns, which lets a HitTest result be used directly as
    // a subscript.
    column.index = WORD(i);
    column.width = WORD(kQuestionColumnWidths[size_t(i)]);
    m_columns.push_back(column);
  }
}

CListHeader::~CListHeader() {
  if (m_hWnd) DestroyWindow();
}

void CListHeader::ShowFirstColumn(bool show) {
  m_showFirst = show;
  LayOut();
  Invalidate();
}

// A hidden first column gets a zero-width rectangle and does not move `left`, so the next one
// starts at 0. A column's right edge is not cut, but the next start is: in a client 300 wide,
// widths 200 and 150 give 0-200 and 200-350, and the third column starts at 300.
void CListHeader::LayOut() {
  CRect client;
  GetClientRect(&client);
  int left = 0;
  for (Column& column : m_columns) {
    if (column.index == 0 && !m_showFirst) {
      column.rect = CRect(0, client.top + 1, 0, client.bottom - 1);
      continue;
    }
    column.rect = CRect(left, client.top + 1, left + column.width, client.bottom - 1);
    left = std::min(int(column.rect.right), int(client.right));
  }
}

const std::vector<CListHeader::Column>& CListHeader::Columns() {
  LayOut();
  return m_columns;
}

// PtInRect leaves out the right edge, so a shared border belongs to the column on its right, and
// the hidden column's empty rectangle never matches.
int CListHeader::HitTest(POINT point) {
  LayOut();
  if (point.y > kHitBottom) return -1;
  for (const Column& column : m_columns)
    if (column.rect.PtInRect(point)) return column.index;
  return -1;
}

// A right edge exactly on the client's edge still counts as visible.
bool CListHeader::FullyVisible(int column) {
  LayOut();
  if (column < 0 || column >= int(m_columns.size())) return false;
  CRect client;
  GetClientRect(&client);
  return m_columns[size_t(column)].rect.right <= client.right;
}

// Each column is drawn back to front: mark or hover picture, arrow, label, then the dividing line.
// A marked column does not also show the hover picture.
void CListHeader::Paint(CDC* dc) {
  LayOut();
  CRect client;
  GetClientRect(&client);
  dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = dc->SelectObject(&m_font);
  DrawResPictrue(Skin(u"main\\ListHead.bmp"), dc, 0, 0, client.Width(), client.Height());
  for (const Column& column : m_columns) {
    if (column.index == 0 && !m_showFirst) continue;
    const CRect& r = column.rect;
    const CRect mark(r.left + 2, 1, r.right, 22);
    if (column.index == m_marked)
      DrawResPictrue(Skin(u"main\\ListHead_Sel.bmp"), dc, mark.left, mark.top, mark.Width(), mark.Height());
    else if (column.index == m_hover)
      DrawResPictrue(Skin(u"main\\ListHead_Hover.bmp"), dc, mark.left, mark.top, mark.Width(), mark.Height());
    // The description column never shows an arrow, even while it is the sorted one.
    if (column.index == m_sorted && column.index != kDescriptionColumn) {
      const int titleWidth = QFontMetrics(m_font.GetQFont()).horizontalAdvance(column.title);
      CBitmap arrow;
      if (arrow.LoadFromFile(Skin(column.sortDirection ? u"main\\arrup.bmp" : u"main\\arrdown.bmp"), kArrowKey)) {
        // The arrow starts 4 pixels after the title's width: a title 36 wide in a column at 100
        // puts it at 140.
        const int left = r.left + titleWidth + 4;
        dc->DrawBitmap(CRect(left, r.bottom - 13, left + arrow.Width(), r.bottom - 13 + arrow.Height()), arrow);
      }
    }
    dc->SetTextColor(RGB(0, 0, 0));
    dc->DrawText(column.label, CRect(r.left + 3, r.top + 5, r.right, r.bottom - 1), column.format);
    DrawResPictrue(Skin(u"main\\ListHead_line.bmp"), dc, r.right, 1, 2, 21);
  }
  dc->SelectObject(oldFont);
}

LRESULT CListHeader::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto answer = widgetry::AnswerPaintMessages(message, wParam, [this](CDC* dc) { Paint(dc); }))
    return *answer;
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_SIZE:
      LayOut();
      break;
    case WM_MOUSEMOVE: {
      // Hover changes only with no mouse button, Shift or Ctrl held.
      const bool free = (wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL)) == 0;
      if (free && !m_tracking) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, GetSafeHwnd(), HOVER_DEFAULT};
        // A failed request leaves m_tracking false, so the next free move tries again.
        m_tracking = ::TrackMouseEvent(&track) != FALSE;
      }
      const int hit = HitTest(point);
      // Over a column cut off by the right edge the former hover stays as it is.
      if (hit >= 0 && FullyVisible(hit) && free) {
        m_hover = hit;
        Invalidate();
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      m_tracking = false;
      m_hover = -1;
      Invalidate();
      return 0;
    case WM_MOUSEHOVER:
      // The hover request is used up once reported; clearing the flag lets the next free move ask
      // again.
      m_tracking = false;
      return 0;
    case WM_LBUTTONDOWN:
      m_pressed = -1;
      // The arrow moves at the press, before any sorting. A press outside the columns sets all
      // three to -1 and so removes the arrow.
      m_pressed = m_marked = m_sorted = HitTest(point);
      Invalidate();
      return 0;
    case WM_LBUTTONUP: {
      const int hit = HitTest(point);
      // Dragging off the pressed column before release cancels the sort.
      if (hit < 0 || hit != m_pressed || !FullyVisible(hit)) return 0;
      m_marked = -1;
      Column& column = m_columns[size_t(hit)];
      // Each column keeps its own direction: it starts at 0, so the first click sorts with 1 and
      // the second with 0.
      column.sortDirection = column.sortDirection ? 0 : 1;
      if (m_list) m_list->SortByColumn(hit, column.sortDirection);
      Invalidate();
      return 0;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
