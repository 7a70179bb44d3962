/*
 * Loads a picture, draws it into an off-screen canvas and paints the window from that canvas. An
 * open call closes the old picture, decodes the new one and prepares the canvas, which needs an
 * existing window; Play does the drawing. Still pictures and one-frame GIFs live in m_picture,
 * animations in m_frames, and Play chooses by the number of frames. While an animation plays, each
 * timer message undoes the current frame as its disposal asks, shows the next and sets the timer
 * again.
 */
#include "widgets/anim_gif_ctrl.h"

#include <QFile>
#include <QPainter>

#include "port/messages.h"
#include "port/ui/gdi.h"
#include "widgets/gif_walk.h"

using namespace Qt::StringLiterals;

namespace {

QImage Decode(const QByteArray& data, const char* format = nullptr) {
  QImage image = QImage::fromData(data, format);
  if (image.isNull()) return image;
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

CAnimGifCtrl::CAnimGifCtrl() = default;

CAnimGifCtrl::~CAnimGifCtrl() {
  // Stops the timer while the window still exists to be asked.
  Close();
  if (m_hWnd) DestroyWindow();
}

BOOL CAnimGifCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, u"Static"_s, QString(), style, rect, parent, id);
}

BOOL CAnimGifCtrl::OpenFile(const QString& path) {
  QString name = path;
  name.replace(u'\\', u'/');
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return FALSE;
  const QByteArray data = file.readAll();
  // A read that broke off midway is refused, so partial data never reaches the decoder.
  if (file.error() != QFileDevice::NoError) return FALSE;
  return OpenMemory(data);
}

BOOL CAnimGifCtrl::OpenMemory(const QByteArray& data) {
  // Closing first means that a failed open leaves no earlier picture behind and not prepared, so
  // Play and painting do nothing.
  Close();
  if (homedeck::gif::IsGif(data)) {
    if (!OpenGif(data)) return FALSE;
  } else {
    m_picture = Decode(data);
    if (m_picture.isNull()) return FALSE;
    // Pictures are kept at their pixel size: the screen's resolution is the one they are
    // measured at.
    m_width = m_picture.width();
    m_height = m_picture.height();
  }
  return Prepare();
}

BOOL CAnimGifCtrl::OpenGif(const QByteArray& data) {
  m_isGif = TRUE;
  const std::optional<homedeck::gif::Layout> layout = homedeck::gif::Walk(data);
  if (!layout || layout->frames.empty() || !WithinBounds(*layout)) return FALSE;
  m_width = layout->width;
  m_height = layout->height;
  // A single frame needs no timer or disposal; with m_frames left empty, Play treats it as a still
  // picture.
  if (layout->frames.size() == 1) {
    m_picture = Decode(data, "GIF");
    return m_picture.isNull() ? FALSE : TRUE;
  }
  for (const homedeck::gif::FrameBlocks& blocks : layout->frames) {
    // Each frame decodes on the logical screen; its own rectangle is the frame's picture.
    const QImage screen = Decode(homedeck::gif::CutFrame(data, *layout, blocks), "GIF");
    if (screen.isNull()) continue;
    // Only the part on the screen is kept; the rest would never show.
    const QRect area = QRect(blocks.left, blocks.top, blocks.width, blocks.height) & screen.rect();
    Frame frame;
    frame.left = area.left();
    frame.top = area.top();
    frame.width = area.width();
    frame.height = area.height();
    frame.delayMs = homedeck::gif::FrameDelayMs(blocks);
    frame.disposal = blocks.disposal;
    // A frame wholly off the screen keeps a null picture but stays in the list, so its delay and
    // disposal still count.
    if (!area.isEmpty()) frame.picture = screen.copy(area);
    m_frames.push_back(std::move(frame));
  }
  return m_frames.empty() ? FALSE : TRUE;
}

bool CAnimGifCtrl::WithinBounds(const homedeck::gif::Layout& layout) {
  if (layout.width > kMaxScreenSide || layout.height > kMaxScreenSide || layout.frames.size() > kMaxFrames)
    return false;
  // Four bytes per pixel, widened before multiplying. At 2048 x 2048 a frame takes 16 MiB, so 8
  // frames just fit into the 128 MiB and 9 are refused; 512 frames fit up to 256 x 256.
  const qint64 screenBytes = qint64(layout.width) * layout.height * 4;
  return screenBytes * qint64(layout.frames.size()) <= kMaxDecodedBytes;
}

BOOL CAnimGifCtrl::Prepare() {
  if (!m_hWnd || m_width <= 0 || m_height <= 0) return FALSE;
  (void)SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, m_width, m_height, SWP_NOMOVE | SWP_NOZORDER);
  m_canvas = QImage(m_width, m_height, QImage::Format_ARGB32_Premultiplied);
  if (m_canvas.isNull()) return FALSE;
  m_background = GetSysColor(COLOR_BTNFACE);
  m_canvas.fill(ToQColor(GetSysColor(COLOR_MENU)));
  m_prepared = TRUE;
  return TRUE;
}

BOOL CAnimGifCtrl::Play() {
  if (!m_prepared) return FALSE;
  if (m_frames.size() > 1) {
    if (m_playing) return FALSE;
    m_playing = TRUE;
    // A restarted animation continues with the frame it stopped at.
    const Frame& current = m_frames[m_currentFrame];
    // After a stop the frame is still on the canvas. Undoing it first keeps translucent parts from
    // being drawn twice and, for disposal 3, brings back the picture that ShowFrame is about to
    // save again.
    UndoFrame(current);
    ShowFrame(current);
    SetTimer(kFrameTimer, current.delayMs);
    return FALSE;
  }
  if (m_picture.isNull()) return FALSE;
  QPainter painter(&m_canvas);
  painter.drawImage(QRect(0, 0, m_width, m_height), m_picture);
  painter.end();
  Invalidate(FALSE);
  return TRUE;
}

void CAnimGifCtrl::StopPlay() {
  // Cleared as well as killing the timer, so a WM_TIMER that still arrives is ignored in
  // WindowProc.
  m_playing = FALSE;
  if (m_hWnd) KillTimer(kFrameTimer);
}

void CAnimGifCtrl::Close() {
  StopPlay();
  m_picture = QImage();
  m_frames.clear();
  m_canvas = QImage();
  m_savedBackground = QImage();
  m_prepared = FALSE;
  m_isGif = FALSE;
  m_background = 0xFFFFFF;
  m_currentFrame = 0;
}

void CAnimGifCtrl::ShowFrame(const Frame& frame) {
  if (frame.picture.isNull()) return;
  const QRect area(frame.left, frame.top, frame.width, frame.height);
  // Has to be copied before the frame is drawn, or UndoFrame would restore the frame itself.
  if (frame.disposal == 3) m_savedBackground = m_canvas.copy(area);
  QPainter painter(&m_canvas);
  painter.drawImage(area, frame.picture);
  painter.end();
  Invalidate(FALSE);
}

// Disposal 2 clears the frame's area to the background and 3 puts back what was under it; with
// other values the frame stays and the next is drawn over it.
void CAnimGifCtrl::UndoFrame(const Frame& frame) {
  const QRect area(frame.left, frame.top, frame.width, frame.height);
  if (frame.disposal == 2) {
    FillBackground(area);
  } else if (frame.disposal == 3 && !m_savedBackground.isNull()) {
    QPainter painter(&m_canvas);
    // Source mode replaces the pixels; the default mode would blend the saved ones with the frame
    // being removed.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area.topLeft(), m_savedBackground);
    painter.end();
    m_savedBackground = QImage();
  }
}

// Needs a non-empty m_frames, which m_playing ensures: Play sets it only for several frames, and
// Close resets it before clearing them. With three frames the index runs 0, 1, 2, 0, and the whole
// canvas is cleared at the wrap.
void CAnimGifCtrl::NextFrame() {
  UndoFrame(m_frames[m_currentFrame]);
  if (++m_currentFrame >= m_frames.size()) {
    m_currentFrame = 0;
    FillBackground(m_canvas.rect());
  }
  const Frame& frame = m_frames[m_currentFrame];
  ShowFrame(frame);
  // Setting the same timer id again replaces the interval, which gives each frame its own delay.
  SetTimer(kFrameTimer, frame.delayMs);
}

void CAnimGifCtrl::FillBackground(const QRect& area) {
  QPainter painter(&m_canvas);
  painter.fillRect(area, ToQColor(m_background));
}

LRESULT CAnimGifCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kFrameTimer && m_playing) NextFrame();
      return 0;
    case WM_DESTROY:
      StopPlay();
      break;
    case WM_PAINT:
      if (m_prepared) {
        // The device context to paint on arrives as a pointer in wParam.
        auto* dc = reinterpret_cast<CDC*>(wParam);
        const CRect area(0, 0, m_width, m_height);
        dc->DrawImage(area, m_canvas, area);
      }
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased; the canvas covers the picture area, and erasing before
      // each frame would flicker.
      return TRUE;
    case WM_MOUSEMOVE:
      return 0;
    case WM_LBUTTONDOWN:
      (void)NotifyParent(0);
      return 0;
    case WM_SETCURSOR:
      return FALSE;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
