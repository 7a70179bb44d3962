// The call-back a dialog hands to a Kernel request: it passes the reply on while the dialog
// still owns it; a dialog that goes away detaches it first, so a late reply reaches nobody.
// It answers every call-back shape the dialogs hand out (keyed, unkeyed, group requests).
#pragma once

#include <functional>
#include <utility>

#include "interfaces/callback_sinks.h"
#include "interfaces/group_callbacks.h"
#include "port/com.h"

namespace sundrix::dialogs {

class ReplySink final : public ComObject<ReplySink, SingleThreadCount, IKeyedCallbackSink, ISinkHelper,
                                         IGroupRequestCallback, IGroupMemberRequestCallback> {
 public:
  using Handler = std::function<void(LONG code, IBaseData* data)>;
  explicit ReplySink(Handler handler) : m_handler(std::move(handler)) {}

  void Detach() { m_handler = nullptr; }
  IKeyedSinkBase* Keyed() { return static_cast<IKeyedCallbackSink*>(this); }
  ISinkHelper* Unkeyed() { return this; }
  IGroupRequestCallback* Group() { return this; }
  IGroupMemberRequestCallback* Member() { return this; }

  HRESULT OnResult(LONG code, DWORD, IBaseData* data) override { return Deliver(code, data); }
  HRESULT OnResult(LONG code, IBaseData* data) override { return Deliver(code, data); }
  HRESULT OnMemberResult(LONG code, DWORD, DWORD, IBaseData* data) override { return Deliver(code, data); }

 private:
  ~ReplySink() = default;
  HRESULT Deliver(LONG code, IBaseData* data) {
    // A copy: the handler may detach this sink.
    if (const Handler handler = m_handler) handler(code, data);
    return S_OK;
  }
  Handler m_handler;
};

}  // namespace sundrix::dialogs
