// The reliable sender of the TCP paths: packets leave through an ordered queue, and a packet
// the connection took is never written again; its timer only measures how long the
// acknowledgement takes. The connection takes a whole frame or nothing (a framed stream).
#pragma once

#include <deque>

#include "reliable/reliable_sender.h"

class VTCPSocket;

class ZV_TEST_API CLongCnnReliableTcpSender final : public CLongCnnReliableSenderBase {
 public:
  // Holds a reference on `socket` (may be null: nothing can be sent).
  explicit CLongCnnReliableTcpSender(VTCPSocket* socket);
  ~CLongCnnReliableTcpSender() override;

  [[nodiscard]] bool CanSend() const override;
  // Writes the queue front first until the connection refuses a packet; the number of
  // packets still queued.
  std::size_t Flush();

 protected:
  // Queues the packet; nothing is written until Flush.
  void Start(DWORD key, PendingPacket& stored, bool delaySend) override;
  [[nodiscard]] BOOL Transmit(PendingPacket& item) override;
  void OnTimer(UINT key) override;

 private:
  enum class Write { Whole, Refused, Cut };
  [[nodiscard]] Write WritePacket(const PendingPacket& item);

  VTCPSocket* m_socket;
  std::deque<DWORD> m_queue;
};
