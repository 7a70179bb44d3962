#include "objects/rich_pic_obj.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include "port/messages.h"
#include "richedit/rich_text.h"
#include "shared/module_log.h"

namespace {

constexpr UINT kPictureTimerMs = 50;
constexpr int kMinPictureFrameDelayMs = 100;

}  // namespace

CRichPicObj::CRichPicObj() : m_timer([this] { tick(); }) {}

CRichPicObj::~CRichPicObj() { m_timer.Stop(); }

HRESULT CRichPicObj::Draw(QPainter* painter, const RECT* bounds) {
  if (!painter || !bounds) return E_UNEXPECTED;
  if (m_frames.empty()) return E_UNEXPECTED;
  const QRect target(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top);
  painter->drawImage(target, m_frames[std::size_t(m_current) % m_frames.size()]);
  return S_OK;
}

HRESULT CRichPicObj::DoVerb(LONG) { return S_OK; }

HRESULT CRichPicObj::LoadPicture(BSTR path, BOOL fit) {
  if (!path) return E_FAIL;
  const QString given = toQString(path);
  const QString file = richedit::PlainPath(given);
  if (file.isEmpty() || !QFileInfo(file).isFile()) return E_FAIL;
  QImageReader reader(file);
  reader.setDecideFormatFromContent(true);
  if (reader.format().isEmpty()) return E_UNEXPECTED;
  m_timer.Stop();
  m_frames.clear();
  m_delays.clear();
  m_current = 0;
  const bool animated = reader.supportsAnimation() && reader.imageCount() > 1;
  do {
    QImage frame = reader.read();
    if (frame.isNull()) break;
    m_frames.push_back(std::move(frame));
    m_delays.push_back(reader.nextImageDelay());
  } while (animated && reader.canRead());
  if (m_frames.empty()) {
    // An undecodable picture is logged; the caller shows nothing of it.
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"CxImage", u"error:%s",
                     reinterpret_cast<const char16_t*>(reader.errorString().utf16()));
    return E_FAIL;
  }
  QSize size = m_frames.front().size();
  if (fit) size = FitInto96(size);
  m_width = size.width();
  m_height = size.height();
  m_lastChange = GetTickCount();
  if (m_frames.size() > 1) m_timer.Start(kPictureTimerMs);
  (void)Update();
  m_path = given;
  return S_OK;
}

void CRichPicObj::tick() {
  if (m_frames.size() < 2) return;
  const int delay = std::max(m_delays[std::size_t(m_current)], kMinPictureFrameDelayMs);
  const DWORD now = GetTickCount();
  if (now - m_lastChange < DWORD(delay)) return;
  m_current = LONG((std::size_t(m_current) + 1) % m_frames.size());
  m_lastChange = now;
  (void)Update();
}

HRESULT CRichPicObj::GetFilePath(BSTR* path) {
  if (!path) return E_POINTER;
  if (m_path.isEmpty()) return E_FAIL;
  *path = toBSTR(m_path);
  return S_OK;
}

HRESULT CRichPicObj::SavePicture(const QImage* image, BSTR path, LONG format) {
  if (!path || format < 1 || format > 3) return E_UNEXPECTED;
  if (image) {
    if (image->isNull()) return E_FAIL;
    m_timer.Stop();
    m_frames.assign(1, *image);
    m_delays.assign(1, 0);
    m_current = 0;
  }
  if (m_frames.empty()) return E_FAIL;
  static constexpr const char* kFormats[] = {"BMP", "GIF", "JPG"};
  QImageWriter writer(richedit::PlainPath(toQString(path)), kFormats[format - 1]);
  return writer.write(m_frames.front()) ? S_OK : E_FAIL;
}

HRESULT CRichPicObj::UnloadPicture() {
  m_timer.Stop();
  m_frames.clear();
  m_delays.clear();
  m_current = 0;
  return S_OK;
}
