/*
 * Works through a deque of entries with a single CHttpTransfer. Enqueue adds or joins an entry and
 * posts a call, CStartPoster turns that call into StartNext, and OnComplete hands the result to
 * the sinks through Finish and posts the next start. m_running holds the entry taken out of
 * m_queue, and a null m_running means that the transfer is free. The entry leaves m_running before
 * its sinks are called, so a sink may enqueue again from its callback.
 */
#include "url_download_queue.h"

#include "common/timer.h"
#include "info_common.h"
#include "shared/base_data.h"

namespace contacts {

namespace {

// The posted call back into the queue; detached when the queue goes.
class CStartPoster final : public ComObject<CStartPoster, SingleThreadCount, ITimerSink> {
 public:
  explicit CStartPoster(CQueuedUrlDownloader* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnTimer(UINT) override {
    if (m_owner) m_owner->StartNext();
    return S_OK;
  }

 private:
  CQueuedUrlDownloader* m_owner;
};

constexpr UINT kStartCall = 1;

}  // namespace

CQueuedUrlDownloader::CQueuedUrlDownloader() : m_poster(CStartPoster::create(this)) {}

CQueuedUrlDownloader::~CQueuedUrlDownloader() {
  (void)Timer::CancelPostCall(m_poster.get(), kStartCall);
  // A call that is still delivered after this finds a null owner and does nothing.
  static_cast<CStartPoster*>(m_poster.get())->Detach();
  m_transfer.reset();
  // Everything moves to a local list first, so the sinks called below find neither a queue nor a
  // running entry.
  std::vector<Entry> dropped(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
  m_queue.clear();
  if (m_running) dropped.push_back(std::move(*m_running));
  m_running.reset();
  for (Entry& entry : dropped)
    for (const ComPtr<IKeyedSinkBase>& sink : entry.sinks) (void)sink->OnResult(CallbackResult::Failed, entry.key, nullptr);
}

HRESULT CQueuedUrlDownloader::Enqueue(DWORD key, BOOL front, IKeyedSinkBase* sink) {
  const auto join = [&](Entry& entry) {
    if (!sink) return;
    for (const ComPtr<IKeyedSinkBase>& s : entry.sinks)
      if (s.get() == sink) return;
    entry.sinks.emplace_back(sink);
  };
  for (Entry& entry : m_queue)
    if (entry.key == key) {
      // The entry keeps its place, so front has no effect on a key that is already waiting.
      join(entry);
      return S_OK;
    }
  Entry entry;
  entry.key = key;
  join(entry);
  if (front)
    m_queue.push_front(std::move(entry));
  else
    m_queue.push_back(std::move(entry));
  if (!m_running && !PostStart()) {
    // Takes back the entry just added, from the end where it was put, as the caller learns of the
    // failure through E_FAIL.
    m_queue.erase(front ? m_queue.begin() : m_queue.end() - 1);
    return E_FAIL;
  }
  return S_OK;
}

bool CQueuedUrlDownloader::PostStart() {
  (void)Timer::CancelPostCall(m_poster.get(), kStartCall);
  return Timer::PostCall(m_poster.get(), kStartCall) != 0;
}

void CQueuedUrlDownloader::StartNext() {
  while (!m_running && !m_queue.empty()) {
    m_running = std::make_unique<Entry>(std::move(m_queue.front()));
    m_queue.pop_front();
    const QString url = MakeUrl(m_running->key);
    if (!m_transfer) {
      m_transfer = std::make_unique<CHttpTransfer>();
      m_transfer->SetSink(this);
    }
    // On success m_running stays set until OnComplete; a failed start falls through and the loop
    // tries the next entry.
    if (!url.isEmpty() && m_transfer->Start(url)) return;
    Entry failed = std::move(*m_running);
    m_running.reset();
    Finish(std::move(failed), CallbackResult::Failed, {});
  }
}

void CQueuedUrlDownloader::OnComplete(CHttpTransfer* transfer, int resultCode) {
  if (!m_running || transfer != m_transfer.get()) return;
  Entry entry = std::move(*m_running);
  m_running.reset();
  QString path;
  if (resultCode == HTTP_RESULT_OK && transfer->GetResultPath(path) && !path.isEmpty())
    Finish(std::move(entry), CallbackResult::Success, path);
  else
    Finish(std::move(entry), CallbackResult::Failed, {});
  if (!m_queue.empty()) (void)PostStart();
}

void CQueuedUrlDownloader::Finish(Entry entry, LONG code, const QString& path) {
  ComPtr<IBaseData> result;
  if (code == CallbackResult::Success) {
    result = NewData();
    if (result) result->SetStr(u"FilePath", BaseData::Wide(path));
  }
  for (const ComPtr<IKeyedSinkBase>& sink : entry.sinks) (void)sink->OnResult(code, entry.key, result.get());
}

}  // namespace contacts
