/*
 * Draws the room tree into a device context from the rows, hover position and selection that the
 * tree window holds. It computes no layout of its own, so the window has to lay out its rows
 * before calling Paint. Paint sets up font, text mode and scrolled origin and packs the values of
 * this one pass into a Pass; PaintRoom then draws each room row and hands the members that show to
 * PaintMember. Roles and lesson states appear in group mode only.
 */
#include "tree/room_tree_painter.h"

#include <algorithm>
#include <utility>

#include "interfaces/group.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "members/member_row_colours.h"
#include "model/lecture_model.h"
#include "model/lecture_texts.h"
#include "tree/lecture_members.h"
#include "tree/room_tree_layout.h"
#include "tree/room_tree_wnd.h"

using namespace Qt::StringLiterals;

namespace lecture {
namespace {

constexpr COLORREF kSelectedFrom = RGB(255, 245, 205);
constexpr COLORREF kSelectedTo = RGB(254, 218, 140);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// One line, centred in the row's height; a name too long for the row ends in an ellipsis.
constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

QString SkinFile(const char16_t* relative) { return lookkit::SkinPath(QString::fromUtf16(relative)); }

void Frame(CDC* dc, const CRect& rect) {
  const CBrush white(kWhite);
  dc->FrameRect(rect, &white);
}

}  // namespace

// The font is created once here and used for each paint. The negative height asks for characters
// 12 pixels high, not counting the cell's internal leading.
RoomTreePainter::RoomTreePainter(const CRoomTreeWnd& tree, ServiceSource services)
    : m_tree(tree), m_services(std::move(services)) {
  (void)m_font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
}

// The group pointer is borrowed for this call, so the caller keeps the object alive until Paint
// returns.
void RoomTreePainter::Paint(CDC* dc, const CRect& client, bool groupMode, IGroup* group) {
  const int scrollOffset = m_tree.ScrollOffset();
  dc->FillSolidRect(client, kPeopleListBackground);
  CFont* oldFont = dc->SelectObject(&m_font);
  dc->SetBkMode(TRANSPARENT);
  // From here on coordinates are those of the tree. At a scroll offset of 26 the second row, with
  // its top at 28, appears at y = 2.
  const CPoint oldOrigin = dc->SetViewportOrg(0, -scrollOffset);
  // The band is the client rectangle moved down by the offset: a client 300 high at offset 26
  // shows tree rows between 26 and 326.
  const Pass pass{dc, CRect(0, scrollOffset, client.right, scrollOffset + client.bottom), groupMode, group};
  for (int r = 0; r < int(m_tree.Rooms().size()); ++r) PaintRoom(pass, r);
  // Restored for the caller, whose device context outlives this paint.
  dc->SetViewportOrg(oldOrigin.x, oldOrigin.y);
  dc->SelectObject(oldFont);
}

// A click beside the rows stores (-1, -1) in the selection; it matches nothing here, as the
// indices asked for start at 0.
bool RoomTreePainter::IsSelected(int room, int item) const {
  const auto& selection = m_tree.Selection();
  return std::find(selection.begin(), selection.end(), std::pair{room, item}) != selection.end();
}

// Draws the room row if it shows, then goes through the members whether or not it did: in a long
// room the heading may be above the band while members are inside it. A closed room has no items,
// so its loop is empty.
void RoomTreePainter::PaintRoom(const Pass& pass, int index) {
  CDC* dc = pass.dc;
  const CRect& band = pass.band;
  const LectureModel* model = m_tree.Model();
  const VisibleRoom& visible = m_tree.Rooms()[index];
  const RoomInfo& room = visible.node->info;
  const CRect& row = visible.row;
  if (row.bottom > band.top && row.top < band.bottom) {
    const int indent = RoomIndent(room.dwRoomId);
    int online = 0;
    for (DWORD uin : room.members) {
      const WORD status = MemberStatus(m_services, uin);
      // Of the statuses MemberStatus returns, 0 and 255 are left out of the online number.
      if (status != 0 && status != 255) ++online;
    }
    // Second value -1 stands for the room's own row; a hovered member has its index there and is
    // marked in the loop below.
    if (m_tree.HoverPosition() == std::pair{index, -1})
      DrawTransparentBmp(SkinFile(u"Chat\\room.bmp"), dc, 1, row.top, pass.band.right - 3, kTreeRowHeight - 6);
    const int x = row.left + indent;
    const int y = row.top + 5;
    // Without a model no room is current, and a room with a password shows the closed lock.
    const bool current = model && room.dwRoomId == model->Lesson().dwRoomId;
    // The lock takes the place of the expand icon, so a room with a password does not show by its
    // icon whether it is open.
    if (!room.strPassWord.isEmpty())
      DrawResPictrue(SkinFile(current ? u"Chat\\unlock.png" : u"Chat\\lock.png"), dc, x, y, 6, 6);
    else
      DrawResPictrue(SkinFile(room.collapsed ? u"Chat\\close.png" : u"Chat\\expend.png"), dc, x, y, 9, 9);
    dc->SetTextColor(RGB(0, 0, 0));
    const QString text = RoomRowText(room.strRoomName, online, int(room.members.size()));
    dc->DrawText(text, CRect(x + 18, row.top + 4, row.right - 10, row.bottom - 1), DT_SINGLELINE | DT_END_ELLIPSIS);
  }
  for (int i = 0; i < int(visible.items.size()); ++i) {
    const CRect& item = visible.items[i];
    // The marks are drawn ahead of PaintMember because they fill the row; drawn later they would
    // hide the name and the icons.
    if (m_tree.HoverPosition() == std::pair{index, i}) {
      const CRect slip(1, item.top + 1, item.right - 2, item.bottom - 1);
      DrawTransparentBmp(SkinFile(u"Chat\\memberSlip.bmp"), dc, slip.left, slip.top, slip.Width(), slip.Height());
      Frame(dc, slip);
    }
    if (IsSelected(index, i)) {
      const CRect mark(1, item.top + 1, item.right - 1, item.bottom - 1);
      DrawGrid(kSelectedFrom, kSelectedTo, dc, mark.left, mark.top, mark.Width(), mark.Height());
      Frame(dc, mark);
    }
    if (item.bottom > band.top && item.top < band.bottom) PaintMember(pass, visible, i);
  }
}

// Places everything from the indented left edge. In group mode the role and state icons begin at
// 22, the head at 40 and the text at 66, which leaves 6 pixels after the 20-pixel head.
void RoomTreePainter::PaintMember(const Pass& pass, const VisibleRoom& visible, int index) {
  CDC* dc = pass.dc;
  const DWORD uin = visible.node->info.members[index];
  const CRect& row = visible.items[index];
  const int left = row.left + MemberIndent(visible.node->info.dwRoomId);
  const WORD status = MemberStatus(m_services, uin);
  if (pass.groupMode) {
    // Both flags start FALSE, so without a group object no role icon is drawn.
    BOOL admin = FALSE;
    BOOL owner = FALSE;
    if (pass.group) (void)pass.group->GetMemberRole(uin, &admin, &owner);
    if (admin)
      DrawResPictrue(SkinFile(u"Chat\\admin.png"), dc, left + 22, row.top + 5, 14, 18);
    else if (owner)
      DrawResPictrue(SkinFile(u"Chat\\Creator.png"), dc, left + 22, row.top + 5, 14, 18);
    LectureModel* model = m_tree.Model();
    const LessonState& lesson = model->Lesson();
    // Looked up for the current room alone; elsewhere the null entry is read as kNotInLesson and
    // the switch draws nothing.
    const RoomUserEntry* user = visible.node->info.dwRoomId == lesson.dwRoomId ? model->FindRoomUser(uin) : nullptr;
    // The state icon starts at the same 22 pixels as the role icon and is painted after it, so it
    // lies on top where both exist.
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
  const int headLeft = pass.groupMode ? left + 40 : left;
  // A member with status 0 has the head drawn through the glow routine, others through the plain
  // one.
  if (status == 0)
    DrawGlowPictureEx(MemberHeadPicture(m_services, uin), dc, headLeft, row.top + 3, 20, 20);
  else
    DrawPicture(MemberHeadPicture(m_services, uin), dc, headLeft, row.top + 3, 20, 20);
  const char16_t* badge = status == 2   ? u"Status\\busy-s.png"
                          : status == 3 ? u"Status\\away-s.png"
                          : status == 5 ? u"Status\\invisible.bmp"
                                        : nullptr;
  // Nine pixels square and ending 3 pixels above the row's bottom, level with the head's lower
  // edge (3 + 20 = 23 of 26).
  if (badge) DrawPicture(SkinFile(badge), dc, left + 51, row.bottom - 12, 9, 9);
  dc->SetTextColor(RGB(0, 0, 0));
  const QString text = ContactUtil::GetContactName(m_services, uin) + u"("_s + QString::number(uin) + u")"_s;
  dc->DrawText(text, CRect(pass.groupMode ? left + 66 : row.left + 30, row.top, row.right, row.bottom), kLine);
}

}  // namespace lecture
