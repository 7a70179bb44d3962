/*
 * Serves the system face pictures by number and draws them, and also draws bitmap files. A face is
 * decoded from its GIF on first request and kept, so the size, delay and draw calls for it share
 * one decoded copy. The public face methods check the index before they reach GetFace, which does
 * no checking itself. Bitmap files are read anew on each DrawBitmapFile call and are not kept.
 */
#include "objects/sys_face_draw.h"

#include <QFileInfo>
#include <QPainter>

#include "objects/picture_frames.h"
#include "richedit/rich_text.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

namespace {

bool ValidIndex(LONG index) { return index >= 0 && index < CSysFaceDraw::kFaceCount; }

QRect RectOf(const RECT& rect) { return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}; }

}  // namespace

const CSysFaceDraw::Face& CSysFaceDraw::GetFace(LONG index) {
  std::optional<Face>& slot = m_faces[std::size_t(index)];
  // A filled slot is final: a face whose file was missing keeps its one empty frame and is not
  // looked up again.
  if (slot) return *slot;
  slot.emplace();
  for (pictures::DecodedFrame& frame :
       pictures::DecodeAllFrames(PathUtil::GetSkinDir() + u"Face/%1.gif"_s.arg(index))) {
    slot->frames.push_back(std::move(frame.image));
    slot->delays.push_back(LONG(frame.delayMs));
  }
  // A missing or unreadable face, or one beyond a picture's budget, is one empty frame that
  // draws nothing.
  if (slot->frames.empty()) {
    slot->frames.emplace_back();
    slot->delays.push_back(0);
  }
  return *slot;
}

HRESULT CSysFaceDraw::GetFaceInfo(LONG index, LONG* width, LONG* height, LONG* frameCount) {
  if (!ValidIndex(index) || (!width && !height && !frameCount)) return E_INVALIDARG;
  const Face& f = GetFace(index);
  if (width) *width = f.frames.front().width();
  if (height) *height = f.frames.front().height();
  if (frameCount) *frameCount = LONG(f.frames.size());
  return S_OK;
}

HRESULT CSysFaceDraw::GetFrameDelays(LONG index, LONG* delays, LONG count) {
  if (!ValidIndex(index) || count <= 0) return E_INVALIDARG;
  if (!delays) return E_POINTER;
  const Face& f = GetFace(index);
  // Fewer delays than there are frames may be asked for; more are refused before anything is
  // written.
  if (count > LONG(f.delays.size())) return E_INVALIDARG;
  for (LONG i = 0; i < count; ++i) delays[i] = f.delays[std::size_t(i)];
  return S_OK;
}

HRESULT CSysFaceDraw::DrawFace(LONG index, LONG frame, QPainter* painter, const RECT* rect) {
  if (!ValidIndex(index) || !rect) return E_INVALIDARG;
  const Face& f = GetFace(index);
  // Frame numbers wrap, so a caller can simply count on: with 3 frames, 7 shows frame 1. Negative
  // numbers show frame 0.
  const QImage& image = f.frames[std::size_t(std::max<LONG>(frame, 0)) % f.frames.size()];
  if (painter && !image.isNull()) painter->drawImage(RectOf(*rect), image);
  return S_OK;
}

HRESULT CSysFaceDraw::DrawBitmapFile(QPainter* painter, const RECT* rect, BSTR path) {
  const QString file = richedit::PlainPath(u"OSRoot:"_s + ToQString(path));
  if (!QFileInfo(file).isFile()) return E_FAIL;
  QImage image(file);
  if (image.isNull() || !painter || !rect) return S_OK;
  // Magenta is the transparent colour of bitmap files.
  image = image.convertToFormat(QImage::Format_ARGB32);
  // The mask leaves out alpha, so 0xFFFF00FF matches, and the 0 stored instead is fully
  // transparent. Reading pixels as QRgb needs the 32-bit format set above.
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0xFFFFFF) == 0xFF00FF) line[x] = 0;
  }
  painter->drawImage(RectOf(*rect), image);
  return S_OK;
}
