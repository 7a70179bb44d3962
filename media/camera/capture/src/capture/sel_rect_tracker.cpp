/*
 * Keeps a capture's selection rectangle, paints it onto the owner's surface and reshapes it from
 * pointer positions. BeginResize picks a drag mode and the corner that stays fixed, ResizeTo turns
 * each new point into a rectangle, and BeginMove with MoveTo shift the whole one. Before a change,
 * SendRestore tells the notify window which old area to restore and clears m_drawn; Redraw then
 * paints and sets it again. Hit tests read m_handles, so ComputeHandles has to follow a change of
 * m_rect.
 */
#include "capture/sel_rect_tracker.h"

#include <QImage>
#include <QPainter>

#include "capture/capture_ids.h"
#include "capture/rect_util.h"
#include "port/messages.h"
#include "port/ui/gdi.h"
#include "port/wformat.h"
#include "shared/base_data.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace camera {
namespace {

constexpr COLORREF kOutline = RGB(10, 100, 130);
constexpr LONG kRestoreMargin = 5;

// Cursors of handles 0 to 7, then of the inside.
constexpr std::uintptr_t kCursors[] = {IDC_SIZENWSE, IDC_SIZENS,   IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENWSE,
                                       IDC_SIZENS,   IDC_SIZENESW, IDC_SIZEWE,   IDC_SIZEALL};

CRect HandleSquare(CPoint centre) { return CRect(centre.x - 2, centre.y - 2, centre.x + 2, centre.y + 2); }

bool AllZero(const CRect& rect) { return rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0; }

}  // namespace

void CSelTrackerBase::Redraw() {
  if (!m_owner) return;
  if (QImage* surface = m_owner->DrawingSurface()) Draw(*surface);
}

// The order decides: handles overlap the edges, and the left and top edges also count as inside
// for PtInRect.
int CSelRectTracker::HitTest(int x, int y) const {
  if (HandleAt(x, y) >= 0) return kHitHandle;
  if (EdgeAt(x, y) >= 0) return kHitEdge;
  if (m_rect.PtInRect(CPoint(x, y))) return kHitInside;
  return kHitOutside;
}

BOOL CSelRectTracker::Contains(int x, int y) const {
  if (AllZero(m_rect) || m_rect.IsRectEmpty()) return FALSE;
  return m_rect.PtInRect(CPoint(x, y)) ? TRUE : FALSE;
}

void CSelRectTracker::Draw(QImage& target) {
  if (AllZero(m_rect) || m_rect.IsRectEmpty()) return;
  {
    // The inner block ends the painter before the owner hears of the drawing, so the surface is no
    // longer being painted on.
    QPainter painter(&target);
    painter.setPen(QPen(ToQColor(kOutline), 1));
    const QPoint corners[] = {{m_rect.left, m_rect.top},
                              {m_rect.right, m_rect.top},
                              {m_rect.right, m_rect.bottom},
                              {m_rect.left, m_rect.bottom},
                              {m_rect.left, m_rect.top}};
    painter.drawPolyline(corners, 5);
    // Each square row by row, every line stopping short of the square's right edge.
    for (const CPoint& centre : m_handles) {
      const CRect square = HandleSquare(centre);
      painter.fillRect(QRect(square.left, square.top, square.Width(), square.Height() + 1), ToQColor(kOutline));
    }
  }
  m_drawn = true;
  if (m_owner) {
    CRect area = m_rect;
    // Three pixels cover the handles: around a bottom edge of 90 they fill rows 88 to 92, and the
    // area ends before row 93.
    area.InflateRect(3, 3);
    m_owner->TrackerDrew(area);
  }
}

int CSelRectTracker::HandleAt(int x, int y) const {
  for (int i = 0; i < kHandleCount; ++i)
    if (HandleSquare(m_handles[size_t(i)]).PtInRect(CPoint(x, y))) return i;
  return -1;
}

// Corners match no edge, since both tests leave out the ends. The numbers are those of the handles
// in the middle of each side, so cursors and drag modes serve both.
int CSelRectTracker::EdgeAt(int x, int y) const {
  const bool between = m_rect.left < x && x < m_rect.right;
  const bool within = m_rect.top < y && y < m_rect.bottom;
  if (y == m_rect.top && between) return 1;
  if (x == m_rect.right && within) return 3;
  if (y == m_rect.bottom && between) return 5;
  if (x == m_rect.left && within) return 7;
  return -1;
}

std::uintptr_t CSelRectTracker::CursorAt(int x, int y) const {
  if (!m_drawn) return 0;
  const int handle = HandleAt(x, y);
  if (handle >= 0) return kCursors[handle];
  const int edge = EdgeAt(x, y);
  if (edge >= 0) return kCursors[edge];
  if (m_rect.PtInRect(CPoint(x, y))) return IDC_SIZEALL;
  return 0;
}

void CSelRectTracker::BeginResize(int x, int y) {
  if (!m_drawn) {
    m_rect = CRect(x, y, x + 1, y + 1);
    ComputeHandles();
    // A new selection grows like a drag of the bottom-right handle, with the pressed point as
    // anchor.
    m_dragMode = 4;
    Redraw();
    m_anchor = CPoint(x, y);
  } else {
    int mode = HandleAt(x, y);
    if (mode < 0) mode = EdgeAt(x, y);
    if (mode >= 0) {
      m_dragMode = mode;
      // The anchor is the corner that stays still: opposite the dragged handle, or on the far side
      // from the dragged edge.
      switch (mode) {
        case 0:
        case 1:
          m_anchor = CPoint(m_rect.right, m_rect.bottom);
          break;
        case 2:
        case 3:
          m_anchor = CPoint(m_rect.left, m_rect.bottom);
          break;
        case 4:
        case 5:
          m_anchor = CPoint(m_rect.left, m_rect.top);
          break;
        default:
          m_anchor = CPoint(m_rect.right, m_rect.top);
          break;
      }
    }
  }
  m_resizing = true;
}

// An edge drag moves along one axis only; the other coordinate comes from the corner opposite the
// anchor. Dragging the top edge of (50, 40, 150, 90) to y 30 gives the point (50, 30), and with
// anchor (150, 90) the rectangle (50, 30, 150, 90).
CPoint CSelRectTracker::Constrained(int x, int y) const {
  switch (m_dragMode) {
    case 1:
      return CPoint(m_rect.left, y);
    case 3:
      return CPoint(x, m_rect.top);
    case 5:
      return CPoint(m_rect.right, y);
    case 7:
      return CPoint(x, m_rect.bottom);
    default:
      return CPoint(x, y);
  }
}

// From the anchor and the dragged point; a point on the anchor's row or column (but not on
// the anchor) keeps the rectangle as it was.
void CSelRectTracker::Rebuild(CPoint point) {
  if (AllZero(m_rect)) return;
  const LONG ax = m_anchor.x, ay = m_anchor.y, px = point.x, py = point.y;
  if (px == ax && py == ay) {
    m_rect = CRect(ax, ay, ax + 1, ay + 1);
    return;
  }
  if (py == ay) return;
  // The sign tells which diagonal the two points span: anchor (150, 90) and point (50, 40) give
  // 100 / 50 = 2, so the point is the top left.
  const double ratio = double(ax - px) / double(ay - py);
  if (ratio > 0)
    m_rect = ax < px ? CRect(ax, ay, px, py) : CRect(px, py, ax, ay);
  else if (ratio < 0)
    m_rect = ay < py ? CRect(px, ay, ax, py) : CRect(ax, py, px, ay);
}

void CSelRectTracker::ComputeHandles() {
  const CRect& r = m_rect;
  const LONG midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
  m_handles = {CPoint(r.left, r.top),     CPoint(midX, r.top),    CPoint(r.right, r.top),   CPoint(r.right, midY),
               CPoint(r.right, r.bottom), CPoint(midX, r.bottom), CPoint(r.left, r.bottom), CPoint(r.left, midY)};
}

void CSelRectTracker::SendRestore(const CRect* newRect) {
  CRect area = m_rect;
  area.InflateRect(kRestoreMargin, kRestoreMargin);
  // Both pointers lead to locals, here or in ResizeTo, so the receiver may use them only during
  // the call.
  if (m_notify) (void)::SendMessage(m_notify, kRestoreAreaMessage, WPARAM(&area), LPARAM(newRect));
  m_drawn = false;
}

void CSelRectTracker::ResizeTo(int x, int y) {
  const CRect previous = m_rect;
  Rebuild(Constrained(x, y));
  ComputeHandles();
  const CRect rebuilt = m_rect;
  // SendRestore takes its area from m_rect, so the old rectangle goes back in until the message is
  // sent.
  m_rect = previous;
  const CRect* include = m_includeRect ? &rebuilt : nullptr;
  SendRestore(include);
  m_rect = rebuilt;
  Redraw();
}

void CSelRectTracker::EndResize(BOOL keep) {
  if (!keep && m_drawn) SendRestore(nullptr);
  m_resizing = false;
}

void CSelRectTracker::BeginMove(int x, int y) {
  m_anchor = CPoint(x, y);
  m_moving = true;
}

void CSelRectTracker::MoveTo(int x, int y) {
  if (!m_moving || (x == m_anchor.x && y == m_anchor.y)) return;
  SendRestore(nullptr);
  m_rect.OffsetRect(x - m_anchor.x, y - m_anchor.y);
  m_anchor = CPoint(x, y);
  ComputeHandles();
  Redraw();
}

void CSelRectTracker::EndMove(BOOL keep) {
  if (!keep && m_drawn) SendRestore(nullptr);
  m_moving = false;
}

void CSelRectTracker::Erase() {
  if (m_drawn) SendRestore(nullptr);
}

void CSelRectTracker::Reset() {
  // Erasing comes before m_rect is cleared, because the restore area is taken from it. The first
  // restore clears m_drawn, so no second one follows.
  if (m_resizing) EndResize(FALSE);
  if (m_moving) EndMove(FALSE);
  if (m_eraseOnReset) Erase();
  // SetEraseOnReset(false) holds for one reset.
  m_eraseOnReset = true;
  m_rect = CRect();
  m_anchor = CPoint();
  m_dragMode = 0;
  m_handles = {};
}

// Leaves the rebuilt rectangle undrawn, unlike ResizeTo; showing it takes a separate Redraw.
void CSelRectTracker::FinishResizeAt(int x, int y, BOOL erase) {
  if (erase) SendRestore(nullptr);
  Rebuild(Constrained(x, y));
  ComputeHandles();
}

void CSelRectTracker::MoveBy(int dx, int dy) {
  SendRestore(nullptr);
  m_rect.OffsetRect(dx, dy);
  ComputeHandles();
  Redraw();
}

QString CSelRectTracker::GetSizeText() const {
  return port::FormatWideV(BaseData::Wide(DOR::LoadStringW(u"SelRectInfo"_s)), int(m_rect.Width()),
                           int(m_rect.Height()));
}

}  // namespace camera
