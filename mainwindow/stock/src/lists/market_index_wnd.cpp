/*
 * Draws a clock face into an image and puts it on the screen as a layered window that can be
 * dragged. One timer composes a new face from the current time, and a second one moves the window
 * step by step towards the main window and then hides it. WindowProc drives both timers and the
 * mouse: a press stops a running glide, while the menu command or a drop over the main window
 * starts one. The count in m_glideLeft links these paths, with -1 meaning that no glide is
 * running.
 */
#include "lists/market_index_wnd.h"

#include <cmath>

#include <QPainter>
#include <QWidget>

#include "lookkit/menu_xp.h"
#include "port/ui/gdi.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

namespace homedeck::stock {

namespace {

constexpr int kGlyphWidth = 14;
constexpr int kGlyphHeight = 23;
// The colon follows the ten digit glyphs in the strip: 10 * 14 = 140.
constexpr int kColonSource = 140;
constexpr UINT kHideCommand = 1;

QImage SkinImage(const QString& name) {
  return QImage(PathUtil::GetSkinDir() + u"Stock/MarketIndex/"_s + name)
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Draws a hand rotated about the centre; `pivotShare` places the pivot on the hand's axis.
void DrawHand(QPainter& painter, const QImage& hand, QPointF centre, double degrees, int pivotShare) {
  if (hand.isNull()) return;
  painter.save();
  painter.translate(centre);
  painter.rotate(degrees);
  // Unrotated, the longer part of the hand hangs below the pivot, which sits 1/pivotShare of its
  // length from the top.
  painter.drawImage(QPointF(-hand.width() / 2.0, -double(hand.height()) / pivotShare), hand);
  painter.restore();
}

}  // namespace

HandAngles HandAnglesAt(const QTime& time) {
  const int h = time.hour(), m = time.minute(), s = time.second();
  // An unrotated hand points down, hence the -180. At 3:30:15 the angles are -75, 0 and -90: the
  // hour hand is halfway between 3 and 4, the minute hand points down and the second hand points
  // right.
  return {h * 30 + m * 0.5 - 180, 6.0 * m - 180, 6.0 * s - 180};
}

POINT GlideStep(int remaining, POINT centre, POINT target) {
  if (remaining <= 0) return centre;
  // Dividing by the steps left makes the steps equal: from 100 to 700 with 6 left the centre moves
  // to 200, then with 5 left to 300, and with 1 left it lands on the target.
  return {((remaining - 1) * centre.x + target.x) / remaining, ((remaining - 1) * centre.y + target.y) / remaining};
}

bool DropGoesHome(const CRect& sprite, const CRect& mainWindow) {
  CRect inner = sprite;
  // A 160 by 160 sprite is tested by its middle 80 by 80 pixels, and merely touching edges don't
  // count as meeting.
  inner.DeflateRect(sprite.Width() / 4, sprite.Height() / 4);
  return std::max(inner.left, mainWindow.left) < std::min(inner.right, mainWindow.right) &&
         std::max(inner.top, mainWindow.top) < std::min(inner.bottom, mainWindow.bottom);
}

bool CMarketIndexWnd::CreateSprite(POINT at) {
  m_background = SkinImage(u"bk.png"_s);
  m_hour = SkinImage(u"index1.png"_s);
  m_minute = SkinImage(u"index2.png"_s);
  m_second = SkinImage(u"index3.png"_s);
  m_digits = SkinImage(u"DigitNUM.png"_s);
  // The pictures have to be loaded before this, because the background decides the window's size.
  const QSize size = m_background.isNull() ? QSize(160, 160) : m_background.size();
  if (!CreateEx(WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_TOOLWINDOW, u"MarketIndexWnd"_s, {}, WS_POPUP,
                CRect(at.x, at.y, at.x + size.width(), at.y + size.height()), m_main, 0))
    return false;
  Widget()->setToolTip(u"大盘指针精灵demo,可拖动,右键隐藏..."_s);
  // The first face is drawn here so that the sprite doesn't wait for the first tick.
  Show(QTime::currentTime());
  SetTimer(kTickTimer, kTickMs);
  return true;
}

QImage CMarketIndexWnd::Compose(const QTime& time) const {
  const QSize size = m_background.isNull() ? QSize(160, 160) : m_background.size();
  QImage face(size, QImage::Format_ARGB32_Premultiplied);
  face.fill(Qt::transparent);
  QPainter painter(&face);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!m_background.isNull()) painter.drawImage(0, 0, m_background);
  // Half the height serves as both coordinates of the centre, so the background has to be square
  // for the hands to sit in its middle.
  const double c = std::round(size.height() / 2.0);
  const HandAngles angles = HandAnglesAt(time);
  DrawHand(painter, m_hour, {c, c}, angles.hour, 6);
  DrawHand(painter, m_minute, {c, c}, angles.minute, 6);
  DrawHand(painter, m_second, {c, c}, angles.second, 7);
  if (!m_digits.isNull()) {
    const QString text = time.toString(u"HH:mm:ss"_s);
    for (int i = 0; i < text.size(); ++i) {
      const int source = text[i] == u':' ? kColonSource : kGlyphWidth * text[i].digitValue();
      // Eight characters placed 20 pixels apart end at 7 * 20 + 14 = 154, which fits the default
      // width of 160.
      painter.drawImage(QPoint(20 * i, 0), m_digits, QRect(source, 0, kGlyphWidth, kGlyphHeight));
    }
  }
  painter.end();
  // The constant alpha over the pictures' own.
  QImage shown(size, QImage::Format_ARGB32_Premultiplied);
  shown.fill(Qt::transparent);
  QPainter blend(&shown);
  // Fading the finished face once, to 204 / 255 = 0.8, keeps overlapping hands from showing
  // through each other, as they would if each were drawn at that opacity.
  blend.setOpacity(kConstantAlpha / 255.0);
  blend.drawImage(0, 0, face);
  return shown;
}

void CMarketIndexWnd::Show(const QTime& time) {
  CRect window;
  GetWindowRect(&window);
  // Passing the current corner back keeps the window where a drag or glide has put it.
  UpdateLayeredWindow(Compose(time), window.TopLeft());
}

void CMarketIndexWnd::StartGlideHome() {
  m_glideLeft = kGlideSteps;
  SetTimer(kGlideTimer, kGlidePeriod);
}

void CMarketIndexWnd::StopGlide() {
  KillTimer(kGlideTimer);
  m_glideLeft = -1;
}

void CMarketIndexWnd::GlideTick() {
  // The count reaches 0 after the sixth step, so the next tick ends the glide and hides the
  // sprite. Without a main window that happens on the first tick.
  if (m_glideLeft <= 0 || !m_main || !m_main->GetSafeHwnd()) {
    StopGlide();
    ShowWindow(SW_HIDE);
    return;
  }
  CRect window, main;
  GetWindowRect(&window);
  m_main->GetWindowRect(&main);
  // The target is read again at each tick, so the glide follows a main window that moves
  // meanwhile.
  const POINT target{main.right - 100, main.top + 100};
  const POINT centre = GlideStep(m_glideLeft, window.CenterPoint(), target);
  SetWindowPos(static_cast<const CWnd*>(nullptr), centre.x - window.Width() / 2, centre.y - window.Height() / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Setting the same timer again replaces its interval: 60 ms after the first step, then 50, down
  // to 10, so the sprite speeds up on its way.
  SetTimer(kGlideTimer, kGlidePeriod / kGlideSteps * m_glideLeft);
  --m_glideLeft;
}

LRESULT CMarketIndexWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_TIMER:
      if (wParam == kTickTimer) Show(QTime::currentTime());
      if (wParam == kGlideTimer) GlideTick();
      return 0;
    case WM_RBUTTONUP: {
      CMenuXP menu;
      if (!menu.CreatePopupMenu()) return 0;
      menu.AppendODMenu(MF_STRING, new CMenuXPText(kHideCommand, u"隐藏(可从主面板拖拽出来)"_s));
      POINT at = point;
      ClientToScreen(&at);
      // TPM_RETURNCMD makes the menu return the chosen command here instead of sending it as a
      // message.
      if (*menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, this) == kHideCommand) StartGlideHome();
      return 0;
    }
    case WM_LBUTTONDOWN:
      StopGlide();
      m_dragging = true;
      m_dragOffset = point;
      // Capture keeps the mouse moves coming when the pointer runs ahead of the small window.
      SetCapture();
      return 0;
    case WM_MOUSEMOVE:
      if (m_dragging && (wParam & MK_LBUTTON)) {
        POINT screen = point;
        ClientToScreen(&screen);
        // Subtracting the press offset keeps the grabbed point under the pointer: pressed at (30,
        // 40) and moved to screen (500, 300), the window goes to (470, 260).
        SetWindowPos(static_cast<const CWnd*>(nullptr), screen.x - m_dragOffset.x, screen.y - m_dragOffset.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_LBUTTONUP: {
      m_dragging = false;
      CRect sprite, main;
      GetWindowRect(&sprite);
      // A hidden or minimized main window can't receive the drop, so the sprite stays where it was
      // left.
      if (m_main && m_main->GetSafeHwnd() && m_main->IsWindowVisible() && !m_main->IsIconic()) {
        m_main->GetWindowRect(&main);
        if (DropGoesHome(sprite, main)) StartGlideHome();
      }
      return 0;
    }
    case WM_SETCURSOR:
      ::SetCursor(LoadCursor(nullptr, IDC_HAND));
      // TRUE ends the handling here, so default processing doesn't replace the hand cursor.
      return TRUE;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

}  // namespace homedeck::stock
