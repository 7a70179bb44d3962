// The call-back objects of the information dialogs: a reply object that Kernel calls with
// (code, reply data) in either of its call-back shapes, and a sink for the contact
// information event. Each hands the call to its owner's routine while it has one; the owner
// detaches it before it goes, so a late call does nothing.
#pragma once

#include <functional>
#include <utility>

#include "interfaces/callback_sinks.h"
#include "interfaces/contact_info.h"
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

class InfoEventSink final : public ComObject<InfoEventSink, SingleThreadCount, IContactIMInfoEvt> {
 public:
  using Routine = std::function<void(LONG event, DWORD uin)>;

  void SetRoutine(Routine routine) { m_routine = std::move(routine); }
  void Detach() { m_routine = nullptr; }

  HRESULT OnContactIMInfoEvt(LONG event, DWORD uin) override {
    if (Routine routine = m_routine) routine(event, uin);
    return S_OK;
  }
  HRESULT OnContactIMInfoListEvt(LONG, IBaseArray*) override { return S_OK; }

 private:
  Routine m_routine;
  ~InfoEventSink() = default;
};

}  // namespace homedeck::info
