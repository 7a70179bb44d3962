// The recording worker against a fake window and recorder: start, refusal, cancel and stop,
// one request at a time on its own thread.
#include <gtest/gtest.h>

#include <mutex>

#include <QStringList>

#include "interfaces/clipvault.h"
#include "window/record_worker.h"

using namespace Qt::StringLiterals;
using talkpane::RecordLook;
using talkpane::RecordWorker;

namespace {

// The reference count is atomic and the call list is guarded by a lock, because the worker uses
// the recorder on its own thread while the test holds it too.
class ScriptedRecorder final : public ComObject<ScriptedRecorder, AtomicCount, IClipvaultMgr> {
 public:
  // A test sets both answers before it posts requests. They aren't guarded by the lock.
  HRESULT startAnswer = S_OK;
  HRESULT registerAnswer = S_OK;

  HRESULT StartAsFile(BSTR path, LONG type) override {
    // Path and type go into one entry, so a comparison of the list checks the order of the calls
    // and their arguments together.
    note(u"start %1 %2"_s.arg(ToQString(path, true), QString::number(type)));
    return startAnswer;
  }
  HRESULT StopAsFile() override {
    note(u"stop"_s);
    return S_OK;
  }
  HRESULT SetAudioRecordMode(LONG) override { return S_OK; }
  HRESULT PushAudioData(const BYTE*, LONG) override { return S_OK; }
  HRESULT PushVideoFrame(LONG, LONG, LONG, LONG, const BYTE*, LONG) override { return S_OK; }
  HRESULT RegisterFilters() override {
    note(u"register"_s);
    return registerAnswer;
  }
  HRESULT CheckComponents() override { return S_OK; }

  QStringList calls() const {
    // The list is copied under the lock, so the caller can compare it without holding anything.
    const std::lock_guard guard(m_lock);
    return m_calls;
  }

 private:
  void note(const QString& call) {
    const std::lock_guard guard(m_lock);
    m_calls.push_back(call);
  }
  ~ScriptedRecorder() = default;
  mutable std::mutex m_lock;
  QStringList m_calls;
};

// The window's answers; each question and look is written down in order.
class FakeHost final : public talkpane::RecordHost {
 public:
  // The fields are read on the worker's thread without a lock, so they have to be set before the
  // first request is posted. Only the journal is guarded.
  QString chosen = u"/lessons/monday.avi"_s;
  bool alive = true;
  bool install = false;
  LONG role = talkpane::kRecordTeacher;
  ComPtr<ScriptedRecorder> recorder = ScriptedRecorder::Make();
  bool hasRecorder = true;

  // This question, like those for the role and the recorder, leaves no entry. The journal holds
  // just what the user would see.
  bool WindowAlive() override { return alive; }
  LONG RecordRole() override { return role; }
  QString ChooseRecordFile() override {
    note(u"choose"_s);
    return chosen;
  }
  void SetRecordLook(RecordLook look, bool enabled) override {
    note(u"%1 %2"_s.arg(look == RecordLook::kStop ? u"stop-look"_s : u"record-look"_s,
                        enabled ? u"enabled"_s : u"disabled"_s));
  }
  bool AskInstallComponents() override {
    note(u"ask-install"_s);
    return install;
  }
  void TellComponentsInstalled() override { note(u"installed"_s); }
  ComPtr<IClipvaultMgr> Recorder() override { return hasRecorder ? ComPtr<IClipvaultMgr>(recorder.get()) : nullptr; }

  QStringList journal() const {
    const std::lock_guard guard(m_lock);
    return m_journal;
  }

 private:
  void note(const QString& entry) {
    const std::lock_guard guard(m_lock);
    m_journal.push_back(entry);
  }
  mutable std::mutex m_lock;
  QStringList m_journal;
};

// Runs the requests, then lets the worker end (which stops a running recording); every
// request has been handled when this returns.
void RunRequests(FakeHost& host, std::initializer_list<std::pair<UINT, LPARAM>> requests) {
  // The worker keeps working with the host until it has ended, so the host belongs to the caller
  // and outlives it.
  RecordWorker worker(host);
  for (const auto& [message, lParam] : requests) worker.Post(message, lParam);
  // -1 waits without a limit. A failed ASSERT leaves only this helper, and the calling test goes
  // on.
  ASSERT_TRUE(worker.Stop(-1));
  EXPECT_FALSE(worker.Recording());
}

}  // namespace

TEST(RecordWorkerTest, AStartRecordsToTheChosenFileAsTheRoleAndTheEndStopsIt) {
  FakeHost host;
  host.role = talkpane::kRecordStudent;
  RunRequests(host, {{talkpane::kMsgRecordStart, 0}});
  // The student role is passed on as type 2, the teacher's as 1. No stop was requested, so the
  // "stop" comes from the worker's end, which also brings back the record look.
  EXPECT_EQ(host.recorder->calls(), (QStringList{u"start /lessons/monday.avi 2"_s, u"stop"_s}));
  EXPECT_EQ(host.journal(), (QStringList{u"choose"_s, u"stop-look enabled"_s, u"record-look enabled"_s}));
}

TEST(RecordWorkerTest, RequestsFollowTheRecordingState) {
  struct Case {
    const char* name;
    std::initializer_list<std::pair<UINT, LPARAM>> requests;
    QStringList recorder;
    QStringList looks;  // the journal without "choose"
  };
  const UINT start = talkpane::kMsgRecordStart;
  const UINT stop = talkpane::kMsgRecordStop;
  // The stop's parameter decides the final look: 1 leaves the button disabled, 0 enabled. A row
  // that ends while recording gets its last "stop" from the worker's end, and a row that was
  // already stopped gets no second one.
  const Case cases[] = {
      {"a stop while idle does nothing", {{stop, 0}}, {}, {}},
      {"a second start while recording is ignored",
       {{start, 0}, {start, 0}},
       {u"start /lessons/monday.avi 1"_s, u"stop"_s},
       {u"stop-look enabled"_s, u"record-look enabled"_s}},
      {"a stop from the lesson leaves the button disabled",
       {{start, 0}, {stop, 1}},
       {u"start /lessons/monday.avi 1"_s, u"stop"_s},
       {u"stop-look enabled"_s, u"record-look disabled"_s}},
      {"a stop from the button keeps it enabled, and a new start records again",
       {{start, 0}, {stop, 0}, {start, 0}},
       {u"start /lessons/monday.avi 1"_s, u"stop"_s, u"start /lessons/monday.avi 1"_s, u"stop"_s},
       {u"stop-look enabled"_s, u"record-look enabled"_s, u"stop-look enabled"_s, u"record-look enabled"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    RunRequests(host, c.requests);
    EXPECT_EQ(host.recorder->calls(), c.recorder);
    QStringList looks = host.journal();
    // The file questions are taken out, so these rows say nothing about how often the dialog
    // opened.
    looks.removeAll(u"choose"_s);
    EXPECT_EQ(looks, c.looks);
  }
}

TEST(RecordWorkerTest, ACancelledDialogOrAGoneWindowStartsNothing) {
  FakeHost cancelled;
  cancelled.chosen.clear();
  RunRequests(cancelled, {{talkpane::kMsgRecordStart, 0}});
  EXPECT_TRUE(cancelled.recorder->calls().isEmpty());
  EXPECT_EQ(cancelled.journal(), (QStringList{u"choose"_s, u"record-look enabled"_s}));

  FakeHost gone;
  // The dialog still opens, so the window is checked after it returns. For a window that is gone
  // no look is set, whereas a cancelled dialog puts the record look back.
  gone.alive = false;
  RunRequests(gone, {{talkpane::kMsgRecordStart, 0}});
  EXPECT_TRUE(gone.recorder->calls().isEmpty());
  EXPECT_EQ(gone.journal(), QStringList{u"choose"_s});
}

TEST(RecordWorkerTest, ARefusedStartOffersToInstallTheComponents) {
  struct Case {
    const char* name;
    bool install;
    HRESULT registered;
    QStringList recorder;
    QStringList journal;
  };
  const Case cases[] = {
      {"declined",
       false,
       S_OK,
       {u"start /lessons/monday.avi 1"_s},
       {u"choose"_s, u"record-look enabled"_s, u"ask-install"_s}},
      {"installed",
       true,
       S_OK,
       {u"start /lessons/monday.avi 1"_s, u"register"_s},
       {u"choose"_s, u"record-look enabled"_s, u"ask-install"_s, u"installed"_s}},
      {"install failed",
       true,
       E_FAIL,
       {u"start /lessons/monday.avi 1"_s, u"register"_s},
       {u"choose"_s, u"record-look enabled"_s, u"ask-install"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.install = c.install;
    // 1 is a success code to the SUCCEEDED macro, yet it counts as a refusal here: only S_OK means
    // that the recording runs.
    host.recorder->startAnswer = 1;
    host.recorder->registerAnswer = c.registered;
    RunRequests(host, {{talkpane::kMsgRecordStart, 0}});
    // Nothing records, so the end stops nothing.
    EXPECT_EQ(host.recorder->calls(), c.recorder);
    // The button returns to its record look before the question is asked. After a successful
    // installation the user is told, but the recording isn't started again by itself.
    EXPECT_EQ(host.journal(), c.journal);
  }
}

TEST(RecordWorkerTest, WithoutTheRecorderTheButtonReturnsToItsRecordLook) {
  FakeHost host;
  host.hasRecorder = false;
  RunRequests(host, {{talkpane::kMsgRecordStart, 0}});
  // The file is chosen before the missing recorder is noticed. No installation is offered, since
  // that question follows only a refused start.
  EXPECT_EQ(host.journal(), (QStringList{u"choose"_s, u"record-look enabled"_s}));
}
