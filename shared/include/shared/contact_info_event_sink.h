// The contact-information events a window listens to: each single event reaches its handler
// while it has one; a window that goes away detaches the sink first, so a late event reaches
// nobody. Lists of events are not followed.
#pragma once

#include <functional>
#include <utility>

#include "interfaces/contact_info.h"
#include "port/com.h"

class ContactInfoEventSink final : public ComObject<ContactInfoEventSink, SingleThreadCount, IContactIMInfoEvt> {
 public:
  using Handler = std::function<void(LONG event, DWORD uin)>;

  ContactInfoEventSink() = default;
  explicit ContactInfoEventSink(Handler handler) : m_handler(std::move(handler)) {}

  void SetHandler(Handler handler) { m_handler = std::move(handler); }
  void Detach() { m_handler = nullptr; }

  HRESULT OnContactIMInfoEvt(LONG event, DWORD uin) override {
    // A copy: the handler may detach this sink.
    if (const Handler handler = m_handler) handler(event, uin);
    return S_OK;
  }
  HRESULT OnContactIMInfoListEvt(LONG, IBaseArray*) override { return S_OK; }

 private:
  ~ContactInfoEventSink() = default;
  Handler m_handler;
};
