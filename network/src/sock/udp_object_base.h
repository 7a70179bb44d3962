// What both kinds of UDP object, direct and through a SOCKS5 relay, share: their sinks, their
// open flag and the notices to the sinks.
#pragma once

#include <atomic>

#include <QString>

#include "network/socket_base.h"
#include "sink_vectors.h"

namespace netsock {

class CUdpObjectBase : public VUDPObject {
 public:
  BOOL IsOpen() override { return m_open; }
  void AddSink(VUDPObjectSink* sink) override { m_sinks.Add(sink); }
  void RemoveSink(VUDPObjectSink* sink) override { m_sinks.Remove(sink); }

 protected:
  // The object stays alive while its sinks hear of the opening.
  void NotifyOpen(LPCWSTR error, LPCWSTR address, UINT port);
  // The sinks in turn until one handles the datagram or the error.
  void NotifyRecv(LPCWSTR error, LPCWSTR address, UINT port, int length, const BYTE* data);
  // A failed receive: the error text, no source and no data.
  void NotifyRecvError(const QString& text);
  // The object stays alive while its sinks hear of the close (`text` null: a plain close), and
  // is closed from then on.
  void NotifyClosed(const QString& text);

  LockedSinks<VUDPObjectSink> m_sinks;
  std::atomic<bool> m_open{false};
};

}  // namespace netsock
