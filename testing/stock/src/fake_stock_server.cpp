/*
 * Each side's server passes its requests to handle(), which lets handleRequest() sort them into
 * heartbeats, tunnel requests and data commands, then tells onRequest. Tunnel requests go on to
 * answerTunnel() and data commands to answerData(), which picks the builder for the command's body
 * and sends the reply. Held requests are parked as they came and go through the same two functions
 * on release, so their replies show the settings at release time, not at arrival. listen() creates
 * the servers, so it has to run before a push, a dropped connection or a look at requests().
 */
#include "testing/stock/fake_stock_server.h"

#include <algorithm>

#include "testing/login/reply_writer.h"
#include "testing/stock/fast_writer.h"

namespace testing_stock {
namespace {

// Big-endian fields of a request body; a cut body reads as zeros.
class BodyReader {
 public:
  // Keeps only a reference, so the body has to outlive the reader.
  explicit BodyReader(const QByteArray& body) : m_body(body) {}
  DWORD number(int width) {
    DWORD value = 0;
    // The position stops at the end of the body while the shifts go on: bytes 02 01 read with
    // width 2 give 0x0201, and a body cut after the 02 gives 0x0200.
    for (int i = 0; i < width; ++i) value = value << 8 | (m_at < m_body.size() ? uchar(m_body[m_at++]) : 0);
    return value;
  }
  QByteArray bytes(qsizetype count) {
    const QByteArray part = m_body.mid(m_at, count);
    // Moves on by the full count even when fewer bytes were left, so that the fields after a cut
    // one read as zeros instead of picking up its bytes.
    m_at += count;
    return part;
  }

 private:
  const QByteArray& m_body;
  qsizetype m_at = 0;
};

// Writes a length, then the bytes. The length is one byte for width 1 and a word for any other
// width, so the content must stay within 255 or 65535 bytes.
void PutMem(QByteArray& out, const QByteArray& bytes, int width) {
  if (width == 1) {
    out.append(char(bytes.size()));
  } else {
    testing_login::PutWord(out, WORD(bytes.size()));
  }
  out.append(bytes);
}

}  // namespace

FakeStockServer::FakeStockServer() = default;
FakeStockServer::~FakeStockServer() = default;

bool FakeStockServer::listen() {
  for (Side side : {Market, Rebuild}) {
    auto& state = m_sides[side];
    state.server = std::make_unique<testing_net::FakeCsServer>(testing_net::FakeCsServer::Transport::Tcp);
    state.server->setHandler([this, side](const testing_net::CsRequest& request) { handle(side, request); });
    // A failure on the second side leaves the first one listening.
    if (!state.server->listen()) return false;
  }
  return true;
}

WORD FakeStockServer::port(Side side) const { return m_sides[side].server ? m_sides[side].server->port() : 0; }

void FakeStockServer::setTunnelReply(Side side, DWORD code, const QString& text) {
  m_sides[side].code = code;
  m_sides[side].text = text;
}

// Answers the parked requests in order of arrival. The hold flag stays as it is, so with it still
// set the next tunnel request is parked again.
void FakeStockServer::releaseTunnelReplies(Side side) {
  auto held = std::move(m_sides[side].held);
  m_sides[side].held.clear();
  for (const auto& request : held) answerTunnel(side, request);
}

void FakeStockServer::dropConnections(Side side) { m_sides[side].server->dropConnections(); }

void FakeStockServer::push(Side side, WORD command, const QByteArray& body) {
  CsPacket::Header header;
  header.cmd = command;
  // Both sides and all kinds of push share this counter. It is raised before use, so the first
  // push carries 0x70000001.
  header.seq = ++m_pushSeq;
  // The last client is the one whose request came in last, heartbeats included. With two clients
  // on a side, a heartbeat of the other one redirects the next push.
  m_sides[side].server->sendPacket(m_sides[side].lastClient, header, body, false);
}

void FakeStockServer::pushMarketData(const QByteArray& messages) {
  CsPacket::Header header;
  header.cmd = kMarketDataPush;
  const QByteArray body = QByteArray(2, '\0') + messages;
  // Connections closed since are skipped by the server.
  for (int client : m_sides[Market].tunnelClients) {
    header.seq = ++m_pushSeq;
    m_sides[Market].server->sendPacket(client, header, body, false);
  }
}

void FakeStockServer::pushDiagnoses(const QByteArray& messages) {
  push(Market, kDiagnosesPush, QByteArray(2, '\0') + messages);
}

void FakeStockServer::setReference(std::vector<Stock> stocks, DWORD version, DWORD tradeDate) {
  m_stocks = std::move(stocks);
  m_referenceVersion = version;
  m_tradeDate = tradeDate;
}

void FakeStockServer::setMinutePatch(WORD index, DWORD preClose, std::vector<QByteArray> bodies) {
  m_minutes[index] = {preClose, std::move(bodies)};
}

void FakeStockServer::refuse(WORD command, DWORD code, const QString& text) { m_refusals[command] = {code, text}; }

void FakeStockServer::holdReplies(WORD command, bool hold) { m_holding[command] = hold; }

// Takes the list out of the map before answering, and answers in order of arrival across both
// sides. Holding itself is not switched off here; that takes holdReplies(command, false).
void FakeStockServer::releaseReplies(WORD command) {
  auto held = std::move(m_held[command]);
  m_held.erase(command);
  for (const auto& [side, request] : held) answerData(side, request);
}

const std::vector<testing_net::CsRequest>& FakeStockServer::requests(Side side) const {
  return m_sides[side].server->requests();
}

void FakeStockServer::handle(Side side, const testing_net::CsRequest& request) {
  handleRequest(side, request);
  // Runs last, so a test's callback already finds the request counted, recorded, and answered or
  // parked.
  if (onRequest && request.header.cmd != kHeartbeat) onRequest(side, request);
}

void FakeStockServer::handleRequest(Side side, const testing_net::CsRequest& request) {
  auto& state = m_sides[side];
  state.lastClient = request.client;
  if (request.header.cmd == kHeartbeat) {
    ++state.heartbeats;
    if (!m_ignoreHeartbeats) state.server->reply(request, {}, false);
    return;
  }
  if (request.header.cmd != kCreateTunnel) {
    // Looked up before the side and the command are checked, so a command that answerData() does
    // not know can be parked too; it then gets no reply on release. A command never set reads as
    // false.
    if (m_holding[request.header.cmd]) {
      m_held[request.header.cmd].emplace_back(side, request);
      return;
    }
    answerData(side, request);
    return;
  }
  ++state.tunnels;
  // Listing a client once keeps pushMarketData() from sending it the same messages twice when it
  // asks for a tunnel again.
  if (std::find(state.tunnelClients.begin(), state.tunnelClients.end(), request.client) == state.tunnelClients.end())
    state.tunnelClients.push_back(request.client);
  // "bsTicket" (UTF-8 up to its zero byte), then "dwClientIP".
  state.lastTicket = QString::fromUtf8(request.body.left(request.body.indexOf('\0')));
  // Checked only after the count and the ticket are recorded, so a test can see that the request
  // arrived while its reply is held.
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

// A command answers only on the side that serves it; on the other side, or when unknown, the
// request stays without any reply, as if it had been lost.
void FakeStockServer::answerData(Side side, const testing_net::CsRequest& request) {
  const WORD command = request.header.cmd;
  QByteArray body;
  if (command == kReferenceData && side == Rebuild) {
    body = referencePage(request.body);
  } else if (command == kPatchMinuteData && side == Rebuild) {
    body = minutePatch(request.body);
  } else if (command == kSubscribeStock && side == Market) {
    body = subscribe(request.body);
  } else if (command == kSubscribeDiagnoses && side == Market) {
    body = subscribeDiagnoses(request.body);
  } else if (command == kDayKLine && side == Rebuild) {
    body = dayKLines(request.body);
  } else if (command == kAssetInfo && side == Rebuild) {
    body = assets(request.body);
  } else if (command == kInfoMine && side == Rebuild) {
    body = news(request.body);
  } else {
    return;
  }
  // The refusal replaces the body only after the builder has run, so refused requests still count
  // in referenceRequests() and still appear among the recorded subscriptions and minute requests.
  const auto refusal = m_refusals.find(command);
  if (refusal != m_refusals.end() && refusal->second.code != 0) {
    body.clear();
    testing_login::PutDword(body, refusal->second.code);
    testing_login::PutText(body, refusal->second.text);
  }
  m_sides[side].server->reply(request, body, false);
}

QByteArray FakeStockServer::referencePage(const QByteArray& request) {
  ++m_referenceRequests;
  BodyReader reader(request);
  const DWORD version = reader.number(4);
  const WORD page = WORD(reader.number(2));
  const WORD count = WORD(reader.number(2));
  QByteArray records;
  WORD sent = 0;
  // A client that already holds this version still gets the trade date and the version, with a
  // record count of 0.
  if (version != m_referenceVersion) {
    // Pages count from 0. With 250 stocks and 100 a page, page 2 starts at 200 and sends 50; page
    // 3 starts past the end and sends none.
    const size_t first = size_t(page) * count;
    for (size_t i = first; i < m_stocks.size() && i < first + count; ++i, ++sent) {
      const Stock& stock = m_stocks[i];
      records += FastMessage(2)
                     .u(stock.index)
                     .str(stock.code)
                     .u(stock.marketType)
                     .bin(stock.name.toUtf8())
                     .str(stock.spell)
                     .bytes();
    }
  }
  QByteArray body;
  testing_login::PutDword(body, 0);
  testing_login::PutText(body, {});
  testing_login::PutWord(body, page);
  testing_login::PutWord(body, sent);
  testing_login::PutDword(body, m_tradeDate);
  testing_login::PutDword(body, m_referenceVersion);
  PutMem(body, records, 2);
  return body;
}

// Records the subscription and returns one price message for each index found in the reference
// list. Unknown indexes are left out, so the reply can hold fewer messages than the request has
// indexes. An op of 2 gets no prices at all.
QByteArray FakeStockServer::subscribe(const QByteArray& request) {
  BodyReader reader(request);
  Subscription subscription;
  subscription.referenceVersion = reader.number(4);
  subscription.op = BYTE(reader.number(1));
  const DWORD count = reader.number(2);
  for (DWORD i = 0; i < count; ++i) subscription.indexes.push_back(WORD(reader.number(2)));
  QByteArray prices;
  if (subscription.op != 2) {
    for (WORD index : subscription.indexes) {
      const auto stock =
          std::find_if(m_stocks.begin(), m_stocks.end(), [index](const Stock& s) { return s.index == index; });
      if (stock != m_stocks.end()) prices += FastMessage(4).u(index).u(stock->preClose).u(stock->floatShare).bytes();
    }
  }
  // Moved only now because the price loop above still reads its indexes.
  m_subscriptions.push_back(std::move(subscription));
  QByteArray body;
  testing_login::PutDword(body, 0);
  testing_login::PutText(body, {});
  PutMem(body, prices, 2);
  return body;
}

QByteArray FakeStockServer::minutePatch(const QByteArray& request) {
  BodyReader reader(request);
  MinuteRequest asked;
  asked.index = WORD(reader.number(2));
  // The held map has a fixed size of 240 bytes with no length before it; the cookie after it has a
  // one-byte length.
  asked.heldMap = reader.bytes(240);
  asked.cookie = reader.bytes(reader.number(1));
  m_minuteRequests.push_back(asked);
  // A stock without a patch gets an empty one here, and so a previous close of 0, no messages and
  // no cookie.
  const MinutePatch& patch = m_minutes[asked.index];
  // The cookie is the number of the part in decimal. With three bodies, an empty cookie gets body
  // 0 and cookie "1", "1" gets body 1 and "2", and "2" gets body 2 and an empty cookie, which ends
  // the chain.
  const size_t part = asked.cookie.isEmpty() ? 0 : asked.cookie.toUInt();
  QByteArray body;
  testing_login::PutDword(body, 0);
  testing_login::PutText(body, {});
  testing_login::PutWord(body, asked.index);
  testing_login::PutDword(body, patch.preClose);
  PutMem(body, part < patch.bodies.size() ? patch.bodies[part] : QByteArray(), 2);
  PutMem(body, part + 1 < patch.bodies.size() ? QByteArray::number(qulonglong(part) + 1) : QByteArray(), 1);
  return body;
}

// Reads the same request layout as subscribe(), but the reply carries no data; diagnoses reach the
// client only through pushDiagnoses().
QByteArray FakeStockServer::subscribeDiagnoses(const QByteArray& request) {
  BodyReader reader(request);
  Subscription subscription;
  subscription.referenceVersion = reader.number(4);
  subscription.op = BYTE(reader.number(1));
  const DWORD count = reader.number(2);
  for (DWORD i = 0; i < count; ++i) subscription.indexes.push_back(WORD(reader.number(2)));
  m_diagnosisSubscriptions.push_back(std::move(subscription));
  QByteArray body;
  testing_login::PutDword(body, 0);
  testing_login::PutText(body, {});
  return body;
}

QByteArray FakeStockServer::dayKLines(const QByteArray& request) {
  BodyReader reader(request);
  const WORD index = WORD(reader.number(2));
  const QByteArray& messages = m_klines[index];
  QByteArray body;
  testing_login::PutDword(body, 0);
  testing_login::PutText(body, {});
  testing_login::PutWord(body, index);
  // The length is a double word here, unlike the 16-bit one of PutMem(), so a long history fits.
  testing_login::PutDword(body, DWORD(messages.size()));
  return body + messages;
}

QByteArray FakeStockServer::assets(const QByteArray& request) {
  BodyReader reader(request);
  const DWORD count = reader.number(1);
  QByteArray records;
  for (DWORD i = 0; i < count; ++i) {
    const WORD index = WORD(reader.number(2));
    testing_login::PutWord(records, index);
    const std::vector<Asset>& entries = m_assets[index];
    for (size_t suffix = 0; suffix < 5; ++suffix) {
      // Every stock takes five entries, so its record has a fixed size: 2 bytes of index and 5
      // times 20 bytes, 102 in all. The date 0xFFFFFFFF marks an entry as missing.
      const Asset entry = suffix < entries.size() ? entries[suffix] : Asset{0xFFFFFFFF, 0, 0};
      testing_login::PutDword(records, entry.date);
      for (INT64 value : {entry.netAsset, entry.netProfit}) {
        // High half first. The cast to unsigned makes the shift work on plain bits, so -1 goes out
        // as two halves of 0xFFFFFFFF.
        testing_login::PutDword(records, DWORD(uint64_t(value) >> 32));
        testing_login::PutDword(records, DWORD(value));
      }
    }
  }
  QByteArray body;
  testing_login::PutDword(body, 0);
  testing_login::PutText(body, {});
  body.append(char(count));
  return body + records;
}

QByteArray FakeStockServer::news(const QByteArray& request) {
  BodyReader reader(request);
  const WORD index = WORD(reader.number(2));
  const WORD most = WORD(reader.number(2));
  const DWORD after = reader.number(4);
  std::vector<NewsItem> newer;
  const std::vector<NewsItem>& items = m_news[index];
  // Walks from the newest item back and stops at the limit, so the reply is newest first. With
  // items at 10, 20 and 30, a request after 10 for at most 1 gets only the one at 30.
  for (auto it = items.rbegin(); it != items.rend() && newer.size() < most; ++it)
    if (it->time > after) newer.push_back(*it);
  QByteArray body;
  testing_login::PutDword(body, 0);
  testing_login::PutText(body, {});
  testing_login::PutWord(body, index);
  testing_login::PutWord(body, WORD(newer.size()));
  for (const NewsItem& item : newer) {
    testing_login::PutDword(body, item.time);
    testing_login::PutDword(body, item.itemClass);
    testing_login::PutText(body, item.id);
    testing_login::PutText(body, item.title);
    testing_login::PutText(body, item.media);
  }
  return body;
}

}  // namespace testing_stock
