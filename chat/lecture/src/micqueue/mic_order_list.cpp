/*
 * Shows a queue of users as rows and opens a chat with the one chosen. Room events arrive through
 * a sink registered in WM_CREATE, and a microphone-order event replaces m_items and invalidates
 * the window. An item stores just a Uin and a rectangle; name, role, picture and status are looked
 * up while a row is painted. LayOut derives the rectangles, the content height and the clamped
 * scroll offset from the items and the window size, so painting, hit testing and scrolling call it
 * first and a queue change needs no layout of its own.
 */
#include "micqueue/mic_order_list.h"

#include <algorithm>
#include <utility>

#include <QScrollBar>
#include <QWidget>

#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/room_events.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "members/member_row_colours.h"
#include "model/lecture_events.h"
#include "model/room_event_sink.h"
#include "port/ui/commctrl.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/field_read.h"
#include "tree/lecture_members.h"
#include "tree/room_tree_layout.h"
#include "tree/scroll_actions.h"
#include "widgetry/skin_bar.h"

using namespace Qt::StringLiterals;
using namespace lecture;

namespace {

constexpr COLORREF kMicRowMarkFrom = RGB(255, 245, 205);
constexpr COLORREF kMicRowMarkTo = RGB(254, 218, 140);
constexpr COLORREF kPositionColour = RGB(10, 103, 181);
constexpr DWORD kGroupCheckEvent = 65335;
constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

QString Skin(const char16_t* relative) { return lookkit::SkinPath(QString::fromUtf16(relative)); }

}  // namespace

CMicOrderList::CMicOrderList(ServiceSource services) : m_services(std::move(services)) {
  (void)m_font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
}

// Unregistering ends the delivery of events, and Detach cuts the owner pointer for anyone still
// holding the sink. The sink is null when the window was never created. The window goes here,
// while the members are still alive and messages still reach this class's WindowProc.
CMicOrderList::~CMicOrderList() {
  if (m_sink) {
    (void)CsCmd::UnregisterExtension(uuidof<IGroupRoomEventSink>(), m_sink.get());
    m_sink->Detach();
  }
  if (m_hWnd) DestroyWindow();
}

BOOL CMicOrderList::CreateList(CWnd* parent, const RECT& rect) {
  return CreateEx(0, {}, {}, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP, rect,
                  parent, kWindowId);
}

HRESULT CMicOrderList::OnRoomEvt(DWORD event, DWORD group, IBaseData* data) {
  if (group != m_group || !m_hWnd) return 1;
  if (event == LectureEvent::kMicOrder) {
    LoadMicOrder(data);
    Invalidate(TRUE);
    return 0;
  }
  // The group argument has already matched; this event is also judged by the group number inside
  // its data.
  if (event == kGroupCheckEvent) return BaseData::ReadDword(data, u"dwGroupId") != m_group ? 1 : 0;
  return 0;
}

void CMicOrderList::LoadMicOrder(IBaseData* data) {
  // Clearing comes before the checks, so an event without data or without a readable queue leaves
  // the list empty instead of keeping old rows.
  m_items.clear();
  ComPtr<IBaseArray> queue;
  if (!data || FAILED(data->GetArray(u"arrayMicOrderUserList", queue.Put())) || !queue) return;
  for (DWORD uin : BaseData::DwordsOf(queue.get())) m_items.push_back({uin, {}});
}

int CMicOrderList::ClientHeight() const { return Widget() ? Widget()->height() : 0; }

int CMicOrderList::ClientWidth() const { return ListClientWidth(*this, m_bar); }

// The content is never lower than the window: with rows 20 high and a window of 150, ten rows give
// 200, but three give 150, not 60. The order matters: the offset is clamped before the bar shows
// it, and the row widths are taken after the bar has been updated, since ClientWidth takes the bar
// into account.
void CMicOrderList::LayOut() {
  const int client = ClientHeight();
  m_contentHeight = std::max(client, int(m_items.size()) * kTreeRowHeight);
  m_scrollOffset = ClampScroll(m_scrollOffset, m_contentHeight, client);
  ShowListScrollBar(m_bar, m_contentHeight, client, m_scrollOffset, kTreeRowHeight);
  int y = kTreeFirstRowTop;
  for (MicOrderItem& item : m_items) {
    item.row = CRect(2, y, ClientWidth(), y + kTreeRowHeight);
    y += kTreeRowHeight;
  }
}

int CMicOrderList::HitTest(POINT client) {
  LayOut();
  // Row rectangles are in content coordinates, so the scroll offset and a fixed 4 are added to the
  // client point: y = 10 at offset 40 is tested as 54.
  const POINT content{client.x, client.y + m_scrollOffset + 4};
  for (int i = 0; i < int(m_items.size()); ++i)
    if (m_items[i].row.PtInRect(content)) return i;
  return -1;
}

void CMicOrderList::Paint(CDC* dc) {
  LayOut();
  dc->FillSolidRect(CRect(0, 0, ClientWidth(), ClientHeight()), lecture::kPeopleListBackground);
  CFont* oldFont = dc->SelectObject(&m_font);
  dc->SetBkMode(TRANSPARENT);
  // Shifting the origin lets PaintRow draw in content coordinates: with an offset of 40, a row at
  // 100 lands at 60. The background is filled before the shift because it covers the window, not
  // the content.
  const CPoint oldOrigin = dc->SetViewportOrg(0, -m_scrollOffset);
  for (int i = 0; i < int(m_items.size()); ++i) {
    const CRect& row = m_items[i].row;
    // Rows wholly above or below the window are skipped, which also saves their service look-ups.
    if (row.bottom > m_scrollOffset && row.top < m_scrollOffset + ClientHeight()) PaintRow(dc, i);
  }
  dc->SetViewportOrg(oldOrigin.x, oldOrigin.y);
  dc->SelectObject(oldFont);
}

void CMicOrderList::PaintRow(CDC* dc, int index) {
  const DWORD uin = m_items[index].uin;
  const CRect& row = m_items[index].row;
  if (index == m_hot || index == m_selected) {
    const CRect mark(row.left, row.top + 1, row.right - 1, row.bottom - 1);
    DrawGrid(kMicRowMarkFrom, kMicRowMarkTo, dc, mark.left, mark.top, mark.Width(), mark.Height());
    const CBrush white(RGB(255, 255, 255));
    dc->FrameRect(mark, &white);
  }
  DrawResPictrue(Skin(index == 0 ? u"Chat\\mic.png" : u"Chat\\mic_gray.png"), dc, row.left + 1, row.top + 4, 12, 15);
  // Both flags stay FALSE when the group cannot be found, and then no badge is drawn. When both
  // are set, the admin badge wins.
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  if (const auto groups = FindService<IGroupMgr>(m_services)) {
    ComPtr<IGroup> group;
    if (SUCCEEDED(groups->GetGroup(m_group, group.Put())) && group) (void)group->GetMemberRole(uin, &admin, &owner);
  }
  if (admin)
    DrawResPictrue(Skin(u"Chat\\admin.png"), dc, row.left + 41, row.top + 5, 14, 18);
  else if (owner)
    DrawResPictrue(Skin(u"Chat\\Creator.png"), dc, row.left + 40, row.top + 5, 14, 18);
  DrawPicture(MemberHeadPicture(m_services, uin), dc, row.left + 60, row.top + 3, 20, 20);
  const WORD status = MemberStatus(m_services, uin);
  // Other status values, offline and online among them, get no overlay.
  const char16_t* overlay = status == 2   ? u"Status\\busy.png"
                            : status == 3 ? u"Status\\away.png"
                            : status == 5 ? u"Status\\invisible.png"
                                          : nullptr;
  if (overlay) DrawResPictrue(Skin(overlay), dc, row.left + 67, row.bottom - 13, 13, 13);
  const COLORREF oldColour = dc->SetTextColor(kPositionColour);
  // Positions count from 1, so the row at index 0 reads <1>.
  dc->DrawText(u"<%1>"_s.arg(index + 1), CRect(row.left + 16, row.top, row.right, row.bottom), kLine);
  dc->SetTextColor(lecture::kPeopleListNameColour);
  dc->DrawText(ContactUtil::GetContactName(m_services, uin), CRect(row.left + 84, row.top, row.right + 84, row.bottom),
               kLine);
  dc->SetTextColor(oldColour);
}

void CMicOrderList::ScrollBy(int delta) {
  // This first layout brings m_contentHeight up to date with the queue before the offset is
  // limited by it. The second, after a real move, carries the new offset to the scroll bar.
  LayOut();
  if (!MoveListOffset(m_scrollOffset, delta, m_contentHeight, ClientHeight())) return;
  LayOut();
  Invalidate();
}

void CMicOrderList::OnVScroll(UINT code, int position) {
  if (const auto step = ListScrollStep(code, position, m_scrollOffset)) ScrollBy(*step);
}

void CMicOrderList::OpenChat(int index) {
  // The index can be -1 for no row, and m_selected is not reset when a shorter queue is loaded, so
  // the range is checked here for all callers.
  if (index >= 0 && index < int(m_items.size())) OpenMemberChat(m_services, m_items[index].uin, 1, m_group);
}

BOOL CMicOrderList::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN) return CWnd::PreTranslateMessage(msg);
  switch (UINT(msg->wParam)) {
    case VK_UP:
      if (m_selected > 0) --m_selected;
      Invalidate();
      return TRUE;
    case VK_DOWN:
      // The cast to int matters for an empty queue: the limit becomes -1 and the selection stays
      // at -1, where an unsigned size would wrap. With rows present, the first Down goes from -1
      // to row 0.
      if (m_selected < int(m_items.size()) - 1) ++m_selected;
      Invalidate();
      return TRUE;
    case VK_RETURN:
      OpenChat(m_selected);
      return TRUE;
    default:
      return CWnd::PreTranslateMessage(msg);
  }
}

LRESULT CMicOrderList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_CREATE:
      m_sink = RoomEventSink<CMicOrderList>::Make(this, &CMicOrderList::OnRoomEvt);
      (void)CsCmd::RegisterExtension(uuidof<IGroupRoomEventSink>(), nullptr, m_sink.get());
      m_bar = MakeListScrollBar(this, [this] { return m_scrollOffset; });
      return 0;
    case WM_PAINT:
      // The device context arrives in wParam; a paint message without one draws nothing.
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) Paint(dc);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, since Paint fills the whole client area itself.
      return 1;
    case WM_MOUSEMOVE: {
      // Tracking ends once its hover or leave message has been sent, so it is asked for again on
      // each move. The hover time is 10 milliseconds.
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, GetSafeHwnd(), 10};
      (void)::TrackMouseEvent(&track);
      return 0;
    }
    case WM_MOUSEHOVER:
      m_hot = HitTest(point);
      Invalidate();
      return 0;
    case WM_MOUSELEAVE:
      m_hot = -1;
      Invalidate();
      return 0;
    case WM_LBUTTONDOWN:
      // A click below the last row yields -1 and so clears the selection.
      m_selected = HitTest(point);
      Invalidate();
      break;
    case WM_LBUTTONDBLCLK:
      OpenChat(HitTest(point));
      break;
    case WM_RBUTTONDOWN:
      return 0;
    case WM_MOUSEWHEEL:
      // The high word is a signed distance of which only the sign counts: 120 scrolls one row up,
      // -120 one row down.
      ScrollBy(SHORT(HIWORD(DWORD(wParam))) <= 0 ? kTreeRowHeight : -kTreeRowHeight);
      return TRUE;
    case WM_VSCROLL:
      OnVScroll(LOWORD(DWORD(wParam)), int(HIWORD(DWORD(wParam))));
      return 0;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (widgetry::ForwardScrollCustomDraw(reinterpret_cast<NMHDR*>(lParam), &result)) return result;
      break;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
