/*
 * Moves each job through three stages: Add puts it in m_jobs and posts a wake-up, ProcessNext
 * takes the front job into m_current and starts its transfer, and OnDownloadComplete answers the
 * job's sinks and posts the next wake-up. A set m_current marks a running transfer and holds back
 * further starts. Sinks are told only after their job has left both members, so one that calls Add
 * from its callback gets a new job.
 */
#include "http_download_queue.h"

#include <atomic>

#include "common/timer.h"
#include "shared/base_data.h"
#include "shared/module_log.h"

using namespace Qt::StringLiterals;

namespace {

constexpr LONG kResultSuccess = -2;
constexpr LONG kResultFailed = -3;

// Each queue posts its wake-up under an id of its own.
UINT NextWakeUpId() {
  static std::atomic<UINT> next{0x20100101};
  return next++;
}

}  // namespace

CHttpDownloadQueue::CHttpDownloadQueue()
    : m_downloader(std::make_unique<CHttpTransfer>()),
      m_wakeUp(OwnerTimerSink<CHttpDownloadQueue>::Make(this, &CHttpDownloadQueue::ProcessNext)),
      m_wakeUpId(NextWakeUpId()) {
  m_downloader->SetSink(this);
}

CHttpDownloadQueue::~CHttpDownloadQueue() {
  (void)Timer::CancelPostCall(m_wakeUp.get(), m_wakeUpId);
  // The order matters: the wake-up and the transfer are cut off first, so that neither calls back
  // into a queue being destroyed, and the sinks are told last, from a local list.
  m_wakeUp->Detach();
  m_downloader.reset();
  std::vector<Job> dropped(std::make_move_iterator(m_jobs.begin()), std::make_move_iterator(m_jobs.end()));
  m_jobs.clear();
  if (m_current) dropped.push_back(std::move(*m_current));
  m_current.reset();
  for (const Job& job : dropped) Notify(job, kResultFailed, {});
}

HRESULT CHttpDownloadQueue::Add(DWORD key, DWORD flag, IUnknown* object, IKeyedSinkBase* sink) {
  const auto join = [sink](Job& job) {
    if (!sink) return;
    for (const ComPtr<IKeyedSinkBase>& s : job.sinks)
      if (s.get() == sink) return;
    job.sinks.emplace_back(sink);
  };
  // Only waiting jobs are searched, so a request for the key now being transferred gets a job and
  // a download of its own. A joined job keeps its place in the queue and its first `object`, even
  // when the flag changes.
  for (Job& job : m_jobs)
    if (job.key == key) {
      job.flag = flag;
      join(job);
      return S_OK;
    }
  Job job;
  job.key = key;
  job.flag = flag;
  job.object = ComPtr<IUnknown>(object);
  join(job);
  if (flag)
    m_jobs.push_front(std::move(job));
  else
    m_jobs.push_back(std::move(job));
  if (!ScheduleProcessing()) {
    // Takes out the very job just added; its requester learns of the failure from the return
    // value, not through the sink.
    m_jobs.erase(flag ? m_jobs.begin() : m_jobs.end() - 1);
    return E_FAIL;
  }
  return S_OK;
}

bool CHttpDownloadQueue::ScheduleProcessing() {
  (void)Timer::CancelPostCall(m_wakeUp.get(), m_wakeUpId);
  return Timer::PostCall(m_wakeUp.get(), m_wakeUpId) != 0;
}

HRESULT CHttpDownloadQueue::ProcessNext() {
  // A wake-up that Add posted during a transfer ends here; OnDownloadComplete posts another for
  // the jobs still waiting.
  if (m_current) return E_UNEXPECTED;
  if (!m_downloader) return E_FAIL;
  while (!m_jobs.empty()) {
    m_current = std::make_unique<Job>(std::move(m_jobs.front()));
    m_jobs.pop_front();
    const QString url = GetDownloadUrl(m_current->key, m_current->flag, m_current->object.get());
    if (!url.isEmpty() && m_downloader->Start(url)) return S_OK;
    // Nothing to fetch, or the transfer did not start: the requesters still get an answer.
    const std::unique_ptr<Job> failed = std::move(m_current);
    Notify(*failed, kResultFailed, {});
  }
  return E_UNEXPECTED;
}

void CHttpDownloadQueue::OnComplete(CHttpTransfer* transfer, int resultCode) {
  QString path;
  if (resultCode != HTTP_RESULT_OK || !transfer->GetResultPath(path)) path.clear();
  OnDownloadComplete(path, resultCode);
}

void CHttpDownloadQueue::OnDownloadComplete(const QString& path, int error) {
  if (!m_current) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"DORASSERT", u"%s", u"不是吧！");
    return;
  }
  const std::unique_ptr<Job> job = std::move(m_current);
  if (error == HTTP_RESULT_OK && !path.isEmpty())
    Notify(*job, kResultSuccess, path);
  else
    Notify(*job, kResultFailed, {});
  if (!m_jobs.empty()) (void)ScheduleProcessing();
}

void CHttpDownloadQueue::Notify(const Job& job, LONG code, const QString& path) {
  ComPtr<IBaseData> result;
  if (code == kResultSuccess && BaseData::CreateData(result.Put()) && result)
    result->SetStr(u"FilePath", BaseData::Wide(path));
  for (const ComPtr<IKeyedSinkBase>& sink : job.sinks) (void)sink->OnResult(code, job.key, result.get());
}
