// The adapters through which the agents hear Kernel's buddy, temporary-session, group and
// discussion events (see frame/event_sink_adapter.h).
#pragma once

#include <cstdint>

#include "frame/event_sink_adapter.h"
#include "interfaces/contact_relation.h"
#include "interfaces/discuss.h"
#include "interfaces/group_events.h"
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
class CEventSinkAdapter<Owner, ITempMsgExtension> final
    : public ComObject<CEventSinkAdapter<Owner, ITempMsgExtension>, SingleThreadCount, ITempMsgExtension>,
      public SinkEntries<Owner, HRESULT (Owner::*)(DWORD, DWORD, IIMMsgPack*, IBaseData*),
                         HRESULT (Owner::*)(DWORD, ITempSession*)> {
 public:
  HRESULT OnTempMsg(DWORD sender, DWORD time, IIMMsgPack* pack, IBaseData* session) override {
    return this->template Call<0>(sender, time, pack, session);
  }
  HRESULT OnSessionChanged(DWORD peer, ITempSession* session) override { return this->template Call<1>(peer, session); }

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

template <typename Owner>
class CEventSinkAdapter<Owner, IGroupEventSink> final
    : public ComObject<CEventSinkAdapter<Owner, IGroupEventSink>, SingleThreadCount, IGroupEventSink>,
      public SinkEntries<Owner, HRESULT (Owner::*)(LONG, DWORD, std::uintptr_t),
                         HRESULT (Owner::*)(LONG, DWORD, IBaseData*), HRESULT (Owner::*)(DWORD, IBaseArray*)> {
 public:
  HRESULT OnGroupEvent(LONG event, DWORD group, std::uintptr_t extra) override {
    return this->template Call<0>(event, group, extra);
  }
  HRESULT OnGroupSysMsgEvent(LONG type, DWORD group, IBaseData* notice) override {
    return this->template Call<1>(type, group, notice);
  }
  HRESULT OnGroupMessages(DWORD group, IBaseArray* messages) override {
    return this->template Call<2>(group, messages);
  }

 private:
  ~CEventSinkAdapter() = default;
};

template <typename Owner>
class CEventSinkAdapter<Owner, IDiscussEventSink> final
    : public ComObject<CEventSinkAdapter<Owner, IDiscussEventSink>, SingleThreadCount, IDiscussEventSink>,
      public SinkEntries<Owner, HRESULT (Owner::*)(LONG, DWORD, IUnknown*), HRESULT (Owner::*)(LONG, DWORD, IUnknown*),
                         HRESULT (Owner::*)(DWORD, IBaseArray*)> {
 public:
  HRESULT OnDiscussEvent(LONG event, DWORD discussion, IUnknown* data) override {
    return this->template Call<0>(event, discussion, data);
  }
  HRESULT OnDiscussOther(LONG event, DWORD discussion, IUnknown* data) override {
    return this->template Call<1>(event, discussion, data);
  }
  HRESULT OnDiscussMessages(DWORD discussion, IBaseArray* messages) override {
    return this->template Call<2>(discussion, messages);
  }

 private:
  ~CEventSinkAdapter() = default;
};

}  // namespace sundrix
