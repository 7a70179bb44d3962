// The adapters through which the agents hear Kernel's buddy messages and notices (see
// frame/event_sink_adapter.h); temporary sessions, groups and discussions take the shared
// library's sinks.
#pragma once

#include "frame/event_sink_adapter.h"
#include "interfaces/contact_relation.h"
#include "interfaces/msg_pack.h"
#include "interfaces/sessions.h"
#include "port/com.h"

namespace sundrix {

template <typename Owner>
class CEventSinkAdapter<Owner, IBuddyMsgExtension> final
    : public ComObject<CEventSinkAdapter<Owner, IBuddyMsgExtension>, SingleThreadCount, IBuddyMsgExtension>,
      public SinkEntries<Owner, HRESULT (Owner::*)(DWORD, DWORD, IIMMsgPack*)> {
 public:
  HRESULT OnBuddyMsg(DWORD sender, DWORD time, IIMMsgPack* pack) override {
    return this->template Call<0>(sender, time, pack);
  }

 private:
  ~CEventSinkAdapter() = default;
};

template <typename Owner>
class CEventSinkAdapter<Owner, IIMBuddyNoticeEvent> final
    : public ComObject<CEventSinkAdapter<Owner, IIMBuddyNoticeEvent>, SingleThreadCount, IIMBuddyNoticeEvent>,
      public SinkEntries<Owner, HRESULT (Owner::*)(BSTR, IBaseData*)> {
 public:
  HRESULT OnBuddyNotice(BSTR key, IBaseData* notice) override { return this->template Call<0>(key, notice); }

 private:
  ~CEventSinkAdapter() = default;
};

}  // namespace sundrix
