// The contact-information events a dialog listens to: they reach its handler while the dialog
// is there; a dialog that goes away detaches the sink first, so a late event reaches nobody.
// Lists of events are not followed.
#pragma once

#include <functional>
#include <utility>

#include "interfaces/contact_info.h"
#include "port/com.h"

namespace sundrix::dialogs {

class ContactInfoSink final : public ComObject<ContactInfoSink, SingleThreadCount, IContactIMInfoEvt> {
 public:
  using Handler = std::function<void(LONG event, DWORD uin)>;
  explicit ContactInfoSink(Handler handler) : m_handler(std::move(handler)) {}

  void Detach() { m_handler = nullptr; }

  HRESULT OnContactIMInfoEvt(LONG event, DWORD uin) override {
    // A copy: the handler may detach this sink.
    if (const Handler handler = m_handler) handler(event, uin);
    return S_OK;
  }
  HRESULT OnContactIMInfoListEvt(LONG, IBaseArray*) override { return S_OK; }

 private:
  ~ContactInfoSink() = default;
  Handler m_handler;
};

}  // namespace sundrix::dialogs
