#include "testing/stock/fake_stock_server.h"

#include "testing/login/reply_writer.h"

namespace testing_stock {

FakeStockServer::FakeStockServer() = default;
FakeStockServer::~FakeStockServer() = default;

bool FakeStockServer::listen() {
  for (Side side : {Market, Rebuild}) {
    auto& state = m_sides[side];
    state.server = std::make_unique<testing_net::FakeCsServer>(testing_net::FakeCsServer::Transport::Tcp);
    state.server->setHandler([this, side](const testing_net::CsRequest& request) { handle(side, request); });
    if (!state.server->listen()) return false;
  }
  return true;
}

WORD FakeStockServer::port(Side side) const { return m_sides[side].server ? m_sides[side].server->port() : 0; }

void FakeStockServer::setTunnelReply(Side side, DWORD code, const QString& text) {
  m_sides[side].code = code;
  m_sides[side].text = text;
}

void FakeStockServer::releaseTunnelReplies(Side side) {
  auto held = std::move(m_sides[side].held);
  m_sides[side].held.clear();
  for (const auto& request : held) answerTunnel(side, request);
}

void FakeStockServer::dropConnections(Side side) { m_sides[side].server->dropConnections(); }

void FakeStockServer::push(Side side, WORD command, const QByteArray& body) {
  CsPacket::Header header;
  header.cmd = command;
  header.seq = ++m_pushSeq;
  m_sides[side].server->sendPacket(m_sides[side].lastClient, header, body, false);
}

const std::vector<testing_net::CsRequest>& FakeStockServer::requests(Side side) const {
  return m_sides[side].server->requests();
}

void FakeStockServer::handle(Side side, const testing_net::CsRequest& request) {
  auto& state = m_sides[side];
  state.lastClient = request.client;
  if (request.header.cmd == kHeartbeat) {
    ++state.heartbeats;
    if (!m_ignoreHeartbeats) state.server->reply(request, {}, false);
    return;
  }
  if (request.header.cmd != kCreateTunnel) return;
  ++state.tunnels;
  // "bsTicket" (UTF-8 up to its zero byte), then "dwClientIP".
  state.lastTicket = QString::fromUtf8(request.body.left(request.body.indexOf('\0')));
  if (state.hold) {
    state.held.push_back(request);
    return;
  }
  answerTunnel(side, request);
}

void FakeStockServer::answerTunnel(Side side, const testing_net::CsRequest& request) {
  const auto& state = m_sides[side];
  QByteArray body;
  testing_login::PutDword(body, state.code);
  testing_login::PutText(body, state.text);
  if (state.code == 0) testing_login::PutWord(body, m_heartbeatSeconds);
  state.server->reply(request, body, false);
}

}  // namespace testing_stock
