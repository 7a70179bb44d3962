/*
 * Gives the in-text objects their common site handling and wraps the timer service for their
 * animations. The site is a plain pointer on which no reference is taken, so it must be replaced
 * or cleared before the site goes. An ObjectTimer registers a counted sink instead of itself, so
 * the sink may outlive it.
 */
#include "objects/rich_object_base.h"

#include "common/timer.h"

HRESULT CRichOleObjBase::SetClientSite(IRichObjectSite* site) {
  m_site = site;
  return S_OK;
}

HRESULT CRichOleObjBase::GetClientSite(IRichObjectSite** site) {
  if (!site) return E_POINTER;
  *site = m_site;
  return m_site ? S_OK : E_UNEXPECTED;
}

HRESULT CRichOleObjBase::GetExtent(SIZE* size) {
  if (!size) return E_POINTER;
  size->cx = m_width;
  size->cy = m_height;
  return S_OK;
}

HRESULT CRichOleObjBase::Update() {
  if (m_site) m_site->OnObjectChanged(this);
  return S_OK;
}

// The longer side becomes 96 and the other shrinks by the same factor: 192 x 96 gives 96 x 48. A
// size already within 96 x 96 is not enlarged.
QSize FitInto96(QSize size) {
  int width = size.width();
  int height = size.height();
  if (width < height && height > 96) {
    width = int(width / (height / 96.0));
    height = 96;
  } else if (width > 96) {
    height = int(height / (width / 96.0));
    width = 96;
  }
  return {width, height};
}

class ObjectTimer::Sink final : public ComObject<Sink, SingleThreadCount, ITimerSink> {
 public:
  explicit Sink(std::function<void()> tick) : m_tick(std::move(tick)) {}
  HRESULT OnTimer(UINT) override {
    if (m_tick) m_tick();
    return S_OK;
  }
  void Detach() { m_tick = nullptr; }

 private:
  friend class ComObject<Sink, SingleThreadCount, ITimerSink>;
  ~Sink() override = default;
  std::function<void()> m_tick;
};

ObjectTimer::ObjectTimer(std::function<void()> tick) : m_sink(Sink::Make(std::move(tick))) {}

ObjectTimer::~ObjectTimer() {
  Stop();
  // A tick that still arrives through another reference to the sink finds no callback, rather than
  // a destroyed owner.
  m_sink->Detach();
}

void ObjectTimer::Start(UINT intervalMs) {
  Stop();
  m_running = Timer::SetTimer(intervalMs, m_sink.get(), 1) != 0;
}

void ObjectTimer::Stop() {
  if (!m_running) return;
  (void)Timer::KillTimer(m_sink.get(), 0);
  m_running = false;
}
