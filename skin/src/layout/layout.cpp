#include "lookkit/layout.h"

#include "port/ui/wnd.h"
#include "shared/base_data.h"

namespace {

void MoveWindow(HWND window, const CRect& r) {
  if (CWnd* wnd = CWnd::FromHandle(window)) wnd->MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE);
}

// A side of the free area an element docks against, as the rectangle edges it touches.
struct DockSide {
  LONG RECT::*side;      // the edge the element is docked to
  LONG RECT::*opposite;  // the edge facing into the free area
  LONG SIZE::*length;    // the element's size across the free area
  LONG inward;           // +1 when the free area lies toward larger coordinates, -1 when smaller
  LONG RECT::*crossStart;
  LONG RECT::*crossEnd;
  bool stopsHeightStretch;  // docking left stops the height stretching, the other sides the width
};

constexpr DockSide kDockLeftSide{&RECT::left, &RECT::right, &SIZE::cx, 1, &RECT::top, &RECT::bottom, true};
constexpr DockSide kDockRightSide{&RECT::right, &RECT::left, &SIZE::cx, -1, &RECT::top, &RECT::bottom, false};
constexpr DockSide kDockTopSide{&RECT::top, &RECT::bottom, &SIZE::cy, 1, &RECT::left, &RECT::right, false};
constexpr DockSide kDockBottomSide{&RECT::bottom, &RECT::top, &SIZE::cy, -1, &RECT::left, &RECT::right, false};

// Docks the element inside its margins against `d` of `free`, and takes its slot and the far
// margin out of `free`. With a minimum fill (>= 0 along the docking axis) the free area keeps
// at least that much, cutting the element short.
void DockAgainst(CIFrame& e, CRect& free, SIZE minFill, const DockSide& d) {
  CRect m;
  e.get_margin(m);
  SIZE size;
  e.get_size(size);
  CRect r;
  r.*d.crossStart = free.*d.crossStart + m.*d.crossStart;
  r.*d.crossEnd = free.*d.crossEnd - m.*d.crossEnd;
  r.*d.side = free.*d.side + d.inward * m.*d.side;
  r.*d.opposite = r.*d.side + d.inward * size.*d.length;
  free.*d.side = r.*d.opposite + d.inward * m.*d.opposite;
  const LONG minimum = minFill.*d.length;
  if (minimum >= 0 && d.inward * (free.*d.opposite - free.*d.side) < minimum) {
    free.*d.side = free.*d.opposite - d.inward * minimum;
    r.*d.opposite = free.*d.side - d.inward * m.*d.opposite;
  }
  if (d.stopsHeightStretch)
    e.put_autoHeight(FALSE);
  else
    e.put_autoWidth(FALSE);
  e.put_rect(r);
  e.LayoutElement();
}

}  // namespace

CIFrame::CIFrame() = default;
CIFrame::CIFrame(const CIFrame& other) = default;
CIFrame& CIFrame::operator=(const CIFrame& other) = default;
CIFrame::~CIFrame() = default;

void CIFrame::SetData(IBaseData* data) { m_data = ComPtr<IBaseData>(data); }

void CIFrame::SetAnchorRect(const CRect& rect) {
  m_anchorRect = rect;
  MoveWindow(hwnd, rect);
}

void CIFrame::AddElement(CIFrame element) { m_children.push_back(std::move(element)); }

void CIFrame::DelElement(HWND window) {
  for (auto it = m_children.begin(); it != m_children.end(); ++it)
    if (it->hwnd == window) {
      m_children.erase(it);
      return;
    }
}

void CIFrame::ShowChildren(int index, int command) {
  const auto show = [command](const CIFrame& child) {
    if (CWnd* wnd = CWnd::FromHandle(child.hwnd)) wnd->ShowWindow(command);
  };
  if (index < 0) {
    for (const CIFrame& child : m_children) show(child);
  } else if (std::size_t(index) < m_children.size()) {
    show(m_children[std::size_t(index)]);
  }
}

void CIFrame::ShowElement(int index) { ShowChildren(index, SW_SHOW); }
void CIFrame::HideElement(int index) { ShowChildren(index, SW_HIDE); }

void CIFrame::LayoutElement() {
  const CRect& p = m_rect;
  for (const CIFrame& c : m_children) {
    const CRect& m = c.m_margin;
    const LONG cx = c.m_size.cx;
    const LONG cy = c.m_size.cy;
    LONG x = 0, y = 0, right = 0, bottom = 0;
    switch (c.m_point) {
      case 1:
        x = p.left + m.left;
        y = p.top + m.top;
        right = c.m_autoWidth ? p.right - m.right : x + cx;
        bottom = c.m_autoHeight ? p.bottom - m.bottom : y + cy;
        break;
      case 2:
        right = p.right - m.right;
        x = right - cx;
        y = p.top + m.top;
        bottom = c.m_autoHeight ? p.bottom - m.bottom : y + cy;
        break;
      case 3:
        // The right margin sets the distance from the left side at this point.
        bottom = p.bottom - m.bottom;
        x = p.left + m.right;
        y = bottom - cy;
        right = x + cx;
        break;
      case 4:
        right = p.right - m.right;
        bottom = p.bottom - m.bottom;
        x = right - cx;
        y = bottom - cy;
        break;
      case 5:
        x = p.left;
        y = p.top + (p.bottom - p.top - cy) / 2;
        right = x + cx;
        bottom = y + cy;
        break;
      default:
        continue;  // no place of its own
    }
    MoveWindow(c.hwnd, CRect(x, y, right, bottom));
  }
}

LONG CLayoutPanel::Layout(CIFrame* start) {
  m_layoutPending = 1;
  if (m_inLayout || m_locked) return 1;
  m_inLayout = 1;
  m_layoutPending = 0;
  const HRESULT result = Layout_Internal(start);
  m_inLayout = 0;
  return result;
}

LONG CLayoutPanel::OnMsgSizeChange(CIFrame*, tagBaseArg*, int*, long*, int*) {
  Layout();
  return 0;
}

LONG CLayoutPanel::OnMsgLock(CIFrame*, tagBaseArg*, int*, long*, int*) {
  if (m_layoutPending) Layout();
  return 0;
}

LONG CLayoutPanel::OnChildMsgSizeChange(CIFrame* element, tagBaseArg*, int*, long*, int*) {
  Layout(element);
  return 0;
}

LONG CLayoutPanel::OnChildMsgHiddenChange(CIFrame* element, tagBaseArg*, int*, long*, int*) {
  Layout(element);
  return 0;
}

CRect CLayoutPanel::_GetClientRect() const {
  CRect client;
  if (CWnd* host = CWnd::FromHandle(m_host)) host->GetClientRect(&client);
  return client;
}

// --- Dock panel ---------------------------------------------------------------------------

HRESULT CDockPanel::AddFrame(CIFrame* element, IBaseData* data) {
  if (!element) return E_FAIL;
  if (element->data() != data) element->SetData(data);
  m_frames.push_back(element);
  return S_OK;
}

HRESULT CDockPanel::DelFrame(CIFrame* element) {
  const auto it = std::find(m_frames.begin(), m_frames.end(), element);
  if (it != m_frames.end()) m_frames.erase(it);
  return S_OK;
}

HRESULT CDockPanel::Layout_Internal(CIFrame*) {
  CRect free = _GetClientRect();
  // An element without its own "dock" value uses the one before it (left for the first).
  INT dock = 0;
  for (CIFrame* element : m_frames) {
    if (!element) continue;
    if (IBaseData* data = element->data()) {
      INT value = 0;
      if (SUCCEEDED(data->GetInt(u"dock", &value))) dock = value;
    }
    if (element->m_hidden) continue;
    switch (dock) {
      case 0:
        DockLeft(element, free);
        break;
      case 1:
        DockRight(element, free);
        break;
      case 2:
        DockTop(element, free);
        break;
      case 3:
        DockBottom(element, free);
        break;
      case 4:
        DockFill(element, free);
        return S_OK;
      default:
        break;
    }
  }
  return S_OK;
}

void CDockPanel::DockLeft(CIFrame* e, CRect& free) {
  if (e) DockAgainst(*e, free, m_minFillSize, kDockLeftSide);
}
void CDockPanel::DockRight(CIFrame* e, CRect& free) {
  if (e) DockAgainst(*e, free, m_minFillSize, kDockRightSide);
}
void CDockPanel::DockTop(CIFrame* e, CRect& free) {
  if (e) DockAgainst(*e, free, m_minFillSize, kDockTopSide);
}
void CDockPanel::DockBottom(CIFrame* e, CRect& free) {
  if (e) DockAgainst(*e, free, m_minFillSize, kDockBottomSide);
}

void CDockPanel::DockFill(CIFrame* e, CRect& free) {
  if (!e) return;
  const CRect& m = e->m_margin;
  e->m_rect = CRect(free.left + m.left, free.top + m.top, free.right - m.right, free.bottom - m.bottom);
  free = CRect();
  e->m_autoWidth = FALSE;
  e->m_autoHeight = FALSE;
  e->LayoutElement();
}
