// The reliable sender of the UDP paths: each try sends cPacketNumPerTime copies of the
// packet to the destination, which the channel moves when the peer's source moves.
#pragma once

#include <QString>

#include "reliable/reliable_sender.h"

class VUDPObject;

class ZV_TEST_API CLongCnnReliableUdpSender final : public CLongCnnReliableSenderBase {
 public:
  // Holds a reference on `socket` (may be null: nothing can be sent).
  explicit CLongCnnReliableUdpSender(VUDPObject* socket);
  ~CLongCnnReliableUdpSender() override;

  void SetDestination(const QString& address, WORD port);
  [[nodiscard]] QString DestinationAddress() const;
  [[nodiscard]] WORD DestinationPort() const;

  [[nodiscard]] bool CanSend() const override;

 protected:
  void Start(DWORD key, PendingPacket& stored, bool delaySend) override;
  [[nodiscard]] BOOL Transmit(PendingPacket& item) override;

 private:
  VUDPObject* m_socket;
  QString m_address;
  WORD m_port = 0;
};
