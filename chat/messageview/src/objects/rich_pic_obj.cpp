/*
 * Loads, draws, animates and saves a picture whose decoded bytes are reserved with the view's
 * budget. LoadPicture decodes the first frame and reserves; the timer's Tick then steps an
 * animation through StepFrame, whose Update asks the site for a redraw. Rest undoes this once an
 * animation is found off screen, and the next Draw reserves, decodes and starts the timer again. A
 * still picture has no timer, so off screen it keeps its pixels until the budget asks for them or
 * the site changes.
 */
#include "objects/rich_pic_obj.h"

#include <algorithm>

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include "objects/picture_budget.h"
#include "port/messages.h"
#include "richedit/rich_text.h"
#include "shared/module_log.h"

using namespace Qt::StringLiterals;

namespace {

constexpr UINT kPictureTimerMs = 50;
// Shorter delays, 0 included, are raised to this: a frame marked 20 ms stays for at least 100 ms.
constexpr int kMinPictureFrameDelayMs = 100;

}  // namespace

CRichPicObj::CRichPicObj() : m_timer([this] { Tick(); }) {}

CRichPicObj::~CRichPicObj() {
  m_timer.Stop();
  // The budget's callbacks hold this object's address, so the reservation must end with it.
  GiveBack();
}

HRESULT CRichPicObj::SetClientSite(IRichObjectSite* site) {
  // The reservation belongs to the old site's budget; a picture from a file is reserved with the
  // new one at its next Draw.
  if (site != m_site) Rest();
  return CRichOleObjBase::SetClientSite(site);
}

HRESULT CRichPicObj::Draw(QPainter* painter, const RECT* bounds) {
  if (!painter || !bounds || m_frames.FrameCount() == 0) return E_UNEXPECTED;
  if (m_frames.Released()) {
    // Shown again: decoded anew from the first frame, as far as the view's budget allows.
    if (!Reserve()) return S_OK;
    if (!m_frames.Restore()) {
      GiveBack();
      return S_OK;
    }
    m_lastChange = GetTickCount();
  } else if (const std::shared_ptr<pictures::PictureBudget> budget = m_budget.lock()) {
    budget->Touch(this);
  }
  if (m_frames.FrameCount() > 1 && !m_timer.Running()) {
    m_lastChange = GetTickCount();
    m_timer.Start(kPictureTimerMs);
  }
  const QRect target(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top);
  painter->drawImage(target, m_frames.Frame());
  return S_OK;
}

HRESULT CRichPicObj::DoVerb(LONG) { return S_OK; }

HRESULT CRichPicObj::LoadPicture(BSTR path, BOOL fit) {
  if (!path) return E_FAIL;
  const QString given = ToQString(path);
  const QString file = richedit::PlainPath(given);
  if (file.isEmpty() || !QFileInfo(file).isFile()) return E_FAIL;
  const pictures::PictureFrames::Opened opened = m_frames.Open(file);
  // Open has left the frames alone in this case, so the earlier picture keeps its timer and
  // reservation. The other outcomes have replaced the frames, which is why both end below.
  if (opened == pictures::PictureFrames::Opened::kNotAPicture) return E_UNEXPECTED;
  m_timer.Stop();
  GiveBack();
  if (opened != pictures::PictureFrames::Opened::kLoaded) return Refuse(m_frames.ErrorText());
  if (!Reserve()) return Refuse(u"the view's pictures hold all of its budget of decoded bytes"_s);
  QSize size = m_frames.Size();
  if (fit) size = FitInto96(size);
  m_width = size.width();
  m_height = size.height();
  m_lastChange = GetTickCount();
  if (m_frames.FrameCount() > 1) m_timer.Start(kPictureTimerMs);
  (void)Update();
  m_path = given;
  return S_OK;
}

// A picture that cannot be decoded, or would take more than its budget, is logged and shows
// nothing; the caller shows the failure picture in its place.
HRESULT CRichPicObj::Refuse(const QString& error) {
  // Logged before Close, because the text may be the frames' own error string, which Close clears.
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"CxImage", u"error:%s", reinterpret_cast<const char16_t*>(error.utf16()));
  m_frames.Close();
  return E_FAIL;
}

void CRichPicObj::Tick() {
  if (m_frames.FrameCount() < 2 || m_frames.Released()) return;
  if (!IsShown()) return Rest();
  const int delay = std::max(m_frames.DelayMs(), kMinPictureFrameDelayMs);
  if (GetTickCount() - m_lastChange < DWORD(delay)) return;
  StepFrame();
}

void CRichPicObj::StepFrame() {
  if (m_frames.FrameCount() < 2) return;
  if (!m_frames.Step()) return Rest();
  m_lastChange = GetTickCount();
  (void)Update();
}

bool CRichPicObj::Reserve() {
  const std::shared_ptr<pictures::PictureBudget> budget = m_site ? m_site->PictureMemory() : nullptr;
  if (!budget) return true;  // outside a view only the picture's own budget holds
  // An animation counts three frames and the file's bytes: 100 x 100 pixels from a GIF of 50000
  // bytes reserve 170000 bytes, a still picture of that size 40000.
  const bool reserved = budget->Reserve(this, m_frames.Cost(),
                                        {[this] { return IsShown(); },
                                         [this] {
                                           // Cleared first: the reservation has already ended, so
                                           // GiveBack inside Rest must find no budget to call back
                                           // into.
                                           m_budget.reset();
                                           Rest();
                                         }});
  if (reserved) m_budget = budget;
  return reserved;
}

void CRichPicObj::GiveBack() {
  if (const std::shared_ptr<pictures::PictureBudget> budget = m_budget.lock()) budget->Release(this);
  m_budget.reset();
}

void CRichPicObj::Rest() {
  m_timer.Stop();
  m_frames.Release();
  GiveBack();
}

HRESULT CRichPicObj::GetFilePath(BSTR* path) {
  if (!path) return E_POINTER;
  if (m_path.isEmpty()) return E_FAIL;
  *path = ToBstr(m_path);
  return S_OK;
}

HRESULT CRichPicObj::SavePicture(const QImage* image, BSTR path, LONG format) {
  if (!path || format < 1 || format > 3) return E_UNEXPECTED;
  if (image) {
    if (image->isNull()) return E_FAIL;
    m_timer.Stop();
    GiveBack();
    m_frames.Assign(*image);
  }
  if (m_frames.FrameCount() == 0) return E_FAIL;
  // The first frame is what gets saved. An animation further on, or a released picture, has it
  // decoded from the file again; an assigned image stays at index 0 and does not need the path.
  const QImage first = m_frames.Index() == 0 && !m_frames.Released()
                           ? m_frames.Frame()
                           : pictures::DecodeFirstFrame(richedit::PlainPath(m_path));
  if (first.isNull()) return E_FAIL;
  static constexpr const char* kFormats[] = {"BMP", "GIF", "JPG"};
  QImageWriter writer(richedit::PlainPath(ToQString(path)), kFormats[format - 1]);
  return writer.write(first) ? S_OK : E_FAIL;
}

HRESULT CRichPicObj::UnloadPicture() {
  m_timer.Stop();
  GiveBack();
  m_frames.Close();
  return S_OK;
}
