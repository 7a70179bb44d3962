/*
 * Forwards open, receive and close events of a UDP object to its sinks, with the receive path
 * alone passing back whether a sink handled the event.
 */
#include "udp_object_base.h"

#include "net_log.h"

namespace netsock {

void CUdpObjectBase::NotifyOpen(LPCWSTR error, LPCWSTR address, UINT port) {
  AddRef();
  m_sinks.Notify([&](VUDPObjectSink* sink) {
    sink->OnOpen(error, address, port);
    return false;
  });
  Release();
}

// Takes no reference on this object, so callers such as CSock5UDP::OnReceive hold one.
void CUdpObjectBase::NotifyRecv(LPCWSTR error, LPCWSTR address, UINT port, int length, const BYTE* data) {
  m_sinks.Notify([&](VUDPObjectSink* sink) {
    BOOL handled = FALSE;
    sink->OnRecv(error, address, port, length, data, &handled);
    return handled != FALSE;
  });
}

void CUdpObjectBase::NotifyRecvError(const QString& text) { NotifyRecv(TextArg(text), u"", 0, 0, nullptr); }

void CUdpObjectBase::NotifyClosed(const QString& text) {
  AddRef();
  m_sinks.Notify([&](VUDPObjectSink* sink) {
    sink->OnClose(TextArg(text));
    return false;
  });
  // Cleared after the sinks have run, so CSock5UDP::Open still refuses inside OnClose.
  m_open = false;
  Release();
}

}  // namespace netsock
