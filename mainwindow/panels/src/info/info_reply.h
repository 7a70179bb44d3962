// The reply object of the information dialogs, which Kernel calls with (code, reply data) in
// either of its call-back shapes. It hands the call to its owner's routine while it has one;
// the owner detaches it before it goes, so a late call does nothing.
#pragma once

#include <functional>
#include <utility>

#include "interfaces/callback_sinks.h"
#include "port/com.h"

namespace homedeck::info {

class InfoReply final : public ComObject<InfoReply, SingleThreadCount, ISinkHelper, IKeyedCallbackSink> {
 public:
  using Routine = std::function<void(LONG code, IBaseData* data)>;

  void SetRoutine(Routine routine) { m_routine = std::move(routine); }
  void Detach() { m_routine = nullptr; }

  ISinkHelper* Helper() { return this; }
  IKeyedSinkBase* Keyed() { return static_cast<IKeyedCallbackSink*>(this); }

  HRESULT OnResult(LONG code, IBaseData* data) override {
    // A copy: the routine may detach this object while it runs.
    if (Routine routine = m_routine) routine(code, data);
    return S_OK;
  }
  HRESULT OnResult(LONG code, DWORD, IBaseData* data) override { return OnResult(code, data); }

 private:
  Routine m_routine;
  ~InfoReply() = default;
};

}  // namespace homedeck::info
