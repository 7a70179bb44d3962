// The tree window's listeners on the program: Kernel's room events, contact statuses, the IM
// link's loss and return, the sign-in and the audio centre. Each hands its event to the window while it lives.
#pragma once

#include "interfaces/contact_status.h"
#include "interfaces/im_center.h"
#include "interfaces/room_events.h"
#include "port/com.h"

class CRoomTreeWnd;

namespace lecture {

class TreeEventSinks final
    : public ComObject<TreeEventSinks, SingleThreadCount, IGroupRoomEventSink, IContactIMStatusEvt, IIMNetEventSink,
                       IIMLoginEventSink, IAudioCenterEventSink> {
 public:
  explicit TreeEventSinks(CRoomTreeWnd* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  // Registers every listener with the core / withdraws them.
  void Register();
  void Unregister();

  HRESULT OnGroupRoomEvent(DWORD eventId, DWORD group, IBaseData* data) override;
  HRESULT OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData* record) override;
  HRESULT OnKicked(BSTR prompt) override;
  HRESULT OnNetLost(LONG* relogin) override;
  HRESULT OnNetRestored(LONG* reserved) override;
  HRESULT OnLoginStart() override { return S_OK; }
  HRESULT OnLoginEnd() override { return S_OK; }
  HRESULT OnLoginSucc(LONG offlineUse, LONG successCount) override;
  HRESULT OnEvent(LONG event) override;

 private:
  ~TreeEventSinks() override = default;
  CRoomTreeWnd* m_owner;
};

}  // namespace lecture
