// Drawing one item of the contact list: its head with status and block marks, its name,
// remark, long nickname or miniblog line.
#include <QRegion>

#include "homedeck/contact_list_ctrl.h"
#include "kernel/web/display_files.h"
#include "kernel/web/group_util.h"
#include "list/head_files.h"
#include "list/list_services.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "port/ui/gdi.h"
#include "shared/path_util.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;
namespace services = homedeck::list;

namespace {

constexpr COLORREF kNameColour = 0;
// COLORREF keeps red in the lowest byte, so this is red FA, green A0, blue 02, an orange.
constexpr COLORREF kOwnNameColour = 0x2A0FA;
constexpr COLORREF kGreyText = 0x595959;
constexpr int kOverlaySize = 13;

QString skinFile(const QString& relative) { return PathUtil::GetSkinDir() + relative; }

// A skin picture stretched over the box; a missing file draws nothing.
void drawScaled(CDC* dc, const QString& relative, const CRect& box) {
  const QImage image = port::ui::loadImage(skinFile(relative));
  if (!image.isNull()) dc->DrawImage(box, image);
}

void drawOverlay(CDC* dc, const QString& relative, int x, int y) {
  drawScaled(dc, relative, CRect(x, y, x + kOverlaySize, y + kOverlaySize));
}

// The common setting decides first: 7 or 9 marks every group and 5 hands the choice to the group's
// own setting, where 3 or 4 marks it. With any other common value the group's setting is not even
// read.
bool groupBlocked(DWORD group) {
  const BYTE common = GroupUtil::GetCommonPriorRecvMsgType();
  if (common == 7 || common == 9) return true;
  if (common != 5) return false;
  const BYTE own = GroupUtil::GetGroupRecvMsgType(group);
  return own == 3 || own == 4;
}

// The square with its corners cut, the clip of a head picture.
QRegion roundedSquare(int x, int y, int size) {
  QRegion region(x, y, size, size);
  // The region's right and bottom edges are exclusive, so the last pixel lies at size - 1: a
  // square of 40 at x 6 ends in column 45.
  for (const QPoint corner :
       {QPoint(x, y), QPoint(x + size - 1, y), QPoint(x, y + size - 1), QPoint(x + size - 1, y + size - 1)})
    region -= QRegion(corner.x(), corner.y(), 1, 1);
  return region;
}

}  // namespace

QString CContactListCtrl::GetStatusIcon(int status) {
  switch (status) {
    case 1:
      return u"Status/online.png"_s;
    case 2:
      return u"Status/busy.png"_s;
    case 3:
      return u"Status/away.png"_s;
    case 5:
      return u"Status/invisible.png"_s;
    // An empty name means no mark; DrawHead then draws the head without an overlay.
    default:
      return {};
  }
}

// A blink step redraws only the head; the texts stay as the last full paint left them.
void CContactListCtrl::DrawItem(tagListItem& item, CDC* dc, BOOL selfPaint) {
  if (!dc) return;
  DrawHead(item, dc, selfPaint);
  if (!selfPaint) drawItemTexts(item, dc);
}

// In head mode 2 the name and remark share the first line, and a person's second line holds either
// an unread miniblog or the long nickname. In other modes the long nickname follows the name on
// the same line. The rectangles stored on the item are in content coordinates, like rowRect.
void CContactListCtrl::drawItemTexts(tagListItem& item, CDC* dc) {
  const CRect& row = item.rowRect;
  const CRect textRect(row.left + m_headSize + 14, row.top + 4, row.right, row.bottom);
  const QString name = item.text.isEmpty() && item.kind == kDiscussItem ? u"普通讨论组"_s : item.text;
  const bool own = item.kind == kPersonItem && item.id == services::SelfUin();
  const UINT line = DT_SINGLELINE | DT_NOPREFIX;

  CRect nameRect = textRect;
  // The text is measured first and then cut to the text area. A short name keeps its own width, so
  // the remark can start right after it, and a long one gets an ellipsis. DT_NOPREFIX keeps an
  // ampersand in a name as typed.
  dc->DrawText(name, &nameRect, line | DT_CALCRECT);
  nameRect.right = std::min(nameRect.right, textRect.right);
  nameRect.bottom = std::min(nameRect.bottom, textRect.bottom);
  dc->SetTextColor(own ? kOwnNameColour : kNameColour);
  dc->DrawText(name, nameRect, line | DT_END_ELLIPSIS);
  dc->SetTextColor(kGreyText);

  // Takes the rectangle by value and returns the box really used, which callers store on the item.
  // Text 200 wide starting at 60 with an edge at 180 is cut to end at 180.
  const auto drawGrey = [&](const QString& text, CRect rect) {
    dc->DrawText(text, &rect, line | DT_CALCRECT);
    rect.right = std::min<LONG>(rect.right, textRect.right);
    dc->DrawText(text, rect, line | DT_END_ELLIPSIS);
    return rect;
  };

  if (m_headMode == 2) {
    const QString remark = services::Remark(m_services, item.id);
    if (!remark.isEmpty())
      drawGrey(u"("_s + remark + u")"_s, CRect(nameRect.right + 1, textRect.top, textRect.right, textRect.bottom));
    if (item.kind != kPersonItem) return;
    if (const auto unread = services::UnreadMiniBlog(m_services, item.id)) {
      item.miniBlogIconRect = CRect(textRect.left, textRect.top + 20, textRect.left + 16, textRect.top + 35);
      // The mark goes from 0 to 1 once, so repeated paints of the same item do not count it again
      // in StartMiniBlogTimer.
      if (item.miniBlogMark == 0) {
        item.miniBlogMark = 1;
        StartMiniBlogTimer();
      }
      const QString content = services::MiniBlogText(m_services, *unread);
      if (!content.isEmpty())
        item.miniBlogTextRect =
            drawGrey(content, CRect(textRect.left + 22, textRect.top + 22, textRect.right, textRect.bottom));
      // An unread miniblog takes the second line even when its text is empty, so no long nickname
      // is drawn then.
      return;
    }
    const QString nick = services::LongNickname(m_services, item.id);
    if (!nick.isEmpty())
      item.longNickRect = drawGrey(nick, CRect(textRect.left, textRect.top + 22, textRect.right, textRect.bottom));
    return;
  }
  if (!services::HasMiniBlogService(m_services) || services::UnreadMiniBlog(m_services, item.id)) return;
  const QString nick = services::LongNickname(m_services, item.id);
  if (!nick.isEmpty())
    item.longNickRect = drawGrey(nick, CRect(nameRect.right + 3, textRect.top, textRect.right, textRect.bottom));
}

// Draws the head picture and its marks, either as part of a full paint or as one blink step into
// the kept frame. Only a blink step advances the flash phase; a full paint shows the phase reached
// so far.
void CContactListCtrl::DrawHead(tagListItem& item, CDC* dc, BOOL selfPaint) {
  if (!dc) return;
  const CRect& row = item.rowRect;
  int dx = 6;
  int dy = 1;
  if (item.flashFlag) {
    if (selfPaint) {
      const int old = item.flashPhase;
      // The previous phase gives the direction, so from 0 the phase runs 1, 2, 1, 0, 1 and so on.
      // That puts the head 5, 6 or 7 pixels from the row's left edge, one pixel higher at phase 1.
      if (item.prevFlashPhase < 2 && item.flashPhase < 2)
        ++item.flashPhase;
      else if (--item.flashPhase < 0)
        item.flashPhase = 1;
      item.prevFlashPhase = old;
    }
    dx = 5 + item.flashPhase;
    dy = item.flashPhase == 1 ? 1 : 2;
  }
  // A blink step draws in client coordinates over the shown picture; a paint in content ones.
  const int shift = selfPaint ? -m_scrollOffset : 0;
  const int x = row.left + dx;
  const int y = row.top + dy + shift;
  const int size = m_headSize;
  if (selfPaint) {
    // The cleared box covers every flash position: at the widest, an offset of 7, the head ends
    // exactly at left + size + 7. Without clearing, the previous step would show at the edges.
    const CRect area(row.left + 4, row.top + shift, row.left + size + 7, row.bottom + shift);
    dc->FillSolidRect(area, RGB(255, 255, 255));
    if (widget()) InvalidateRect(&area, FALSE);
  }

  // The saved state is restored at the end; otherwise the clip would also cut off the texts and
  // the items drawn next.
  const int saved = dc->SaveDC();
  // Clip regions are in device coordinates.
  const CPoint origin = dc->GetViewportOrg();
  const CRgn clip(roundedSquare(x + origin.x, y + origin.y, size));
  dc->SelectClipRgn(&clip);
  const CRect square(x, y, x + size, y + size);
  const int overlayRight = x + size - kOverlaySize;
  const int overlayBottom = y + size - kOverlaySize;
  if (item.kind == kGroupItem) {
    // The head file for id 0 is the general one, so a group that gets the same file has no picture
    // of its own and is drawn from the skin.
    const QString own = homedeck::GroupHeadFile(item.id);
    const QString fallback = homedeck::GroupHeadFile(0);
    if (own == fallback)
      drawScaled(dc, u"Main/grouptip.png"_s, square);
    else
      DrawPicture(own, dc, x, y, size, size);
    if (groupBlocked(item.id)) drawOverlay(dc, u"Status/block.png"_s, overlayRight, overlayBottom);
  } else if (item.kind == kDiscussItem) {
    drawScaled(dc, u"Main/discuss.png"_s, square);
    const DWORD receive = services::DiscussRecvMsgType(m_services, item.id);
    if (receive == 2 || receive == 3) drawOverlay(dc, u"Status/block.png"_s, overlayRight, overlayBottom);
  } else {
    const int headIndex = services::InfoHeadIndex(m_services, item.id);
    const QString file = homedeck::ContactHeadFile(item.id, WORD(headIndex));
    // A status above 0 draws the plain picture, with a status mark unless it is 1 or has no icon.
    // Other contacts go through DrawGlowPictureEx and get no status mark.
    if (item.status > 0) {
      DrawPicture(file, dc, x, y, size, size);
      const QString overlay = item.status == 1 ? QString() : GetStatusIcon(item.status);
      if (!overlay.isEmpty()) drawOverlay(dc, overlay, overlayRight, overlayBottom);
    } else {
      DrawGlowPictureEx(file, dc, x, y, size, size);
    }
    // This mark sits at the lower left, so it can appear together with the status mark at the
    // lower right.
    if (services::IsPutOut(m_services, item.id) || services::IsInTempBlackList(m_services, item.id))
      drawOverlay(dc, u"Status/block.png"_s, x + 1, overlayBottom);
  }
  dc->RestoreDC(saved);
}

void CContactListCtrl::StartMiniBlogTimer() {
  // Only the first mark starts the timer; later ones just raise the count.
  if (m_miniBlogMarks++ == 0) SetTimer(kMiniBlogTimer, kMiniBlogPeriod);
}
