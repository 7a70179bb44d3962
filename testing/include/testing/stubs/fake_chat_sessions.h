// The chat session router as tests watch it: the sessions open by (key, kind), which the test
// may add; opening records the request and hands out the open session of that key and kind
// (made when missing) unless `openAnswer` fails; finding and removing go by key and kind.
// A session records its actions and shows the window the test gives it.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "testing/stubs/chat_session_stubs.h"

namespace testing_stubs {

class FakeChatSession final : public ComObject<FakeChatSession, SingleThreadCount, ChatSessionStub> {
 public:
  FakeChatSession() = default;
  explicit FakeChatSession(HWND window) : window(window) {}

  HWND window = nullptr;
  std::vector<int> actions;
  std::vector<ComPtr<IBaseData>> params;  // of every action, in order
  ComPtr<IBaseData> lastParam;            // of the latest action
  std::function<void(int)> onAction;      // runs after an action is recorded
  ComPtr<IBaseData> initContext;          // the context Initialize was given
  int closes = 0;

  HRESULT Initialize(DWORD, int, IBaseData* context) override {
    initContext = context;
    return S_OK;
  }
  HRESULT Close() override {
    ++closes;
    return S_OK;
  }
  HRESULT OnWindowEvent(int, IBaseData*) override { return S_OK; }
  HRESULT SendInput() override { return S_OK; }
  HRESULT DoAction(int action, IBaseData* param) override {
    actions.push_back(action);
    params.emplace_back(param);
    lastParam = param;
    if (onAction) onAction(action);
    return S_OK;
  }
  HRESULT GetWindowHandle(HWND* out) override {
    *out = window;
    return S_OK;
  }
  HRESULT GetWindow(void** out) override {
    *out = reinterpret_cast<void*>(window);
    return S_OK;
  }

 private:
  ~FakeChatSession() = default;
};

class FakeChatSessions final : public ComObject<FakeChatSessions, SingleThreadCount, ChatSessionMgrStub> {
 public:
  using Key = std::pair<DWORD, LONG>;  // key and session kind

  std::map<Key, ComPtr<FakeChatSession>> open;
  std::vector<Key> opened;  // every OpenSession, in order
  std::vector<Key> closed;  // every session removed
  HRESULT openAnswer = S_OK;
  std::function<void(DWORD, LONG)> onOpen;  // runs after OpenSession is recorded

  // An open session of that key and kind.
  FakeChatSession* add(DWORD key, LONG kind) {
    ComPtr<FakeChatSession>& slot = open[{key, kind}];
    if (!slot) slot = FakeChatSession::create();
    return slot.get();
  }

  HRESULT OpenSession(DWORD key, LONG kind, IBaseData*, IChatSession** session) override {
    opened.emplace_back(key, kind);
    if (onOpen) onOpen(key, kind);
    *session = nullptr;
    if (FAILED(openAnswer)) return openAnswer;
    *session = ComPtr<IChatSession>(add(key, kind)).detach();
    return S_OK;
  }
  HRESULT FindSession(DWORD key, LONG kind, IChatSession** session) override {
    *session = nullptr;
    const auto found = open.find({key, kind});
    if (found == open.end()) return E_FAIL;
    *session = ComPtr<IChatSession>(found->second.get()).detach();
    return S_OK;
  }
  HRESULT RemoveSession(DWORD key, LONG kind) override {
    if (!open.erase({key, kind})) return E_NOTFOUND;
    closed.emplace_back(key, kind);
    return S_OK;
  }
  HRESULT GetSessionCount(int* count) override {
    if (!count) return E_INVALIDARG;
    *count = int(open.size());
    return S_OK;
  }

 private:
  ~FakeChatSessions() = default;
};

}  // namespace testing_stubs
