/*
 * Sends each try as a burst of datagrams and leaves the bookkeeping to the base class, whose
 * SendReliable calls Start and whose timer tick calls Transmit, both with the lock held. The
 * destination sits under the same lock, so a retry goes to whatever address is set when it fires.
 */
#include "reliable/reliable_udp_sender.h"

#include "interfaces/peer_channel.h"
#include "network/socket_base.h"
#include "port/socket_error.h"
#include "shared/module_log.h"

CLongCnnReliableUdpSender::CLongCnnReliableUdpSender(VUDPObject* socket) : m_socket(socket) {
  if (m_socket) m_socket->AddRef();
}

CLongCnnReliableUdpSender::~CLongCnnReliableUdpSender() {
  ClearAll();
  if (m_socket) m_socket->Release();
}

void CLongCnnReliableUdpSender::SetDestination(const QString& address, WORD port) {
  std::lock_guard lock(m_lock);
  m_address = address;
  m_port = port;
}

QString CLongCnnReliableUdpSender::DestinationAddress() const {
  std::lock_guard lock(m_lock);
  return m_address;
}

WORD CLongCnnReliableUdpSender::DestinationPort() const {
  std::lock_guard lock(m_lock);
  return m_port;
}

bool CLongCnnReliableUdpSender::CanSend() const {
  std::lock_guard lock(m_lock);
  return m_socket && !m_address.isEmpty() && m_port != 0;
}

void CLongCnnReliableUdpSender::Start(DWORD, PendingPacket& stored, bool delaySend) {
  if (!delaySend) {
    // The first try counts: with cRetryLimit 3, three ticks send again and raise the count to 4,
    // and the fourth tick gives up.
    stored.count = 1;
    (void)Transmit(stored);
  }
  StartRetryTimer(stored);
}

BOOL CLongCnnReliableUdpSender::Transmit(PendingPacket& item) {
  const int length = int(item.packet.size());
  const auto* data = reinterpret_cast<const BYTE*>(item.packet.constData());
  for (int copy = 0; copy < item.cPacketNumPerTime; ++copy) {
    const int sent = m_socket->SendTo(m_address, m_port, length, data);
    if (sent != length)
      ModuleLog::Write(u"-", 0, u"--", 2, u"CLongCnnReliableUdpSender",
                       u"Send Failed nRet[%d] != nBufLen[%d] LastErrCode[%u]", sent, length,
                       unsigned(port::socket_error::LastError()));
  }
  // A failed copy is only logged, since the retry timer makes the next try; the result is 1 even
  // then.
  return 1;
}
