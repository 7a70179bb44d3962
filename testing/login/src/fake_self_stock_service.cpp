/*
 * Keeps a user's stock folders and stocks in memory and serves them as a replier attached to the
 * fake message service. Edits advance a time stamp, one for folders and another for stocks. A list
 * request carries the client's stamp and gets the full list only when that differs. Refusals set
 * for a subcommand are answered before anything is read or changed.
 */
#include "testing/login/fake_self_stock_service.h"

#include <algorithm>

#include "testing/login/reply_writer.h"

namespace testing_login {
namespace {

// Big-endian fields of a request body; a cut body reads as zeros and empty texts.
class BodyReader {
 public:
  // Only a reference is kept, so the body has to outlive the reader.
  explicit BodyReader(const QByteArray& body) : m_body(body) {}
  WORD word() {
    WORD value = 0;
    // Past the end zeros are shifted in and the position stays put: a lone last byte 0x12 reads as
    // 0x1200.
    for (int i = 0; i < 2; ++i) value = WORD(value << 8 | (m_at < m_body.size() ? uchar(m_body[m_at++]) : 0));
    return value;
  }
  DWORD dword() {
    DWORD value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | (m_at < m_body.size() ? uchar(m_body[m_at++]) : 0);
    return value;
  }
  QString text() {
    // The text ends at a zero byte, which is skipped for the next read. Without one, the rest of
    // the body is taken and the reader ends up at its end.
    const qsizetype end = m_body.indexOf('\0', m_at);
    const QByteArray bytes = m_body.mid(m_at, end < 0 ? -1 : end - m_at);
    m_at = end < 0 ? m_body.size() : end + 1;
    return QString::fromUtf8(bytes);
  }

 private:
  const QByteArray& m_body;
  qsizetype m_at = 0;
};

QByteArray Result(DWORD code, const QString& text = {}) {
  QByteArray body;
  PutDword(body, code);
  PutText(body, text);
  return body;
}

}  // namespace

void FakeSelfStockService::attach(FakeMessageService& messages) {
  messages.setReplier(kCommand, [this](const testing_net::CsRequest& request) { return reply(request); });
}

std::optional<QByteArray> FakeSelfStockService::reply(const testing_net::CsRequest& request) {
  // Refused and unknown requests are recorded too.
  m_requests.push_back(request);
  const WORD sub = request.header.subCmd;
  const auto refusal = m_refusals.find(sub);
  if (refusal != m_refusals.end()) return Result(refusal->second.first, refusal->second.second);
  BodyReader reader(request.body);
  switch (sub) {
    case 4:
      return folderList(reader.dword());
    case 6: {
      // The id is chosen here and sent back, because the client needs it to name the folder in
      // later requests.
      const DWORD id = m_nextId++;
      folders[id] = reader.text();
      ++timeStamp;
      QByteArray body = Result(0);
      PutDword(body, id);
      return body;
    }
    case 7:
      // Only the folder entry goes; stocks that refer to it stay in the list. The stamp advances
      // even if the id was not there.
      folders.erase(reader.dword());
      ++timeStamp;
      return Result(0);
    case 8: {
      // The id needs its own statement: in an assignment the right side is evaluated first, so
      // reading both in one line would take the text before the id. An id not yet present creates
      // a folder.
      const DWORD id = reader.dword();
      folders[id] = reader.text();
      ++timeStamp;
      return Result(0);
    }
    case 1:
    case 2: {
      OwnStock stock;
      stock.marketType = reader.dword();
      stock.code = reader.text();
      stock.folder = reader.dword();
      sub == 1 ? addStock(stock) : removeStock(stock);
      ++stockTimeStamp;
      return Result(0);
    }
    // The first field has to be read, though unused, to bring the reader to the client's stamp.
    case 5: {
      (void)reader.dword();  // the folder, always 0
      return stockList(reader.dword());
    }
    case 9:
    case 10:
    case 11: {
      // Subcommand 9 adds each entry and 10 removes it. With 11 an entry is moved: it is removed
      // from the folder given first and added under the folder that follows. The stamp advances
      // once for the whole batch.
      for (WORD n = reader.word(); n > 0; --n) {
        OwnStock stock;
        stock.marketType = reader.dword();
        stock.code = reader.text();
        stock.folder = reader.dword();
        if (sub == 9) addStock(stock);
        if (sub != 9) removeStock(stock);
        // The extra field is read only for 11, which leaves the reader at the start of the next
        // entry in all three cases.
        if (sub == 11) addStock({stock.marketType, stock.code, reader.dword()});
      }
      ++stockTimeStamp;
      return Result(0);
    }
    case 13: {
      // The list is chosen by the user the request is addressed to, not by its sender.
      const auto& theirs = othersStocks[request.header.toUin];
      QByteArray body = Result(0);
      PutWord(body, WORD(theirs.size()));
      for (const auto& [marketType, code] : theirs) {
        PutDword(body, marketType);
        PutText(body, code);
      }
      return body;
    }
    case 19: {
      const WORD type = reader.word();
      const auto& ranking = rankings[type];
      QByteArray body = Result(0);
      PutWord(body, type);
      PutWord(body, WORD(ranking.size()));
      for (const RankEntry& entry : ranking) {
        PutDword(body, entry.marketType);
        PutText(body, entry.code);
        PutDword(body, entry.selectTimes);
        body.append(char(entry.status));
      }
      return body;
    }
    default:
      // An empty result leaves a subcommand not handled here without any reply.
      return std::nullopt;
  }
}

// The server's stamp is always sent. With equal stamps a 0 byte follows and the body ends;
// otherwise a 1 byte and all folders follow. Any difference counts, even a client stamp that is
// higher.
QByteArray FakeSelfStockService::folderList(DWORD clientStamp) const {
  QByteArray body = Result(0);
  PutDword(body, timeStamp);
  const bool current = clientStamp == timeStamp;
  body.append(char(current ? 0 : 1));
  if (current) return body;
  PutWord(body, WORD(folders.size()));
  for (const auto& [id, name] : folders) {
    PutDword(body, id);
    PutText(body, name);
  }
  return body;
}

// An equal stock is kept once, so repeating an add leaves the list as it was.
void FakeSelfStockService::addStock(const OwnStock& stock) {
  if (std::find(stocks.begin(), stocks.end(), stock) == stocks.end()) stocks.push_back(stock);
}

void FakeSelfStockService::removeStock(const OwnStock& stock) {
  stocks.erase(std::remove(stocks.begin(), stocks.end(), stock), stocks.end());
}

// Follows the scheme of folderList with the stock stamp; the closing cookie byte is written only
// with a full list.
QByteArray FakeSelfStockService::stockList(DWORD clientStamp) const {
  QByteArray body = Result(0);
  PutDword(body, stockTimeStamp);
  const bool current = clientStamp == stockTimeStamp;
  body.append(char(current ? 0 : 1));
  if (current) return body;
  PutWord(body, WORD(stocks.size()));
  for (const OwnStock& stock : stocks) {
    PutDword(body, stock.marketType);
    PutText(body, stock.code);
    PutText(body, stock.code);  // the name: the client does not read it
    PutDword(body, stock.folder);
    PutWord(body, 0);
  }
  body.append('\0');  // an empty cookie
  return body;
}

}  // namespace testing_login
