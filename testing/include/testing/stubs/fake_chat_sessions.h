// The chat session router as tests watch it: the sessions open by (key, kind), which the test
// sets (any session) or adds (a fake one). Opening, finding and removing are recorded and go
// by key and kind; opening hands out the open session of that key and kind, made when missing
// unless `opensMissing` is off (then none, S_OK), or fails with `openAnswer`. The last window's
// place and the stock codes of a text answer what the test sets. A test core can serve it as
// a component. A fake session records its actions and shows the window the test gives it.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <QString>

#include "port/bstr.h"
#include "shared/base_data.h"
#include "testing/stubs/chat_session_stubs.h"
#include "testing/stubs/served_component.h"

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

class FakeChatSessions final
    : public ComObject<FakeChatSessions, SingleThreadCount, ChatSessionMgrStub, ServedComponent> {
 public:
  using Key = std::pair<DWORD, LONG>;  // key and session kind

  std::map<Key, ComPtr<IChatSession>> open;
  std::vector<Key> opened;                      // every OpenSession, in order
  std::vector<ComPtr<IBaseData>> openContexts;  // the context of every OpenSession, in order
  std::vector<Key> found;                       // every FindSession
  std::vector<Key> removed;                     // every RemoveSession
  HRESULT openAnswer = S_OK;
  bool opensMissing = true;
  std::function<void(DWORD, LONG)> onOpen;  // runs after OpenSession is recorded
  HRESULT lastWindowRectAnswer = E_FAIL;
  RECT lastWindowRect{};
  ComPtr<IBaseArray> stockCodes;  // what ParseStockCodes hands out (null: none)
  std::vector<QString> parsedTexts;

  // The fake session open under that key and kind, made when none is; null when the open one
  // is not a fake.
  FakeChatSession* add(DWORD key, LONG kind) {
    ComPtr<IChatSession>& slot = open[{key, kind}];
    if (!slot) slot = FakeChatSession::Make();
    return fakeAt(key, kind);
  }
  // The fake session open under that key and kind; null when there is none or it is not a fake.
  FakeChatSession* fakeAt(DWORD key, LONG kind) const {
    const auto entry = open.find({key, kind});
    return entry == open.end() ? nullptr : dynamic_cast<FakeChatSession*>(entry->second.get());
  }

  HRESULT OpenSession(DWORD key, LONG kind, IBaseData* context, IChatSession** session) override {
    opened.emplace_back(key, kind);
    openContexts.emplace_back(context);
    if (onOpen) onOpen(key, kind);
    if (!session) return E_POINTER;
    *session = nullptr;
    if (FAILED(openAnswer)) return openAnswer;
    if (opensMissing) (void)add(key, kind);
    (void)handOut(key, kind, session);
    return S_OK;
  }
  HRESULT FindSession(DWORD key, LONG kind, IChatSession** session) override {
    found.emplace_back(key, kind);
    if (!session) return E_POINTER;
    return handOut(key, kind, session) ? S_OK : E_FAIL;
  }
  HRESULT RemoveSession(DWORD key, LONG kind) override {
    removed.emplace_back(key, kind);
    return open.erase({key, kind}) ? S_OK : E_NOTFOUND;
  }
  HRESULT GetSessionCount(int* count) override {
    if (!count) return E_INVALIDARG;
    *count = int(open.size());
    return S_OK;
  }
  HRESULT GetLastWindowRect(RECT* rect) override {
    if (SUCCEEDED(lastWindowRectAnswer) && rect) *rect = lastWindowRect;
    return lastWindowRectAnswer;
  }
  HRESULT ParseStockCodes(BSTR text, IBaseArray** codes) override {
    parsedTexts.push_back(ToQString(text));
    if (!codes) return E_INVALIDARG;
    *codes = ComPtr<IBaseArray>(stockCodes).Detach();
    return S_OK;
  }

 private:
  // The open session of (key, kind) into `session`; false when there is none.
  bool handOut(DWORD key, LONG kind, IChatSession** session) const {
    *session = nullptr;
    const auto entry = open.find({key, kind});
    if (entry == open.end() || !entry->second) return false;
    *session = ComPtr<IChatSession>(entry->second).Detach();
    return true;
  }
  ~FakeChatSessions() = default;
};

}  // namespace testing_stubs
