/*
 * Parses each request body in wire order, acts on the stored files and replies with a return code,
 * a message and, on success, a payload. An upload starts in onPost, which gives it a number;
 * onData adds bytes under that number until the announced size is reached, and the file then
 * becomes available to onGet and onEcho. The test's settings are read as each request is handled.
 */
#include "testing/filesrv/fake_file_server.h"

#include <QCryptographicHash>

namespace testing_filesrv {

namespace {

// Reads big-endian fields of a request body; a short body reads zeros and marks the reader.
class Reader {
 public:
  explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}
  bool ok() const { return m_ok; }
  // A failed read leaves the position where it was but clears m_ok for good, so a handler can read
  // all its fields and check ok() once before using them.
  QByteArray take(int n) {
    if (n < 0 || m_pos + n > m_bytes.size()) {
      m_ok = false;
      return QByteArray(std::max(n, 0), '\0');
    }
    const QByteArray out = m_bytes.mid(m_pos, n);
    m_pos += n;
    return out;
  }
  DWORD number(int width) {
    const QByteArray b = take(width);
    DWORD v = 0;
    for (char c : b) v = (v << 8) | BYTE(c);
    return v;
  }
  QByteArray counted() { return take(int(number(2))); }

 private:
  QByteArray m_bytes;
  int m_pos = 0;
  bool m_ok = true;
};

// The low width bytes of v, highest first: be(0x1001, 4) gives 00 00 10 01.
QByteArray be(DWORD v, int width) {
  QByteArray out;
  for (int i = width - 1; i >= 0; --i) out.append(char((v >> (8 * i)) & 0xFF));
  return out;
}
QByteArray counted(const QByteArray& bytes) { return be(DWORD(bytes.size()), 2) + bytes; }
QByteArray md5(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5); }

}  // namespace

FakeFileServer::FakeFileServer() {
  m_server.setHandler([this](const testing_net::CsRequest& request) { handle(request); });
}

FakeFileServer::~FakeFileServer() = default;

bool FakeFileServer::listen() { return m_server.listen(); }
WORD FakeFileServer::port() const { return m_server.port(); }

DWORD FakeFileServer::addFile(const QByteArray& bytes) {
  // Files and uploads draw on one counter, so a finished upload keeps its number without hitting
  // another file. The first number is 0x1001.
  const DWORD id = ++m_nextId;
  m_files[id] = bytes;
  return id;
}

QByteArray FakeFileServer::file(DWORD id) const {
  const auto it = m_files.find(id);
  return it == m_files.end() ? QByteArray() : it->second;
}

int FakeFileServer::count(WORD subCommand) const { return int(requests(subCommand).size()); }

std::vector<testing_net::CsRequest> FakeFileServer::requests(WORD subCommand) const {
  std::vector<testing_net::CsRequest> out;
  for (const auto& r : m_server.requests())
    if (r.header.cmd == 25 && r.header.subCmd == subCommand) out.push_back(r);
  return out;
}

void FakeFileServer::answer(const testing_net::CsRequest& request, DWORD code, const QString& message,
                            const QByteArray& rest) {
  // The zero byte ends the message even when it is empty. "unknown upload" with code 5 makes 4 +
  // 14 + 1 = 19 bytes; a failure never carries the payload.
  m_server.reply(request, be(code, 4) + message.toUtf8() + '\0' + (code == 0 ? rest : QByteArray()), false);
}

void FakeFileServer::handle(const testing_net::CsRequest& request) {
  // A silenced request is dropped before its handler runs, so it changes no stored file or upload
  // either.
  if (request.header.cmd != 25 || m_silent[request.header.subCmd]) return;
  switch (request.header.subCmd) {
    case 1:
      onPost(request);
      break;
    case 2:
      onData(request);
      break;
    case 4:
      onGet(request);
      break;
    case 5:
      onEcho(request);
      break;
    default:
      break;
  }
}

void FakeFileServer::onPost(const testing_net::CsRequest& request) {
  Reader in(request.body);
  in.take(1 + 4);  // group type, group
  in.take(17);     // session key and its terminator
  in.take(1 + 4);  // application type, file id
  Upload upload;
  upload.size = in.number(4);
  upload.digest = in.counted();
  in.counted();
  // A short body answers 2 even when the test has set another code. A refused post leaves m_resume
  // in place for the next one.
  if (!in.ok() || m_postCode != 0) {
    answer(request, in.ok() ? m_postCode : 2, m_postMessage, {});
    return;
  }
  // The prefix is cut to the announced size and used up by this upload. With size 1000 and 300
  // bytes held, the reply gives position 300 and 700 bytes remain; a position equal to the size
  // files the upload at once.
  upload.bytes = m_resume.left(int(upload.size));
  m_resume.clear();
  const DWORD id = ++m_nextId;
  const DWORD position = DWORD(upload.bytes.size());
  const bool complete = position >= upload.size;
  if (complete)
    m_files[id] = upload.bytes;
  else
    m_uploads[id] = upload;
  answer(request, 0, {}, be(id, 4) + be(position, 4) + be(10, 2));
}

void FakeFileServer::onData(const testing_net::CsRequest& request) {
  Reader in(request.body);
  const DWORD id = in.number(4);
  const QByteArray data = in.counted();
  const auto it = m_uploads.find(id);
  if (!in.ok() || it == m_uploads.end()) {
    answer(request, 5, QStringLiteral("unknown upload"), {});
    return;
  }
  it->second.bytes += data;
  // The digest covers the whole file, including any resumed prefix. On a mismatch nothing is
  // stored, yet the packet is still answered with 0, so a test learns of it from file(). The bytes
  // must be copied before the erase, which ends the iterator.
  if (DWORD(it->second.bytes.size()) >= it->second.size) {
    if (md5(it->second.bytes) == it->second.digest) m_files[id] = it->second.bytes;
    m_uploads.erase(it);
  }
  answer(request, 0, {}, {});
}

void FakeFileServer::onGet(const testing_net::CsRequest& request) {
  Reader in(request.body);
  in.take(17 + 1 + 4);
  const DWORD id = in.number(4);
  const auto it = m_files.find(id);
  // Here the code set by the test wins over a short body or an unknown number.
  if (m_getCode != 0 || !in.ok() || it == m_files.end()) {
    answer(request, m_getCode != 0 ? m_getCode : 4, m_getCode != 0 ? m_getMessage : QStringLiteral("no such file"), {});
    return;
  }
  answer(request, 0, {}, be(id, 4) + be(DWORD(it->second.size()), 4) + counted(md5(it->second)) + be(10, 2));
}

void FakeFileServer::onEcho(const testing_net::CsRequest& request) {
  Reader in(request.body);
  const DWORD id = in.number(4);
  const DWORD position = in.number(4);
  const auto it = m_files.find(id);
  if (!in.ok() || it == m_files.end()) {
    answer(request, 1, QStringLiteral("no such file"), {});
    return;
  }
  // With a chunk of 700, a file of 1500 bytes gives 700, 700 and 100 bytes at positions 0, 700 and
  // 1400, and none at 1500. The change below hits this copy only, not the stored file.
  QByteArray data = it->second.mid(int(position), m_chunk);
  if (m_corrupt && !data.isEmpty()) data[0] = char(data[0] ^ 0x5A);
  answer(request, 0, {}, be(id, 4) + counted(data));
}

}  // namespace testing_filesrv
