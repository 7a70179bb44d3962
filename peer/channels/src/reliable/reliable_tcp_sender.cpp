#include "reliable/reliable_tcp_sender.h"

#include <algorithm>

#include "interfaces/peer_channel.h"
#include "network/socket_base.h"
#include "shared/module_log.h"

namespace {
// Read, write and close: the connection reports the next chance to write.
constexpr long kWritableEvents = FD_READ | FD_WRITE | FD_CLOSE;
}  // namespace

CLongCnnReliableTcpSender::CLongCnnReliableTcpSender(VTCPSocket* socket) : m_socket(socket) {
  if (m_socket) m_socket->AddRef();
}

CLongCnnReliableTcpSender::~CLongCnnReliableTcpSender() {
  ClearAll();
  if (m_socket) m_socket->Release();
}

bool CLongCnnReliableTcpSender::CanSend() const { return m_socket != nullptr; }

void CLongCnnReliableTcpSender::Start(DWORD key, PendingPacket& stored, bool delaySend) {
  // A replaced packet that was still queued must not leave twice.
  std::erase(m_queue, key);
  if (!stored.bReply) StartRetryTimer(stored);
  if (!delaySend) {
    stored.count = 1;
    m_queue.push_back(key);
  }
}

std::size_t CLongCnnReliableTcpSender::Flush() {
  std::lock_guard lock(m_lock);
  while (!m_queue.empty()) {
    const auto found = m_items.find(m_queue.front());
    if (found == m_items.end()) {
      m_queue.pop_front();
      continue;
    }
    const Write result = WritePacket(found->second);
    if (result == Write::Refused) break;
    m_queue.pop_front();
    if (found->second.bReply) m_items.erase(found);
    // Part of the frame is on the wire: writing it again would repeat those bytes, so the
    // packet counts as written and the acknowledgement (or the time-out) settles it.
    if (result == Write::Cut) break;
  }
  return m_queue.size();
}

BOOL CLongCnnReliableTcpSender::Transmit(PendingPacket& item) { return WritePacket(item) == Write::Whole ? 1 : 0; }

CLongCnnReliableTcpSender::Write CLongCnnReliableTcpSender::WritePacket(const PendingPacket& item) {
  const int length = int(item.packet.size());
  const int sent = m_socket->Send(reinterpret_cast<const BYTE*>(item.packet.constData()), length);
  if (sent == length) return Write::Whole;
  if (sent <= 0) return Write::Refused;
  ModuleLog::Write(u"-", 0, u"--", 2, u"CLongCnnReliableTcpSender",
                   u"Send cut short wCmd[%d] wSeq[%d] nRet[%d] nLen[%d]", int(item.wCmd), int(item.wSeq), sent, length);
  return Write::Cut;
}

void CLongCnnReliableTcpSender::OnTimer(UINT key) {
  std::unique_lock lock(m_lock);
  const auto found = m_items.find(key);
  if (found == m_items.end()) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"CLongCnnReliableTcpSender", u"Warnning OnTimer,buf not find CmdSeq[%u]", key);
    StopRetryTimer(key);
    return;
  }
  PendingPacket& item = found->second;
  if (item.count > item.cRetryLimit || item.count == PendingPacket::kExhausted) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"CLongCnnReliableTcpSender",
                     u"TimeOut wCmd[%d] wSeq[%d] cSubType[%d] cRetryLimit[%d] cRetryInterval[%d]", int(item.wCmd),
                     int(item.wSeq), int(item.cSubType), int(item.cRetryLimit), int(item.cRetryInterval));
    Expire(found, lock);
    return;
  }
  if (item.count == 0) {
    // A delayed packet: its first write waits for the next writable event.
    m_queue.push_back(key);
    (void)m_socket->AsyncSelect(kWritableEvents);
  }
  ++item.count;
}
