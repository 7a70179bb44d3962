// The member list's window procedure, creation, layout, painting and scrolling.
#include <algorithm>

#include <QScrollBar>
#include <QWidget>

#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "lookkit/scroll_skin.h"
#include "members/member_list_sinks.h"
#include "members/member_row_colours.h"
#include "members/member_services.h"
#include "port/ui/gdi.h"
#include "talkpane/lecture/member_list.h"
#include "widgetry/skin_bar.h"

using namespace Qt::StringLiterals;

namespace {

// Draws the member list and routes its window messages. Each paint first runs layout, which
// settles the scroll offset, the scroll bar and the row rectangles, and then draws the visible
// rows into a bitmap that is copied to the window. Scrolling changes m_offset and m_scrollPosition
// and asks for a repaint; layout then limits the offset. The scroll bar made in onCreate feeds its
// movements back through WM_VSCROLL, so dragging and wheel use share onVScroll.
constexpr COLORREF kHotFrom = RGB(185, 220, 245);
constexpr COLORREF kHotTo = RGB(169, 207, 236);
constexpr COLORREF kSelectedFrom = RGB(96, 164, 214);
constexpr COLORREF kSelectedTo = RGB(80, 148, 198);
constexpr COLORREF kHighlightFrame = RGB(247, 249, 250);
constexpr int kFirstRowTop = 2;
constexpr int kRowLeft = 2;
constexpr int kHeadSize = 20;
constexpr int kScrollBarWidth = 14;

// Sign-extends both halves, so a point outside the window to the left or above stays negative.
POINT pointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// The status overlay picture; none for offline, online and unknown statuses.
QString StatusOverlay(WORD status) {
  switch (status) {
    case 2:
      return u"Status\\busy-s.png"_s;
    case 3:
      return u"Status\\away-s.png"_s;
    case 5:
      return u"Status\\invisible.png"_s;
    default:
      return {};
  }
}

}  // namespace

// Left button, move and scroll messages go on to the base class after their handler. Paint, timer,
// hover and leave messages stop here.
LRESULT CMemberList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return onCreate();
    case WM_PAINT:
      // The paint message carries the device context in wParam; onPaint ignores a null one.
      onPaint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_ERASEBKGND:
      // No separate erase is wanted, because onPaint covers the client area with its own
      // background.
      return TRUE;
    case WM_TIMER:
      onTimer(UINT_PTR(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      onLButtonDown(pointOf(lParam));
      break;
    case WM_LBUTTONDBLCLK:
      onLButtonDblClk(pointOf(lParam));
      break;
    case WM_RBUTTONDOWN:
      onRButtonDown(pointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      onMouseMove(pointOf(lParam));
      break;
    case WM_MOUSEHOVER:
      onMouseHover(pointOf(lParam));
      return 0;
    case WM_MOUSELEAVE:
      onMouseLeave();
      return 0;
    case WM_MOUSEWHEEL:
      // Only the sign of the wheel delta counts: zero or less is a line down, more is a line up.
      onVScroll(SHORT(HIWORD(DWORD(wParam))) <= 0 ? SB_LINEDOWN : SB_LINEUP, 0);
      return TRUE;
    case WM_VSCROLL:
      onVScroll(LOWORD(DWORD(wParam)), SHORT(HIWORD(DWORD(wParam))));
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header && header->code == NM_COOLSB_CUSTOMDRAW)
        return HandleCustomDraw(0, reinterpret_cast<NMCSBCUSTOMDRAW*>(header));
      break;
    }
    case talkpane::kMsgShieldAllMembers:
      shieldAll(wParam != 0);
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

int CMemberList::onCreate() {
  // Begins the status watch that the destructor ends.
  m_services->WatchStatus(m_sinks->Status());
  if (QWidget* w = widget()) {
    m_bar = widgetry::CreateSkinBar(w);
    QObject::connect(m_bar, &QAbstractSlider::actionTriggered, m_bar, [this](int) {
      // Sent and handled before the next line, so m_offset already holds the accepted position
      // when the slider is set to it.
      SendMessage(WM_VSCROLL, MAKEWPARAM(WORD(SB_THUMBTRACK), WORD(m_bar->sliderPosition())), 0);
      m_bar->setSliderPosition(m_offset);
    });
    // Stays hidden until layout finds more rows than fit.
    m_bar->hide();
  }
  return 0;
}

// The bar takes width only while it is shown: a 200 pixel widget with a 14 pixel bar leaves 186.
// Without a widget the result is 0.
int CMemberList::clientWidth() const {
  if (!widget()) return 0;
  const int bar = m_bar && !m_bar->isHidden() ? m_bar->width() : 0;
  return std::max(0, widget()->width() - bar);
}

int CMemberList::clientHeight() const { return widget() ? widget()->height() : 0; }

// Must run before rows are drawn or hit-tested. With 26 pixel rows, row 2 spans content y 54 to 80
// (2 + 26 * 2 and one row height).
void CMemberList::layout() {
  const int client = clientHeight();
  m_contentHeight = std::max(client, int(m_items.size()) * m_rowHeight);
  const bool fits = m_contentHeight <= client;
  if (fits) {
    m_offset = 0;
  } else {
    // The offset is taken from the wanted position and cut back to the last full view, for example
    // from 400 to 220 when 520 pixels are seen through 300.
    m_offset = m_scrollPosition;
    if (m_offset + client > m_contentHeight) m_offset = m_contentHeight - client;
  }
  if (m_bar) {
    // Setting the range and value would otherwise emit signals in the middle of a paint.
    const QSignalBlocker block(m_bar);
    m_bar->setVisible(!fits);
    if (!fits) {
      m_bar->setRange(0, m_contentHeight - client);
      m_bar->setPageStep(client);
      m_bar->setSingleStep(m_rowHeight);
      m_bar->setValue(m_offset);
      m_bar->setGeometry(widget()->width() - kScrollBarWidth, 0, kScrollBarWidth, client);
    }
  }
  // Measured after the bar's visibility is settled, because a visible bar narrows the rows.
  const int width = clientWidth();
  for (size_t i = 0; i < m_items.size(); ++i) {
    const int top = kFirstRowTop + m_rowHeight * int(i);
    m_items[i].rect = CRect(kRowLeft, top, width, top + m_rowHeight);
  }
}

void CMemberList::onPaint(CDC* dc) {
  if (!dc) return;
  layout();
  const int width = std::max(1, clientWidth());
  const int height = std::max(1, clientHeight());
  // Only the shown band of the content is drawn, shifted by the scroll offset.
  CBitmap frame;
  frame.CreateCompatibleBitmap(dc, width, height, lecture::kPeopleListBackground);
  {
    CDC memory;
    memory.CreateCompatibleDC(dc);
    memory.SelectObject(&frame);
    memory.SelectObject(m_font.get());
    // Rows keep their content coordinates while drawing: with an offset of 220, content y 220
    // lands on the bitmap's top line.
    memory.SetViewportOrg(0, -m_offset);
    for (int i = 0; i < int(m_items.size()); ++i) {
      const CRect& row = m_items[i].rect;
      if (row.top < height + m_offset && row.bottom > m_offset) drawRow(&memory, i);
    }
    memory.DeleteDC();
  }
  dc->DrawBitmap(CRect(0, 0, width, height), frame);
}

// Expects a context already shifted by the scroll offset and with the row font selected, as
// onPaint sets up.
void CMemberList::drawRow(CDC* dc, int index) {
  const MemberItem& item = m_items[index];
  const CRect& row = item.rect;
  const WORD status = m_services->Status(item.uin);
  talkpane::members::MemberRoles roles;
  bool shielded = false;
  // Roles and shielding are asked for only when the group is known; otherwise no shield mark is
  // drawn.
  if (m_groupMode && m_services->GroupExists(item.root)) {
    roles = m_services->Roles(item.root, item.uin);
    shielded = m_services->IsShielded(item.root, item.uin).value_or(false);
  }

  const bool hot = index == m_hot && index != m_selected;
  const bool selected = index == m_selected;
  if (hot) DrawGrid(kHotFrom, kHotTo, dc, row.left, row.top, row.Width(), row.Height());
  if (selected) DrawGrid(kSelectedFrom, kSelectedTo, dc, row.left, row.top, row.Width(), row.Height());
  if (hot || selected) {
    const CBrush frame(kHighlightFrame);
    dc->FrameRect(row, &frame);
  }

  int x0 = row.left + 5;
  if (m_groupMode) {
    if (roles.admin)
      DrawTransparentBmp(lookkit::SkinPath(u"Main\\admin.bmp"_s), dc, row.left + 1, row.top + 5, 16, 16);
    else if (roles.owner)
      DrawTransparentBmp(lookkit::SkinPath(u"Main\\creater.bmp"_s), dc, row.left, row.top + 5, 16, 16);
    // Leaves room for the role icon; discussions have none and start the head at 5.
    x0 = row.left + 20;
  }
  const QString head = m_services->HeadFile(item.uin);
  // Offline members get their head through the glow variant instead of the plain one.
  if (status != 0)
    DrawPicture(head, dc, x0, row.top + 3, kHeadSize, kHeadSize);
  else
    DrawGlowPictureEx(head, dc, x0, row.top + 3, kHeadSize, kHeadSize);
  if (shielded) {
    DrawPicture(lookkit::SkinPath(u"Status\\block.png"_s), dc, x0 + 10, row.bottom - 10, 10, 10);
  } else if (const QString overlay = StatusOverlay(status); !overlay.isEmpty()) {
    DrawPicture(lookkit::SkinPath(overlay), dc, x0 + 11, row.bottom - 12, 9, 9);
  }

  CRect text = row;
  text.OffsetRect(m_groupMode ? 44 : 30, 0);
  dc->SetBkMode(TRANSPARENT);
  const COLORREF previous = dc->SetTextColor(lecture::kPeopleListNameColour);
  (void)dc->DrawText(m_services->Name(item.uin), text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  // Puts back the former text colour, so the context is unchanged for the next row.
  dc->SetTextColor(previous);
}

void CMemberList::onVScroll(UINT code, int position) {
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
    case SB_TOP:
      if (m_offset > 0) {
        // Both values stop at 0, so scrolling up near the top ends exactly there.
        m_scrollPosition = std::max(0, m_scrollPosition - m_rowHeight);
        m_offset = std::max(0, m_offset - m_rowHeight);
        Invalidate(TRUE);
      }
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
    case SB_BOTTOM:
      // Scrolls down only while content remains below the view. A step from 210 to 236 with a
      // limit of 220 is corrected by the next layout.
      if (clientHeight() + m_offset < m_contentHeight) {
        m_scrollPosition += m_rowHeight;
        m_offset += m_rowHeight;
        Invalidate(TRUE);
      }
      break;
    case SB_THUMBTRACK:
      if (position < m_contentHeight) {
        m_offset = position;
        Invalidate(TRUE);
      }
      m_scrollPosition = position;
      break;
    default:
      break;
  }
}
