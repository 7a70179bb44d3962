// A fake relay server for tests: the room protocol (command 22) on 127.0.0.1 over TCP (length
// big-endian at offset 3) or UDP. An applicant gets a new room (sub-command 4), the peer opens
// it (6), both are told the room is open (push 7, content 0) and each relay request (8) goes to
// the other member as relayed data (13); when a member's connection ends, the other is told the
// room closed (push 7, content 1). A test may refuse applies or opens, close a room or
// report a fault in it (push 7, content 1 or 2), or drop every connection.
#pragma once

#include <functional>
#include <memory>

#include "port/types.h"
#include "testing/net/fake_cs_server.h"

namespace testing_net {

class FakeRelayServer {
 public:
  static constexpr WORD kRoomClosed = 1;
  static constexpr WORD kServerFault = 2;
  // The first room's number; each apply takes the next.
  static constexpr DWORD kFirstRoom = 77;

  explicit FakeRelayServer(FakeCsServer::Transport transport = FakeCsServer::Transport::Tcp);
  ~FakeRelayServer();
  FakeRelayServer(const FakeRelayServer&) = delete;
  FakeRelayServer& operator=(const FakeRelayServer&) = delete;

  [[nodiscard]] bool listen();
  WORD port() const;

  // Answers every later apply (open) with this code; 0 accepts.
  void setApplyAnswer(DWORD code);
  void setOpenAnswer(DWORD code);
  // Pushes `contentType` about `room` to each of its members.
  void pushToRoom(DWORD room, WORD contentType);
  void dropConnections();
  // Told of every room both members joined: the room, the applicant's and the opener's Uin.
  void setRoomObserver(std::function<void(DWORD room, DWORD applicant, DWORD opener)> observer);

  int applies() const;
  int opens() const;
  int relayed() const;                    // relay requests passed on to the other member
  qint64 relayedBytes(DWORD room) const;  // the content bytes they carried in the room

 private:
  class Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace testing_net
