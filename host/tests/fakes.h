// Fakes of the host's surroundings, shared by the host's tests.
#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>

#include "app_manager.h"

namespace spanhost::test {

// Replaces the module, the liveness check and the client application with in-memory versions that
// tests steer and read through public fields. Nothing here starts a process or opens a window.
class FakeModule : public ServerModule {
 public:
  void Lock() override { ++locks; }
  void Unlock() override { --locks; }
  void ObjectCreated() override { ++alive; }
  void ObjectDestroyed() override { --alive; }
  void PostQuit() override { ++quits; }
  QString AppPath(DWORD number) override { return paths.value(number); }
  // Records the path and returns a fixed identifier, which a test must register under to pass for
  // the started helper.
  DWORD StartProcess(const QString& path) override {
    started.append(path);
    return 4242;
  }
  int locks = 0;
  int alive = 0;
  int quits = 0;
  QHash<DWORD, QString> paths;
  QStringList started;
};

class FakeLiveness : public Liveness {
 public:
  // The defaults are opposite: an unlisted process exists, an unlisted window is Gone.
  bool ProcessExists(DWORD pid) override { return !endedProcesses.contains(pid); }
  Answer ProbeWindow(IIMStdApp*, LONG window) override { return windows.value(window, Answer::Gone); }
  QSet<DWORD> endedProcesses;
  QHash<LONG, Answer> windows;
};

class FakeApp final : public ComObject<FakeApp, SingleThreadCount, DispatchStub<IIMStdApp>> {
 public:
  explicit FakeApp(HRESULT valid = S_OK) : m_valid(valid) {}
  HRESULT CheckValid() override { return m_valid; }

 private:
  HRESULT m_valid;
  ~FakeApp() = default;
};

}  // namespace spanhost::test
