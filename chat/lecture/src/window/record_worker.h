// The lesson recorder's worker: one thread per group window that takes start and stop
// requests one at a time, asks the user for the file, and drives IClipvaultMgr. The window
// and the worker share nothing but the queued requests and the host's answers.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <QString>

#include "port/com.h"
#include "port/thread_event.h"
#include "port/visibility.h"

struct IClipvaultMgr;

namespace talkpane {

inline constexpr UINT kMsgRecordQuit = 11025;
inline constexpr UINT kMsgRecordStart = 11026;
inline constexpr UINT kMsgRecordStop = 11027;

// Roles of a recording: the teacher records the own voice, a student the received ones.
inline constexpr LONG kRecordTeacher = 1;
inline constexpr LONG kRecordStudent = 2;

enum class RecordLook { kRecord, kStop };

// What the worker asks of its window; the window runs these on its own thread.
class RecordHost {
 public:
  virtual ~RecordHost() = default;
  virtual bool WindowAlive() = 0;
  virtual LONG RecordRole() = 0;
  // The chosen save path, with ".avi" added and a replace confirmed; empty on cancel or refusal.
  virtual QString ChooseRecordFile() = 0;
  virtual void SetRecordLook(RecordLook look, bool enabled) = 0;
  // The recorder lacks components: true when the user wants them installed.
  virtual bool AskInstallComponents() = 0;
  virtual void TellComponentsInstalled() = 0;
  // The recorder service; may be null. The worker keeps what it gets.
  virtual ComPtr<IClipvaultMgr> Recorder() = 0;
};

class ZV_TEST_API RecordWorker {
 public:
  explicit RecordWorker(RecordHost& host);
  // Stops the worker, waiting as long as it takes.
  ~RecordWorker();
  RecordWorker(const RecordWorker&) = delete;
  RecordWorker& operator=(const RecordWorker&) = delete;

  bool Running() const { return m_thread.joinable(); }
  // Queues 11026 (start) or 11027 (stop; `keepDisabled` leaves the button disabled).
  void Post(UINT message, LPARAM lParam = 0);
  // Stops a recording and ends the loop; true when the worker ended within `timeoutMs`
  // (negative: no limit). A worker still waiting on its window is joined by the destructor.
  bool Stop(int timeoutMs);
  // Read on the window's thread for tips and the role switch.
  bool Recording() const;
  QString File() const;

 private:
  void Run();
  void StartRecording();
  void StopRecording(bool keepDisabled);

  RecordHost& m_host;
  ComPtr<IClipvaultMgr> m_recorder;  // the worker's thread only
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::pair<UINT, LPARAM>> m_queue;
  bool m_recording = false;
  QString m_file;
  port::ThreadEvent m_exited{port::ThreadEvent::Reset::Manual};
  std::thread m_thread;
};

}  // namespace talkpane
