/*
 * Arranges a list of frames in one column, one row, or columns or rows that wrap at the client's
 * edge. Adding, inserting and changing the orientation start a layout; removing a frame or setting
 * the other options does not. Layout_Internal walks the list with a running position and sets
 * rectangles, while CalcClientSize makes a similar walk that only measures, so a change to the
 * wrapping rule concerns both. The list holds plain pointers, and removal destroys no frame.
 */
#include "lookkit/layout.h"

namespace {

// The room an element needs is its size plus the margins on both sides: margins 2 and 3 around a
// width of 40 give 45.
SIZE SlotOf(const CIFrame& e) {
  CRect m;
  e.get_margin(m);
  SIZE s;
  e.get_size(s);
  return SIZE{m.left + m.right + s.cx, m.top + m.bottom + s.cy};
}

// How a wrapping stack fills its bands: elements go along a band (a column or a row) until the
// client's extent, then the next band starts across from it.
struct StackWrapAxis {
  LONG POINT::*along;
  LONG POINT::*across;
  LONG SIZE::*length;   // an element's extent along the band
  LONG SIZE::*breadth;  // its extent across the band
};

constexpr StackWrapAxis kStackWrapColumns{&POINT::y, &POINT::x, &SIZE::cy, &SIZE::cx};
constexpr StackWrapAxis kStackWrapRows{&POINT::x, &POINT::y, &SIZE::cx, &SIZE::cy};

bool StackWraps(EStackOrientation orientation) {
  return orientation == StackVerticalWrap || orientation == StackHorizontalWrap;
}

// Plain orientations get the row axis too, which has no effect because both callers read it only
// for the wrapping ones.
const StackWrapAxis& StackWrapAxisOf(EStackOrientation orientation) {
  return orientation == StackVerticalWrap ? kStackWrapColumns : kStackWrapRows;
}

}  // namespace

HRESULT CStackPanel::put_orientation(EStackOrientation orientation) {
  m_orientation = orientation;
  Layout(nullptr);
  return S_OK;
}

HRESULT CStackPanel::get_orientation(EStackOrientation* orientation) const {
  if (orientation) *orientation = m_orientation;
  return S_OK;
}

HRESULT CStackPanel::put_same(BOOL same) {
  m_same = same;
  return S_OK;
}

HRESULT CStackPanel::get_same(BOOL* same) const {
  if (same) *same = m_same;
  return S_OK;
}

HRESULT CStackPanel::put_sort(BOOL sort) {
  m_sort = sort;
  return S_OK;
}

HRESULT CStackPanel::get_sort(BOOL* sort) const {
  if (sort) *sort = m_sort;
  return S_OK;
}

HRESULT CStackPanel::AddFrame(CIFrame* element, IBaseData*) {
  if (!element) return E_FAIL;
  m_frames.push_back(element);
  Layout();
  return S_OK;
}

// Clamping turns a negative position into the front and one past the end into an append, so the
// iterator stays in range.
HRESULT CStackPanel::InsertFrame(CIFrame* element, int position) {
  const auto index = std::clamp<std::ptrdiff_t>(position, 0, std::ptrdiff_t(m_frames.size()));
  m_frames.insert(m_frames.begin() + index, element);
  Layout();
  return S_OK;
}

// The position counts in the list after removal: moving A to 2 in A, B, C first leaves B, C and
// then gives B, C, A.
HRESULT CStackPanel::MoveTo(CIFrame* element, int position) {
  (void)CStackPanel::DelFrame(element);
  return InsertFrame(element, position);
}

HRESULT CStackPanel::DelFrame(CIFrame* element) {
  const auto it = std::find(m_frames.begin(), m_frames.end(), element);
  if (it != m_frames.end()) m_frames.erase(it);
  return S_OK;
}

HRESULT CStackPanel::GetFrameByLayoutOrder(UINT index, CIFrame** element) const {
  if (!element) return E_POINTER;
  if (index >= m_frames.size()) return E_INVALIDARG;
  *element = m_frames[index];
  return S_OK;
}

// Stacks the band's elements from (x, y). `extent` is the breadth they share: in a column each
// gets the full column width and its own slot height.
void CStackPanel::PlaceColumnOrRow(const std::vector<CIFrame*>& pending, LONG x, LONG y, LONG extent,
                                   bool column) const {
  for (CIFrame* e : pending) {
    SIZE slot = SlotOf(*e);
    if (column) {
      e->SetAnchorRect(CRect(x, y, x + extent, y + slot.cy));
      y += slot.cy;
    } else {
      e->SetAnchorRect(CRect(x, y, x + slot.cx, y + extent));
      x += slot.cx;
    }
  }
}

// A null `start` places from the first element on. Otherwise the earlier elements of a plain
// column or row keep their rectangles but still advance `at`, so the later ones land behind them.
HRESULT CStackPanel::Layout_Internal(CIFrame* start) {
  const CRect client = _GetClientRect();
  const POINT origin{client.left, client.top};
  const SIZE extent{client.Width(), client.Height()};
  POINT at = origin;
  bool placing = start == nullptr;
  bool haveTemplate = false;
  CRect templateRect;
  SIZE templateSlot{};
  LONG band = 0;  // column width or row height of the pending wrap band
  std::vector<CIFrame*> pending;
  const bool columns = m_orientation == StackVerticalWrap;
  const StackWrapAxis& axis = StackWrapAxisOf(m_orientation);
  // The pending band goes at its place across, from the client's start along.
  const auto placeBand = [&] {
    POINT bandStart = origin;
    bandStart.*axis.across = at.*axis.across;
    PlaceColumnOrRow(pending, bandStart.x, bandStart.y, band, columns);
  };

  for (CIFrame* e : m_frames) {
    if (!e) continue;
    if (e == start) placing = true;
    if (e->m_hidden) continue;
    // With `same`, every element after the first takes the first one's slot.
    const SIZE slot = m_same && haveTemplate ? templateSlot : SlotOf(*e);
    // A column or row element takes `own`, or with `same` the first one's rect moved to `at`.
    const auto place = [&](const CRect& own) {
      if (!placing) return;
      if (m_same && haveTemplate) {
        CRect r = templateRect;
        r.OffsetRect(at.x, at.y);
        e->m_rect = r;
      } else {
        e->SetAnchorRect(own);
      }
    };
    switch (m_orientation) {
      case StackVertical:
        place(CRect(at.x, at.y, at.x + extent.cx, at.y + slot.cy));
        at.y += slot.cy;
        break;
      case StackHorizontal:
        place(CRect(at.x, at.y, at.x + slot.cx, at.y + extent.cy));
        at.x += slot.cx;
        break;
      case StackVerticalWrap:
      case StackHorizontalWrap:
        // Filling the extent exactly does not wrap. In a client 100 high at the origin, slots 40 ×
        // 60 and 50 × 60 overflow at 60 + 60, so the first column is placed 40 wide and the next
        // starts at x 40. An overlong first element finds `pending` empty and `band` 0, so nothing
        // moves across.
        if (at.*axis.along + slot.*axis.length > extent.*axis.length) {
          // Placing has to come before the resets, since it reads `pending`, `band` and the old
          // position across.
          placeBand();
          pending.clear();
          at.*axis.across += band;
          at.*axis.along = origin.*axis.along;
          band = 0;
        }
        band = std::max(band, slot.*axis.breadth);
        at.*axis.along += slot.*axis.length;
        pending.push_back(e);
        break;
    }
    // Runs after the switch, so a rectangle just set for the first visible element is the one the
    // others copy.
    if (m_same && !haveTemplate) {
      haveTemplate = true;
      templateRect = e->m_rect;
      templateSlot = slot;
    }
  }
  // No later element overflows the last band, so the loop has not placed it.
  if (StackWraps(m_orientation)) placeBand();
  return S_OK;
}

// Slots 30 × 10 and 50 × 20 measure 50 × 30 as a column and 80 × 20 as a row.
HRESULT CStackPanel::CalcClientSize(SIZE, SIZE* size) const {
  if (!size) return E_POINTER;
  const CRect client = _GetClientRect();
  const POINT origin{client.left, client.top};
  const SIZE extent{client.Width(), client.Height()};
  POINT at = origin;
  const StackWrapAxis& axis = StackWrapAxisOf(m_orientation);
  LONG widest = 0;
  LONG tallest = 0;
  LONG sumW = 0;
  LONG sumH = 0;
  LONG bandEdge = 0;  // the widest right (or lowest bottom) edge of the current band
  LONG previousEdge = 0;
  bool haveFirst = false;
  SIZE first{};
  for (const CIFrame* e : m_frames) {
    if (!e || e->m_hidden) continue;
    const SIZE slot = m_same && haveFirst ? first : SlotOf(*e);
    if (!haveFirst) {
      haveFirst = true;
      first = slot;
    }
    widest = std::max(widest, slot.cx);
    tallest = std::max(tallest, slot.cy);
    sumW += slot.cx;
    sumH += slot.cy;
    if (StackWraps(m_orientation)) {
      // The second test lets an element longer than the client stay in the band it opens. With the
      // client at the origin and 100 high, slots 40 × 60 and 50 × 60 start the second column at 40
      // and leave the edge at 90.
      if (at.*axis.along + slot.*axis.length > extent.*axis.length && at.*axis.along > origin.*axis.along) {
        previousEdge = bandEdge;
        at.*axis.across = bandEdge;
        at.*axis.along = origin.*axis.along;
      }
      bandEdge = std::max({bandEdge, previousEdge, at.*axis.across + slot.*axis.breadth});
      at.*axis.along += slot.*axis.length;
    }
  }
  switch (m_orientation) {
    case StackVertical:
      *size = SIZE{widest, sumH};
      break;
    case StackHorizontal:
      *size = SIZE{sumW, tallest};
      break;
    case StackVerticalWrap:
      *size = SIZE{bandEdge, client.Height()};
      break;
    case StackHorizontalWrap:
      *size = SIZE{client.Width(), bandEdge};
      break;
    default:
      *size = SIZE{};
      break;
  }
  return S_OK;
}
