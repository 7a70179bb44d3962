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

  [[nodiscard]] BOOL SendReliable(const SendInfo& info, const QByteArray& payload, const QByteArray& packet,
                                  bool delaySend) override;
  [[nodiscard]] bool CanSend() const override;

 protected:
  [[nodiscard]] BOOL Transmit(PendingPacket& item) override;

 private:
  VUDPObject* m_socket;
  QString m_address;
  WORD m_port = 0;
};
