/*
 * Draws a system face through the face service, which is looked up at each use. SetFace takes the
 * size, frame count and delays from the service and starts the timer for an animated face; Tick
 * moves to the next frame and asks the site for a redraw. Off screen Tick stops the timer, and the
 * next Draw starts it again at the frame where it stopped.
 */
#include "objects/rich_sys_face.h"

#include <new>
#include <utility>

#include "port/messages.h"

namespace {

constexpr UINT kFaceTimerMs = 100;
constexpr LONG kMinFaceFrameDelayMs = 100;

}  // namespace

int CreateRichSysFace(IRichOleObject** out, IRichObjectSite* site) {
  if (!out) return 0;
  ComPtr<CRichSysFace> face(new (std::nothrow) CRichSysFace);
  if (!face) return 0;
  (void)face->SetClientSite(site);
  *out = static_cast<CRichOleObjBase*>(face.Detach());
  return 1;
}

CRichSysFace::CRichSysFace(ServiceSource services) : m_timer([this] { Tick(); }), m_services(std::move(services)) {}

CRichSysFace::~CRichSysFace() { m_timer.Stop(); }

HRESULT CRichSysFace::Draw(QPainter* painter, const RECT* bounds) {
  if (m_index < 0) return S_OK;
  if (m_frameCount == 0 || !bounds) return E_UNEXPECTED;
  const ComPtr<ISysFaceDraw> faces = FindService<ISysFaceDraw>(m_services);
  if (!faces) return E_NOINTERFACE;
  // Shown again after a rest off screen: the animation goes on.
  if (m_frameCount > 1 && !m_timer.Running()) {
    // Time spent off screen does not count: the frame gets its full delay again before Tick moves
    // on.
    m_lastChange = GetTickCount();
    m_timer.Start(kFaceTimerMs);
  }
  return faces->DrawFace(m_index, m_current, painter, bounds);
}

HRESULT CRichSysFace::DoVerb(LONG) { return S_OK; }

HRESULT CRichSysFace::SetFaceIndex(LONG index) { return SetFace(index, false); }
HRESULT CRichSysFace::SetFaceIndexFit(LONG index) { return SetFace(index, true); }

HRESULT CRichSysFace::SetFace(LONG index, bool fit) {
  const ComPtr<ISysFaceDraw> faces = FindService<ISysFaceDraw>(m_services);
  if (!faces) return E_NOINTERFACE;
  LONG width = 0;
  LONG height = 0;
  LONG frames = 0;
  // Returning before anything is changed leaves the earlier face as it was, its animation
  // included.
  if (const HRESULT hr = faces->GetFaceInfo(index, &width, &height, &frames); FAILED(hr)) return hr;
  m_timer.Stop();
  m_delays.assign(std::size_t(std::max<LONG>(frames, 0)), 0);
  // The delays start as zeros, so where the service fills in none, Tick raises them to 100 ms.
  if (frames > 0) (void)faces->GetFrameDelays(index, m_delays.data(), frames);
  m_frameCount = frames;
  m_current = 0;
  QSize size{int(width), int(height)};
  if (fit) size = FitInto96(size);
  m_width = size.width();
  m_height = size.height();
  m_index = index;
  m_lastChange = GetTickCount();
  if (frames > 1) m_timer.Start(kFaceTimerMs);
  return S_OK;
}

void CRichSysFace::Tick() {
  if (m_frameCount < 2 || m_index < 0) return;
  // Off screen, scrolled away or deleted, the face waits until it is drawn again.
  if (!IsShown()) return m_timer.Stop();
  const LONG delay = std::max(m_delays[std::size_t(m_current)], kMinFaceFrameDelayMs);
  const DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 4294967246 to 50 is 100
  // ms.
  if (now - m_lastChange < DWORD(delay)) return;
  m_current = (m_current + 1) % m_frameCount;
  m_lastChange = now;
  (void)Update();
}

HRESULT CRichSysFace::GetFaceIndex(LONG* index) {
  if (!index) return E_POINTER;
  *index = m_index;
  return m_index < 0 ? E_FAIL : S_OK;
}

HRESULT CRichSysFace::StopFace() {
  m_timer.Stop();
  m_delays.clear();
  // The delays are empty now. A count of at most 1 makes Tick return before it indexes them, and
  // keeps Draw from starting the timer again.
  m_frameCount = std::min<LONG>(m_frameCount, 1);
  return S_OK;
}
