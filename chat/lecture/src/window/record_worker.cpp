/*
 * Runs recording requests on a background thread, one at a time and in the order posted. Post
 * queues a message under m_lock and wakes Run, which handles it with the lock released, so a slow
 * dialog or recorder call does not block Post, Recording or File. The file and the recording flag
 * are written by the worker under that same lock. Stop queues a stop before the quit, so a running
 * recording is ended before the loop is left.
 */
#include "window/record_worker.h"

#include "interfaces/clipvault.h"
#include "port/bstr.h"

namespace talkpane {

// The thread starts inside the initializer list. m_thread is declared last in the class, so the
// queue, the lock and the exit event already exist when Run uses them.
RecordWorker::RecordWorker(RecordHost& host) : m_host(host), m_thread([this] { Run(); }) {}

RecordWorker::~RecordWorker() { (void)Stop(-1); }

void RecordWorker::Post(UINT message, LPARAM lParam) {
  {
    std::lock_guard lock(m_lock);
    m_queue.emplace_back(message, lParam);
  }
  m_wake.notify_one();
}

bool RecordWorker::Stop(int timeoutMs) {
  if (!m_thread.joinable()) return true;
  Post(kMsgRecordStop, 0);
  Post(kMsgRecordQuit, 0);
  // After a timeout the thread is still joinable, so Stop can be called again, as the destructor
  // does without a limit.
  if (!m_exited.Wait(timeoutMs)) return false;
  m_thread.join();
  return true;
}

bool RecordWorker::Recording() const {
  std::lock_guard lock(m_lock);
  return m_recording;
}

QString RecordWorker::File() const {
  std::lock_guard lock(m_lock);
  return m_file;
}

void RecordWorker::Run() {
  for (;;) {
    std::pair<UINT, LPARAM> message;
    {
      std::unique_lock lock(m_lock);
      m_wake.wait(lock, [this] { return !m_queue.empty(); });
      message = m_queue.front();
      m_queue.pop_front();
    }
    switch (message.first) {
      case kMsgRecordQuit:
        m_exited.Set();
        return;
      case kMsgRecordStart:
        StartRecording();
        break;
      case kMsgRecordStop:
        StopRecording(message.second != 0);
        break;
      default:
        break;
    }
  }
}

void RecordWorker::StartRecording() {
  if (Recording()) return;
  const LONG role = m_host.RecordRole();
  const QString path = m_host.ChooseRecordFile();
  if (!m_host.WindowAlive()) return;
  if (path.isEmpty()) {
    m_host.SetRecordLook(RecordLook::kRecord, true);
    return;
  }
  {
    std::lock_guard lock(m_lock);
    m_file = path;
  }
  if (!m_recorder) m_recorder = m_host.Recorder();
  const ComPtr<IClipvaultMgr> recorder = m_recorder;
  if (!recorder) {
    m_host.SetRecordLook(RecordLook::kRecord, true);
    return;
  }
  // A failed start leaves m_recording false. Registering the filters does not start the recording,
  // so it takes another start request.
  if (recorder->StartAsFile(BStr(path).get(), role) != S_OK) {
    m_host.SetRecordLook(RecordLook::kRecord, true);
    if (m_host.AskInstallComponents() && recorder->RegisterFilters() == S_OK) m_host.TellComponentsInstalled();
    return;
  }
  {
    std::lock_guard lock(m_lock);
    m_recording = true;
  }
  m_host.SetRecordLook(RecordLook::kStop, true);
}

void RecordWorker::StopRecording(bool keepDisabled) {
  if (!Recording()) return;
  if (!m_recorder) m_recorder = m_host.Recorder();
  if (!m_recorder) return;
  (void)m_recorder->StopAsFile();
  {
    std::lock_guard lock(m_lock);
    m_recording = false;
  }
  m_host.SetRecordLook(RecordLook::kRecord, !keepDisabled);
}

}  // namespace talkpane
