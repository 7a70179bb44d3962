/*
 * Passes program-wide events on to the tree window and its model. One object implements five
 * listener interfaces; Register enters it once for each, and Unregister withdraws the same five.
 * The window owns the connection through m_owner: its destructor unregisters first and then calls
 * Detach, after which a late event finds a null owner and does nothing.
 */
#include "tree/room_tree_sinks.h"

#include "model/lecture_model.h"
#include "shared/cs_cmd.h"
#include "tree/room_tree_wnd.h"

namespace lecture {

void TreeEventSinks::Register() {
  (void)CsCmd::RegisterExtension(uuidof<IGroupRoomEventSink>(), nullptr, static_cast<IGroupRoomEventSink*>(this));
  (void)CsCmd::RegisterExtension(uuidof<IContactIMStatusEvt>(), nullptr, static_cast<IContactIMStatusEvt*>(this));
  (void)CsCmd::RegisterExtension(uuidof<IIMNetEventSink>(), nullptr, static_cast<IIMNetEventSink*>(this));
  (void)CsCmd::RegisterExtension(uuidof<IIMLoginEventSink>(), nullptr, static_cast<IIMLoginEventSink*>(this));
  (void)CsCmd::RegisterExtension(uuidof<IAudioCenterEventSink>(), nullptr, static_cast<IAudioCenterEventSink*>(this));
}

// Each interface is withdrawn with the same cast it was registered with, since every base of this
// object has a pointer of its own. A listener added to Register needs its counterpart here.
void TreeEventSinks::Unregister() {
  (void)CsCmd::UnregisterExtension(uuidof<IGroupRoomEventSink>(), static_cast<IGroupRoomEventSink*>(this));
  (void)CsCmd::UnregisterExtension(uuidof<IContactIMStatusEvt>(), static_cast<IContactIMStatusEvt*>(this));
  (void)CsCmd::UnregisterExtension(uuidof<IIMNetEventSink>(), static_cast<IIMNetEventSink*>(this));
  (void)CsCmd::UnregisterExtension(uuidof<IIMLoginEventSink>(), static_cast<IIMLoginEventSink*>(this));
  (void)CsCmd::UnregisterExtension(uuidof<IAudioCenterEventSink>(), static_cast<IAudioCenterEventSink*>(this));
}

HRESULT TreeEventSinks::OnGroupRoomEvent(DWORD eventId, DWORD group, IBaseData* data) {
  // Without a window the answer is 1, the same value OnRoomEvt gives when it has no model or no
  // window handle.
  return m_owner ? m_owner->OnRoomEvt(eventId, group, data) : 1;
}

HRESULT TreeEventSinks::OnContactIMStatusEvt(LONG, DWORD uin, IBaseData*) {
  // The window merely notes that a sort is due; its resort timer does the sorting.
  if (m_owner) m_owner->OnContactStatusEvent(uin);
  return S_OK;
}

HRESULT TreeEventSinks::OnKicked(BSTR) {
  if (m_owner && m_owner->Model()) m_owner->Model()->OnKickedOut();
  return S_OK;
}

HRESULT TreeEventSinks::OnNetLost(LONG*) {
  if (m_owner && m_owner->Model()) m_owner->Model()->OnNetworkBroken();
  return S_OK;
}

// The model hears nothing at this point; it is told again at OnLoginSucc.
HRESULT TreeEventSinks::OnNetRestored(LONG*) { return S_OK; }

HRESULT TreeEventSinks::OnLoginSucc(LONG, LONG) {
  if (m_owner && m_owner->Model()) m_owner->Model()->OnLoginSucceeded();
  return S_OK;
}

HRESULT TreeEventSinks::OnEvent(LONG event) {
  if (!m_owner || !m_owner->Model()) return S_OK;
  const HRESULT handled = m_owner->Model()->OnAudioCenterEvent(DWORD(event));
  // Repainted after the model has taken the event, so the rows show the new state.
  m_owner->Invalidate();
  return handled;
}

}  // namespace lecture
