// A fake login and service server for tests: speaks the client-server packet protocol on
// 127.0.0.1 over UDP or TCP (ephemeral port), records every request and answers as the test
// tells it to. Runs on the thread that created it, through that thread's event loop.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>

#include "network/cs_packet_header.h"

namespace testing_net {

struct CsRequest {
  CsPacket::Header header;
  QByteArray body;     // deciphered with the server's key when the cipher flag is 1
  QByteArray rawBody;  // as it arrived
  int client = 0;      // which connection (TCP) or peer address (UDP) sent it
};

class FakeCsServer {
 public:
  enum class Transport { Udp, Tcp };
  static constexpr WORD kPushCommand = 7;

  explicit FakeCsServer(Transport transport);
  ~FakeCsServer();
  FakeCsServer(const FakeCsServer&) = delete;
  FakeCsServer& operator=(const FakeCsServer&) = delete;

  // Binds to 127.0.0.1 on `port`, or on a port the system chooses (0). TCP binds with
  // SO_REUSEPORT, so it takes again a port that a PortHold keeps.
  [[nodiscard]] bool listen(WORD port = 0);
  WORD port() const;
  Transport transport() const;

  // The 16-byte key that deciphers requests with cipher flag 1 and enciphers answers.
  void setKey(const QByteArray& key);
  // Called for every well-formed packet after it was recorded.
  void setHandler(std::function<void(const CsRequest&)> handler);
  // TCP: called when a client's connection ends (closed by either side).
  void setCloseHandler(std::function<void(int client)> handler);
  // Keeps no record of the packets (a long-running server).
  void setRecording(bool on);
  const std::vector<CsRequest>& requests() const;
  // UDP: where a client's packets came from (address as stored, port); false for no such client.
  [[nodiscard]] bool clientAddress(int client, DWORD& ip, WORD& port) const;
  // Packets refused for a broken frame or marker.
  int badPackets() const;
  // TCP connections accepted so far.
  int connections() const;

  // Answers `request` with its command, sub command and sequence.
  void reply(const CsRequest& request, const QByteArray& body, bool encrypt = true);
  // Sends a push (command 7, the push code as sub command) from `fromUin` to the client that
  // sent last.
  void push(WORD pushCode, WORD seq, const QByteArray& body, bool encrypt = true, DWORD fromUin = 0);
  // Sends a packet with the given header fields (length and markers are filled in) to a client.
  void sendPacket(int client, CsPacket::Header header, const QByteArray& body, bool encrypt);
  // UDP: the same from a socket of another port, as a stranger on the path would send it.
  void sendPacketFromElsewhere(int client, CsPacket::Header header, const QByteArray& body);
  // TCP: closes every accepted connection.
  void dropConnections();
  // TCP: closes one client's connection.
  void dropConnection(int client);
  // Whether new connections (TCP) or packets (UDP) are taken; while not, they wait in the
  // system's queue.
  void setAccepting(bool on);

  // A whole packet, as a client would send it.
  static QByteArray buildPacket(CsPacket::Header header, const QByteArray& body, const QByteArray& key);

 private:
  class Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace testing_net
