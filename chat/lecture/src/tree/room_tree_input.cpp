// Mouse and keys of the tree: hover with the mini card, the wait that tells a single click from
// a double click, dragging a member to another room, and the arrow and Enter keys.
#include <algorithm>

#include "homedeck/mini_card_dlg.h"
#include "interfaces/group.h"
#include "model/lecture_model.h"
#include "tree/room_tree_wnd.h"

using namespace lecture;

namespace {
constexpr int kDragScrollBand = 20;
constexpr UINT kClickWaitMs = 300;
}  // namespace

void CRoomTreeWnd::onMouseMove(UINT keys, POINT point) {
  // Windows ends hover tracking once it has sent WM_MOUSEHOVER, so each move asks again; a pointer
  // at rest for 10 ms counts as hovering.
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, GetSafeHwnd(), 10};
  (void)::TrackMouseEvent(&track);
  const std::pair<int, int> under = HitTest(point);
  if ((keys & MK_LBUTTON) && m_dragActive) {
    (void)::SetCursor(::LoadCursor(nullptr, under.first >= 0 ? IDC_SIZEALL : IDC_HAND));
    const int client = clientHeight();
    // Each move within 20 pixels of the top or bottom edge scrolls by one row: with a client
    // height of 200, that is above 20 and below 180.
    if (point.y < kDragScrollBand)
      scrollBy(-kTreeRowHeight);
    else if (point.y > client - kDragScrollBand)
      scrollBy(kTreeRowHeight);
    return;
  }
  if (under != m_lastHover) {
    m_lastHover = under;
    Invalidate();
  }
  // The highlight goes when the pointer leaves the rows, reaches another member, or passes from a
  // member to a room row. Between two room rows it stays until the next hover.
  const bool leaveHover =
      under.first < 0 || (under.second >= 0 && under != m_hover) || (under.second < 0 && m_hover.second >= 0);
  if (leaveHover && m_hover != std::pair{-1, -1}) {
    m_hover = {-1, -1};
    Invalidate();
  }
}

void CRoomTreeWnd::onMouseHover(POINT point) {
  const std::pair<int, int> under = HitTest(point);
  if (under.first < 0) {
    // Forgets the card's Uin, so returning to the same member prepares the card again.
    m_cardUin = DWORD(-1);
    return;
  }
  m_hover = under;
  m_selected = under;
  if (under.second >= 0) m_selectedMember = under.second;
  if (under.second < 0) {
    if (m_card && m_card->IsVisible()) m_card->Hide();
    Invalidate();
    return;
  }
  // Hit-testing gives a row the 4 pixels above it; there the card is let go.
  const CRect row = m_rooms[under.first].items[under.second];
  if (!row.PtInRect(POINT{point.x, point.y + m_scrollOffset})) {
    letCardGo();
    m_cardUin = DWORD(-1);
    Invalidate();
    return;
  }
  const DWORD uin = memberAt(under);
  // The card is loaded once per member: repeated hovers over the same row find m_cardUin unchanged
  // and do not restart the 500 ms timer.
  if (m_bGroupMode && m_cardEnabled && uin != m_cardUin) {
    if (!m_card) {
      m_card = std::make_unique<CMiniCardDlg>();
      (void)m_card->Create();
    }
    if (m_card->IsVisible()) m_card->Hide();
    m_card->SetUin(uin);
    m_card->Refresh(TRUE);
    SetTimer(TreeTimer::kCardShow, 500);
    m_card->SetPending(true);
    m_cardUin = uin;
  }
  Invalidate();
}

bool CRoomTreeWnd::CardShown() const { return m_card && m_card->IsVisible(); }

void CRoomTreeWnd::showCard() {
  // The row was recorded by an earlier mouse move and the rooms may have been laid out afresh
  // since, so both indexes are checked against the current layout.
  if (!m_card || m_lastHover.second < 0 || m_lastHover.first >= int(m_rooms.size())) return;
  const VisibleRoom& room = m_rooms[m_lastHover.first];
  if (m_lastHover.second >= int(room.items.size())) return;
  CRect anchor = room.items[m_lastHover.second];
  anchor.OffsetRect(0, -m_scrollOffset);
  anchor.right = clientWidth();
  ClientToScreen(&anchor);
  m_card->ShowBeside(anchor.top, anchor);
}

void CRoomTreeWnd::letCardGo() {
  if (m_card && m_card->IsVisible()) SetTimer(TreeTimer::kCardHide, 500);
  KillTimer(TreeTimer::kCardShow);
}

void CRoomTreeWnd::onLButtonDown(POINT point) {
  const std::pair<int, int> under = HitTest(point);
  if (under.second < 0) return;
  // Remembers the member but starts no drag yet: m_dragActive is left as it is, and the 500 ms
  // timer comes first.
  m_dragMember = memberAt(under);
  SetTimer(TreeTimer::kDragPermission, 500);
}

void CRoomTreeWnd::onLButtonUp(POINT point) {
  if (m_clickPending) {
    // The second release of a double click, which WM_LBUTTONDBLCLK handled.
    m_clickPending = false;
    KillTimer(TreeTimer::kClickWait);
    return;
  }
  // The first release stores its point and waits 300 ms. A second release in that time clears the
  // flag and the timer, so a double click does not also run as a single one.
  m_clickPending = true;
  m_clickPoint = point;
  SetTimer(TreeTimer::kClickWait, kClickWaitMs);
}

void CRoomTreeWnd::onSingleClick(POINT point) {
  letCardGo();
  m_selection.clear();
  const std::pair<int, int> under = HitTest(point);
  m_selected = under;
  m_selection.push_back(under);
  if (under.second >= 0) m_selectedMember = under.second;
  RoomNode* room = roomAt(under.first);
  // A click that arrives during a drag is the drop: the room under it is the target, and its
  // collapsed state is not toggled.
  if (room && m_dragActive) {
    m_dragActive = false;
    const RoomNode* from = m_model ? m_model->Tree().FindRoomOfMember(m_dragMember) : nullptr;
    const ComPtr<IGroup> object = group();
    // Dropping on a member row of the member's own room moves nothing.
    if (from && object && !(under.second >= 0 && from == room))
      (void)object->AdmAllocateUserToRoom(m_dragMember, room->info.dwRoomId, from->info.dwRoomId,
                                          m_model->SinkFor(&LectureModel::OnAllocateUserReply));
  } else if (room && under.second < 0) {
    // A room with a password folds and unfolds on a click only if the room of the current lesson
    // is that room or lies below it.
    const DWORD current = m_model->Lesson().dwRoomId;
    if (room->info.strPassWord.isEmpty() || SubtreeHolds(*room, current)) room->info.collapsed = !room->info.collapsed;
  }
  endDrag();
  Invalidate();
}

void CRoomTreeWnd::endDrag() {
  KillTimer(TreeTimer::kDragPermission);
  m_dragActive = false;
  m_dragMember = DWORD(-1);
}

void CRoomTreeWnd::onDoubleClick(POINT point) {
  const std::pair<int, int> under = HitTest(point);
  m_selected = under;
  RoomNode* room = roomAt(under.first);
  if (!room) return;
  // Passing true marks a double click, which lets an owner skip the password question.
  if (under.second < 0)
    EnterRoom(room->info.dwRoomId, true);
  else
    OpenChatWith(memberAt(under));
}

BOOL CRoomTreeWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN) return CWnd::PreTranslateMessage(msg);
  switch (UINT(msg->wParam)) {
    case VK_UP:
    case VK_DOWN: {
      const RoomNode* room = roomAt(m_selected.first);
      const int count = room ? int(room->info.members.size()) : 0;
      // The keys stay within the members of the selected room and stop at both ends; they do not
      // cross into the next room.
      if (msg->wParam == VK_UP && m_selectedMember > 0) --m_selectedMember;
      if (msg->wParam == VK_DOWN && m_selectedMember < count - 1) ++m_selectedMember;
      if (room && m_selectedMember >= 0 && m_selectedMember < count) {
        m_selected = {m_selected.first, m_selectedMember};
        m_selection.assign(1, m_selected);
      }
      Invalidate();
      return TRUE;
    }
    case VK_RETURN:
      // Enter opens the chat of the selected row's member.
      if (const DWORD uin = memberAt(m_selected)) OpenChatWith(uin);
      return TRUE;
    default:
      return CWnd::PreTranslateMessage(msg);
  }
}
