// Painting of the tree: room rows with their state icon and (online/total) counts, member rows
// with role, room-status icon, head picture, status badge and name.
#include "interfaces/group.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "members/member_row_colours.h"
#include "model/lecture_model.h"
#include "model/lecture_texts.h"
#include "tree/lecture_members.h"
#include "tree/room_tree_wnd.h"

using namespace Qt::StringLiterals;
using namespace lecture;

namespace {

// The two colours DrawGrid gets for the mark behind a selected member row.
constexpr COLORREF kSelectedFrom = RGB(255, 245, 205);
constexpr COLORREF kSelectedTo = RGB(254, 218, 140);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

// Turns a name relative to the skin into the path the drawing functions load from.
QString SkinFile(const char16_t* relative) { return lookkit::SkinPath(QString::fromUtf16(relative)); }

// Draws a white border just inside the rectangle and leaves its interior as it is, so it can
// follow the fill of a mark.
void Frame(CDC* dc, const CRect& rect) {
  const CBrush white(kWhite);
  dc->FrameRect(rect, &white);
}

}  // namespace

// Lays the rows out first, since the painting below relies on m_rooms matching the tree as it is
// now. The font and the origin are put back at the end because the device context belongs to the
// caller.
void CRoomTreeWnd::onPaint(CDC* dc) {
  layOut();
  const CRect client(0, 0, clientWidth(), clientHeight());
  dc->FillSolidRect(client, kPeopleListBackground);
  CFont* oldFont = dc->SelectObject(&m_font);
  dc->SetBkMode(TRANSPARENT);
  // Shifts the origin up by the scroll offset so that rows can be drawn at their tree coordinates.
  // With an offset of 52, a row whose top is 54 lands at y = 2 of the client.
  const CPoint oldOrigin = dc->SetViewportOrg(0, -m_scrollOffset);
  // The visible part in the same tree coordinates: offset 52 and a client 200 high give 52 to 252.
  const CRect band(0, m_scrollOffset, client.right, m_scrollOffset + client.bottom);
  for (int r = 0; r < int(m_rooms.size()); ++r) paintRoom(dc, r, band);
  dc->SetViewportOrg(oldOrigin.x, oldOrigin.y);
  dc->SelectObject(oldFont);
}

void CRoomTreeWnd::paintRoom(CDC* dc, int index, const CRect& band) {
  const VisibleRoom& visible = m_rooms[index];
  const RoomInfo& room = visible.node->info;
  const CRect& row = visible.row;
  // Rows that merely touch the band are skipped: the row from 28 to 54 is not drawn at an offset
  // of 54. Members are tested separately below, because a room row can be scrolled out while its
  // members still show.
  if (row.bottom > band.top && row.top < band.bottom) {
    const int indent = RoomIndent(room.dwRoomId);
    int online = 0;
    for (DWORD uin : room.members) {
      const WORD status = MemberStatus(uin);
      // Status 0 and status 255 both count as not online.
      if (status != 0 && status != 255) ++online;
    }
    // A second value of -1 means the room row itself and not one of its members. The picture is 20
    // pixels high, 26 less 6.
    if (m_hover == std::pair{index, -1})
      DrawTransparentBmp(SkinFile(u"Chat\\room.bmp"), dc, 1, row.top, clientWidth() - 3, kTreeRowHeight - 6);
    const int x = row.left + indent;
    const int y = row.top + 5;
    const bool current = m_model && room.dwRoomId == m_model->Lesson().dwRoomId;
    // A room with a password shows a lock, open for the current room, in place of the closed or
    // expanded icon.
    if (!room.strPassWord.isEmpty())
      DrawResPictrue(SkinFile(current ? u"Chat\\unlock.png" : u"Chat\\lock.png"), dc, x, y, 6, 6);
    else
      DrawResPictrue(SkinFile(room.collapsed ? u"Chat\\close.png" : u"Chat\\expend.png"), dc, x, y, 9, 9);
    dc->SetTextColor(RGB(0, 0, 0));
    // Counts the room's whole member list, so a closed room shows its numbers too.
    const QString text = RoomRowText(room.strRoomName, online, int(room.members.size()));
    dc->DrawText(text, CRect(x + 18, row.top + 4, row.right - 10, row.bottom - 1), DT_SINGLELINE | DT_END_ELLIPSIS);
  }
  for (int i = 0; i < int(visible.items.size()); ++i) {
    const CRect& item = visible.items[i];
    // Hover and selection marks go down before the member is painted, so icons and text lie over
    // them. On a row that is both, the selection covers the hover mark.
    if (m_hover == std::pair{index, i}) {
      const CRect slip(1, item.top + 1, item.right - 2, item.bottom - 1);
      DrawTransparentBmp(SkinFile(u"Chat\\memberSlip.bmp"), dc, slip.left, slip.top, slip.Width(), slip.Height());
      Frame(dc, slip);
    }
    if (isSelected(index, i)) {
      const CRect mark(1, item.top + 1, item.right - 1, item.bottom - 1);
      DrawGrid(kSelectedFrom, kSelectedTo, dc, mark.left, mark.top, mark.Width(), mark.Height());
      Frame(dc, mark);
    }
    if (item.bottom > band.top && item.top < band.bottom) paintMember(dc, visible, i);
  }
}

// The index serves both lists: items[index] is the rectangle of members[index].
void CRoomTreeWnd::paintMember(CDC* dc, const VisibleRoom& visible, int index) {
  const DWORD uin = visible.node->info.members[index];
  const CRect& row = visible.items[index];
  const int left = row.left + MemberIndent(visible.node->info.dwRoomId);
  const WORD status = MemberStatus(uin);
  if (m_bGroupMode) {
    BOOL admin = FALSE;
    BOOL owner = FALSE;
    if (const ComPtr<IGroup> object = group()) (void)object->GetMemberRole(uin, &admin, &owner);
    // Admin is tested first, so a member reported with both flags gets the admin icon.
    if (admin)
      DrawResPictrue(SkinFile(u"Chat\\admin.png"), dc, left + 22, row.top + 5, 14, 18);
    else if (owner)
      DrawResPictrue(SkinFile(u"Chat\\Creator.png"), dc, left + 22, row.top + 5, 14, 18);
    const LessonState& lesson = m_model->Lesson();
    // Lesson states belong to the current room; members of other rooms count as kNotInLesson and
    // get no state icon.
    const RoomUserEntry* user = visible.node->info.dwRoomId == lesson.dwRoomId ? m_model->FindRoomUser(uin) : nullptr;
    switch (user ? user->dwRoomUserStatus : kNotInLesson) {
      case kListening:
        DrawResPictrue(SkinFile(u"Chat\\Listen.png"), dc, left + 22, row.top + 7, 13, 12);
        break;
      case kSpeaking:
        DrawResPictrue(
            SkinFile(uin == lesson.dwTeacherUin && lesson.btMicMode == 0 ? u"Chat\\teacher_say.png" : u"Chat\\say.png"),
            dc, left + 22, row.top + 7, 12, 15);
        break;
      case kQuestionerSpeaking:
        DrawResPictrue(SkinFile(u"Chat\\say.png"), dc, left + 22, row.top + 7, 12, 15);
        break;
      case 4:
        DrawTransparentBmp(SkinFile(u"Chat\\raise_handle.bmp"), dc, left + 28, row.top + 7, 10, 11);
        break;
      case kHandRaised:
        DrawResPictrue(SkinFile(u"Chat\\raise_handle.png"), dc, left + 22, row.top + 7, 16, 14);
        break;
      default:
        break;
    }
  }
  // Group mode moves the head 40 pixels right to leave space for the role and state icons that
  // start at 22.
  const int headLeft = m_bGroupMode ? left + 40 : left;
  if (status == 0)
    DrawGlowPictureEx(MemberHeadPicture(m_services, uin), dc, headLeft, row.top + 3, 20, 20);
  else
    DrawPicture(MemberHeadPicture(m_services, uin), dc, headLeft, row.top + 3, 20, 20);
  // Other statuses leave the pointer null and draw no badge.
  const char16_t* badge = status == 2   ? u"Status\\busy-s.png"
                          : status == 3 ? u"Status\\away-s.png"
                          : status == 5 ? u"Status\\invisible.bmp"
                                        : nullptr;
  // In group mode this is the head's lower right corner: the head ends at 40 + 20 = 60 and the
  // badge at 51 + 9 = 60, and in a 26-pixel row both end 23 pixels below the top.
  if (badge) DrawPicture(SkinFile(badge), dc, left + 51, row.bottom - 12, 9, 9);
  dc->SetTextColor(RGB(0, 0, 0));
  const QString text = ContactUtil::GetContactName(uin) + u"("_s + QString::number(uin) + u")"_s;
  dc->DrawText(text, CRect(m_bGroupMode ? left + 66 : row.left + 30, row.top, row.right, row.bottom), kLine);
}
