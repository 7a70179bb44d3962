/*
 * Draws the reconnection tip and turns clicks on it into calls to the reconnection manager. The
 * owner sets the text and the direction; each change only marks the window for repainting, and
 * Paint draws from the stored state. Drawing and hit testing use the same rectangles, all shifted
 * by m_offset, so a link is clicked where it is seen.
 */
#include "reconnect/reconnect_tip.h"

#include <QImage>

#include "common/reconnect.h"
#include "common/tray_services.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "port/ui/gdi.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace notibar {

namespace {

constexpr COLORREF kLinkColour = 0x00800000;  // RGB(0, 0, 128)
constexpr int kBelowOffset = 12;

// The background of a direction, its pointer towards the icon; the key colour around them
// shapes the window.
QString BackgroundOf(int direction) {
  static const char16_t* const kCorners[] = {u"BR", u"BL", u"TL", u"TR"};
  // A direction outside 0 to 3 gets the background of direction 0.
  const char16_t* corner = direction >= 0 && direction < 4 ? kCorners[direction] : kCorners[0];
  return lookkit::SkinPath(u"Notibar/Tip_%1.bmp"_s.arg(QString::fromUtf16(corner)));
}

}  // namespace

BOOL CReconnectTip::CreateTip() {
  if (!CreateEx(WS_EX_TOOLWINDOW, u"CReconnectTip"_s, QString(), WS_POPUP, RECT{0, 0, kTipWidth, kTipHeight}, nullptr,
                7738))
    return FALSE;
  // Needs the window to exist, since the shape can only be set on a window.
  SetDirection(0);
  return TRUE;
}

void CReconnectTip::SetDetail(const QString& text, bool reconnectLink) {
  m_detail = text;
  m_reconnectLink = reconnectLink;
  // The text may be set before the window exists; it is then simply kept for the first painting.
  if (m_hWnd) Invalidate();
}

void CReconnectTip::SetDirection(int direction) {
  m_offset = direction == 2 || direction == 3 ? kBelowOffset : 0;
  m_background = BackgroundOf(direction);
  if (!m_hWnd) return;
  const QImage picture(m_background);
  // The region cuts the window to the picture's outline. If the picture cannot be read, the former
  // shape stays. No redraw is asked for here because Invalidate follows.
  if (!picture.isNull()) SetWindowRgn(Util::GUI::CreateRgnFromFile(CBitmap(picture), kBitmapKeyColour), FALSE);
  Invalidate();
}

// Shifts only vertically: the close button spans 6 to 19 in directions 0 and 1, and 18 to 31 in
// directions 2 and 3.
CRect CReconnectTip::Placed(int left, int top, int right, int bottom) const {
  return CRect(left, top + m_offset, right, bottom + m_offset);
}

CRect CReconnectTip::CloseRect() const { return Placed(194, 6, 207, 19); }
CRect CReconnectTip::ReconnectRect() const { return Placed(106, 58, 154, 70); }
CRect CReconnectTip::CancelRect() const { return Placed(162, 58, 210, 70); }

LRESULT CReconnectTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      // The paint message carries the drawing context in wParam; without one Paint does nothing.
      Paint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CReconnectTip::Paint(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  DrawPicture(m_background, dc, 0, 0, client.Width(), client.Height());
  DrawPicture(lookkit::SkinPath(u"Notibar/Tip_Icon.png"_s), dc, 6, 6 + m_offset, 16, 16);
  CFont* old = dc->SelectObject(g_DefaultFont.GetFont());
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(0);
  dc->DrawText(DOR::LoadStringW(u"IDS_NOTIBAR_TIP_DISCONNECT"_s), Placed(26, 8, 132, 20), DT_SINGLELINE);
  dc->DrawText(m_detail, Placed(9, 25, 196, 54), DT_WORDBREAK);
  const CRect close = CloseRect();
  DrawPicture(lookkit::SkinPath(m_closeLit ? u"Notibar/Tip_Close_Over.bmp"_s : u"Notibar/Tip_Close_Normal.bmp"_s), dc,
              close.left, close.top, close.Width(), close.Height());
  dc->SetTextColor(kLinkColour);
  if (m_reconnectLink) dc->DrawText(DOR::LoadStringW(u"IDS_NOTIBAR_TIP_RECONNECT"_s), ReconnectRect(), DT_SINGLELINE);
  dc->DrawText(DOR::LoadStringW(u"IDS_NOTIBAR_TIP_CANCEL"_s), CancelRect(), DT_SINGLELINE);
  // The old font goes back in before the context returns to the caller.
  dc->SelectObject(old);
}

void CReconnectTip::OnMouseMove(POINT point) {
  const bool lit = CloseRect().PtInRect(point) != FALSE;
  // Repaints only when the pointer enters or leaves the button, not on every move.
  if (lit == m_closeLit) return;
  m_closeLit = lit;
  Invalidate();
}

void CReconnectTip::OnButtonUp(POINT point) {
  if (CloseRect().PtInRect(point)) {
    // Closing only hides the tip; the countdown goes on.
    ShowWindow(SW_HIDE);
    return;
  }
  // While the link is not drawn, its area does not react either.
  const bool reconnect = m_reconnectLink && ReconnectRect().PtInRect(point);
  if (!reconnect && !CancelRect().PtInRect(point)) return;
  // The manager is looked up at each click, so the tip holds no pointer to it.
  const auto manager = FindService<IReconnectMgr>(LookUpService);
  if (!manager) return;
  if (reconnect)
    manager->ReconnectNow(0);
  else
    manager->CancelReconnect(0);
}

}  // namespace notibar
