/*
 * Queues picture transfers and feeds them to jobs, with one queue per upload target and one per
 * download server. A request becomes a task that starts at once when a job is idle and otherwise
 * waits until OnJobResult or a cancel starts the next one. Success reaches the sink directly from
 * OnJobResult, while failures, including failed starts, go through AddFailure and a posted call to
 * DeliverFailure, so SendFile and RecvFile do not call a sink themselves to report a failed start.
 * Queues are created on first use and stay in their maps until OnStop, which drops everything
 * without telling the sinks.
 */
#include "group_pic_center.h"

#include <algorithm>
#include <utility>

#include "common/timer.h"
#include "core/msg_log.h"
#include "shared/owner_sinks.h"

using namespace Qt::StringLiterals;

namespace grouppic {

namespace {
constexpr char16_t kTag[] = u"GroupPicCenter";
void Log(const QString& text) { msglog::Write(2, kTag, text); }

// A task with the fields that uploads and downloads share.
std::unique_ptr<GroupPicTask> NewPicTask(DWORD cookie, WORD appType, BYTE groupType, DWORD group, LPCWSTR path) {
  // Only the common fields are set here, and a null path becomes an empty string. The caller adds
  // its sink, and which of the two sinks is set later tells an upload from a download.
  auto task = std::make_unique<GroupPicTask>();
  task->cookie = cookie;
  task->group = group;
  task->groupType = groupType;
  task->appType = appType;
  task->path = path ? QString::fromUtf16(path) : QString();
  return task;
}

// True when `job` is running the transfer with `cookie`.
bool RunsTransfer(const GroupPicJob* job, DWORD cookie) {
  // The job must be working and still hold a task, because a cookie can only be compared while the
  // task is there.
  return job && job->IsWorking() && job->Task() && job->Task()->cookie == cookie;
}

// Drops the waiting task with `cookie`; false when none waits.
bool DropWaitingTask(std::deque<std::unique_ptr<GroupPicTask>>& waiting, DWORD cookie) {
  const auto task = std::ranges::find_if(waiting, [cookie](const auto& each) { return each->cookie == cookie; });
  if (task == waiting.end()) return false;
  // Erasing destroys the task and its hold on the sink. No failure is queued, so the caller that
  // cancelled gets its answer only from the return value.
  waiting.erase(task);
  return true;
}
}  // namespace

CGroupPicTransferCenter::CGroupPicTransferCenter(ServiceSource services)
    : m_services(std::move(services)),
      m_post(OwnerTimerSink<CGroupPicTransferCenter>::Make(this, &CGroupPicTransferCenter::DeliverFailure)) {}

// Everything is stopped first, then the sink is detached, so that a posted call cannot reach this
// object once it is gone. Running OnStop a second time finds empty containers.
CGroupPicTransferCenter::~CGroupPicTransferCenter() {
  (void)OnStop();
  m_post->Detach();
}

DWORD CGroupPicTransferCenter::NextCookie(DWORD& counter) {
  // Zero is skipped when the counter wraps: 0xFFFFFFFF is followed by 1. Uploads and downloads
  // pass separate counters, so the same number may name one of each, and a cookie has meaning only
  // together with its direction.
  if (++counter == 0) counter = 1;
  return counter;
}

HRESULT CGroupPicTransferCenter::OnStop() {
  (void)Timer::CancelPostCall(m_post.get(), 0);
  // Jobs are cancelled while their queues still exist, since clearing the maps destroys them.
  // Waiting tasks and undelivered failures are then dropped without a call to their sinks.
  for (auto& [key, queue] : m_uploads)
    if (queue.job) queue.job->Cancel();
  for (auto& [ip, queue] : m_downloads)
    for (auto& job : queue.jobs)
      if (job) job->Cancel();
  m_uploads.clear();
  m_downloads.clear();
  m_failures.clear();
  return S_OK;
}

HRESULT CGroupPicTransferCenter::SendFile(WORD appType, BYTE groupType, DWORD group, LPCWSTR path,
                                          IGroupPicSendSink* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_INVALIDARG;
  *cookie = NextCookie(m_sendCookie);
  auto task = NewPicTask(*cookie, appType, groupType, group, path);
  task->sendSink = sink;
  const UploadKey key{groupType, group};
  // The first upload for a group creates its queue, and the job is made right after it.
  // SendNextTask relies on this and uses the job without a null check.
  UploadQueue& queue = m_uploads[key];
  if (!queue.job) queue.job = std::make_unique<GroupPicJobPost>(m_services, *this);
  // The cookie is read out before the move, because the task pointer is empty afterwards and the
  // log line still needs it.
  const DWORD taken = task->cookie;
  queue.waiting.push_back(std::move(task));
  if (queue.job->IsWorking()) {
    Log(u"dwCookie[%1] Push to wait list,because IsWorking"_s.arg(taken));
    return S_OK;
  }
  // The new task also goes through the list when the job is idle, so SendNextTask takes the oldest
  // one first. The result is S_OK even if the start fails; that failure arrives later through the
  // sink.
  SendNextTask(key);
  return S_OK;
}

void CGroupPicTransferCenter::SendNextTask(const UploadKey& key) {
  // Each pass tries one task and ends the loop when a start succeeds or the list is empty. If the
  // first two of three waiting tasks fail to start, both are queued as failures and the third
  // runs. The queue is looked up again on each pass, so no reference is kept across a start.
  for (;;) {
    const auto it = m_uploads.find(key);
    if (it == m_uploads.end()) {
      Log(u"SendNextTask, not find SendTasklist! GroupId[%1] GroupType[%2]"_s.arg(key.second).arg(key.first));
      return;
    }
    UploadQueue& queue = it->second;
    if (queue.job->IsWorking()) {
      Log(u"ERROR SendNextTask,but Job IsWorking GroupId[%1] GroupType[%2]"_s.arg(key.second).arg(key.first));
      return;
    }
    if (queue.waiting.empty()) return;
    std::unique_ptr<GroupPicTask> task = std::move(queue.waiting.front());
    queue.waiting.pop_front();
    // Start takes the task over, so the copy keeps the cookie and sink that AddFailure needs if it
    // returns false.
    const GroupPicTask copy = *task;
    if (queue.job->Start(std::move(task))) return;
    AddFailure(copy, 0, QString());
    Log(u"dwCookie[%1] Send Start  Error,Add To Fail list[ayn call]"_s.arg(copy.cookie));
  }
}

HRESULT CGroupPicTransferCenter::RecvFile(WORD appType, BYTE groupType, DWORD group, LPCWSTR path, DWORD fileId,
                                          DWORD serverIp, WORD serverPort, const BYTE* key, IGroupPicGetSink* sink,
                                          DWORD* cookie) {
  if (!sink || !cookie) return E_INVALIDARG;
  *cookie = NextCookie(m_recvCookie);
  auto task = NewPicTask(*cookie, appType, groupType, group, path);
  task->fileId = fileId;
  task->serverIp = serverIp;
  task->serverPort = serverPort;
  // A non-null key must point to at least 16 readable bytes; with a null key the task's key is
  // left as it was created.
  if (key) task->key = QByteArray(reinterpret_cast<const char*>(key), 16);
  task->getSink = sink;
  DownloadQueue& queue = m_downloads[serverIp];
  // Both jobs are made together on first use, which lets the code below and RecvNextTask use
  // either one without a null check.
  for (auto& job : queue.jobs)
    if (!job) job = std::make_unique<GroupPicJobGet>(m_services, *this);
  if (queue.jobs[0]->IsWorking() && queue.jobs[1]->IsWorking()) {
    Log(u"dwCookie[%1] Push to wait list,because IsWorking"_s.arg(task->cookie));
    queue.waiting.push_back(std::move(task));
    return S_OK;
  }
  // The first job is preferred, and the second is used only while the first is busy. Unlike an
  // upload, the task is handed straight to the job without passing through the waiting list.
  const int index = queue.jobs[0]->IsWorking() ? 1 : 0;
  Log(u"dwCookie[%1] Recv Start with Job%2"_s.arg(task->cookie).arg(index + 1));
  const GroupPicTask copy = *task;
  if (!queue.jobs[index]->Start(std::move(task))) {
    AddFailure(copy, 0, QString());
    Log(u"dwCookie[%1] Recv Start Error,Add To Fail list[ansy call]"_s.arg(copy.cookie));
  }
  return S_OK;
}

void CGroupPicTransferCenter::RecvNextTask(DWORD serverIp) {
  for (;;) {
    const auto it = m_downloads.find(serverIp);
    if (it == m_downloads.end()) {
      Log(u"RecvNextTask,not find RecvTasklist!!! dwSvrIP[%1]"_s.arg(serverIp));
      return;
    }
    DownloadQueue& queue = it->second;
    // One idle job is enough, because each finished or cancelled transfer frees a single place. If
    // its start fails, the next pass picks an idle job again and tries the following task.
    GroupPicJobGet* job = !queue.jobs[0]->IsWorking()   ? queue.jobs[0].get()
                          : !queue.jobs[1]->IsWorking() ? queue.jobs[1].get()
                                                        : nullptr;
    if (!job) {
      Log(u"ERROR RecvNextTask,but Job IsWorking dwSvrIP[%1] "_s.arg(serverIp));
      return;
    }
    if (queue.waiting.empty()) return;
    std::unique_ptr<GroupPicTask> task = std::move(queue.waiting.front());
    queue.waiting.pop_front();
    const GroupPicTask copy = *task;
    if (job->Start(std::move(task))) return;
    AddFailure(copy, 0, QString());
    Log(u"dwCookie[%1] Recv Start  Error,Add To Fail list[ayn call]"_s.arg(copy.cookie));
  }
}

void CGroupPicTransferCenter::AddFailure(const GroupPicTask& task, LONG code, const QString& message) {
  PendingFailure failure;
  // The id skips 0 on wrap, as the cookies do.
  failure.postId = ++m_postId == 0 ? ++m_postId : m_postId;
  failure.cookie = task.cookie;
  failure.code = code;
  failure.message = message;
  // The record holds its own references to the sinks, since the task may be destroyed before the
  // posted call arrives.
  failure.getSink = task.getSink;
  failure.sendSink = task.sendSink;
  const UINT postId = failure.postId;
  // The record is stored before the call is posted, so DeliverFailure finds it whenever the call
  // comes.
  m_failures.push_back(std::move(failure));
  (void)Timer::PostCall(m_post.get(), postId);
}

void CGroupPicTransferCenter::DeliverFailure(UINT postId) {
  if (m_failures.empty()) return;
  // Failures leave in the order they were added; the id is only compared for the log and does not
  // select the record. The record is taken off the list before the sink runs, so a sink that
  // starts another transfer can add failures without disturbing this one.
  PendingFailure failure = std::move(m_failures.front());
  m_failures.pop_front();
  if (failure.postId != postId) Log(u"ERROR,Asyncall uId[%1] != dwCookie[%2]"_s.arg(postId).arg(failure.cookie));
  const QString text = failure.message;
  if (failure.getSink) {
    Log(u"dwCookie[%1] Recv Notify Fail"_s.arg(failure.cookie));
    (void)failure.getSink->OnGetFail(failure.cookie, failure.code, reinterpret_cast<LPCWSTR>(text.utf16()));
  } else if (failure.sendSink) {
    Log(u"dwCookie[%1] Recv Notify Fail"_s.arg(failure.cookie));
    (void)failure.sendSink->OnSendFail(failure.cookie, failure.code, reinterpret_cast<LPCWSTR>(text.utf16()));
  } else {
    Log(u"dwCookie[%1] ERROR  Asyncall pGetSink && pSendSink All NULL"_s.arg(failure.cookie));
  }
}

void CGroupPicTransferCenter::OnJobResult(GroupPicJob*, std::unique_ptr<GroupPicTask> task, LONG code,
                                          const QString& message) {
  if (!task) return;
  // A send sink marks an upload. Its queue key, like the server address further down, is read
  // before the task is released, because it is needed to start the next one.
  if (task->sendSink) {
    const UploadKey key{task->groupType, task->group};
    if (code == GroupPicEnd::kSuccess) {
      Log(u"Send Success dwCookie[%1] dwFileId[0x%2]"_s.arg(task->cookie).arg(task->fileId, 0, 16));
      CBuffer keyBytes(task->key.constData(), DWORD(task->key.size()));
      (void)task->sendSink->OnSendSuccess(task->cookie, task->fileId, task->serverIp, task->serverPort,
                                          task->key.isEmpty() ? nullptr : keyBytes.GetBuffer());
    } else {
      FailTask(u"Send"_s, *task, code, message);
    }
    // The finished task is released, and with it its sink reference, before the next one starts.
    // The job must already be idle here; if it is working, SendNextTask only logs and returns.
    task.reset();
    SendNextTask(key);
    return;
  }
  const DWORD server = task->serverIp;
  if (code == GroupPicEnd::kSuccess) {
    Log(u"RecvSuccess dwCookie[%1] dwFileId[0x%2]"_s.arg(task->cookie).arg(task->fileId, 0, 16));
    (void)task->getSink->OnGetSuccess(task->cookie);
  } else {
    FailTask(u"Recv"_s, *task, code, message);
  }
  task.reset();
  RecvNextTask(server);
}

void CGroupPicTransferCenter::FailTask(const QString& direction, const GroupPicTask& task, LONG code,
                                       const QString& message) {
  Log(direction + u" Fail dwCookie[%1] dwFileId[0x%2] nRetCode[%3],Push to syn Call list"_s.arg(task.cookie)
                      .arg(task.fileId, 0, 16)
                      .arg(code));
  AddFailure(task, code, message);
}

HRESULT CGroupPicTransferCenter::CancelSend(DWORD cookie) {
  for (auto& [key, queue] : m_uploads) {
    // The running task is checked before the waiting ones in each queue. After a cancel the method
    // returns at once, so the loop does not go on over a map that the next start may have touched.
    if (RunsTransfer(queue.job.get(), cookie)) {
      queue.job->Cancel();
      // The queue's waiting uploads go on at once rather than waiting for the next request.
      const UploadKey queueKey = key;
      SendNextTask(queueKey);
      return S_OK;
    }
    if (DropWaitingTask(queue.waiting, cookie)) return S_OK;
  }
  // No upload has this cookie: it has finished, was cancelled before or never existed. A start
  // that failed also ends here, even while its failure still waits for delivery.
  return E_FAIL;
}

HRESULT CGroupPicTransferCenter::CancelRecv(DWORD cookie) {
  for (auto& [server, queue] : m_downloads) {
    for (auto& job : queue.jobs) {
      if (RunsTransfer(job.get(), cookie)) {
        job->Cancel();
        // The address is copied out of the map entry, as the key is in CancelSend, and the freed
        // job then takes the next waiting download of the same server.
        const DWORD serverIp = server;
        RecvNextTask(serverIp);
        return S_OK;
      }
    }
    if (DropWaitingTask(queue.waiting, cookie)) return S_OK;
  }
  return E_FAIL;
}

std::size_t CGroupPicTransferCenter::WaitingCount() const {
  // Running transfers and undelivered failures are not counted.
  std::size_t count = 0;
  for (const auto& [key, queue] : m_uploads) count += queue.waiting.size();
  for (const auto& [ip, queue] : m_downloads) count += queue.waiting.size();
  return count;
}

}  // namespace grouppic
