// A fake group file server on 127.0.0.1 (TCP): command 25 with uploads (post file and data
// packets, resumed from a position the test sets), downloads (get file, hash echo and data),
// the return codes the client knows, silence per sub-command (to let the client's no-data
// timer run out) and corrupted download data. Runs on the thread that made it.
#pragma once

#include <map>
#include <vector>

#include <QByteArray>
#include <QString>

#include "testing/net/fake_cs_server.h"

namespace testing_filesrv {

class FakeFileServer {
 public:
  FakeFileServer();
  ~FakeFileServer();

  [[nodiscard]] bool listen();
  WORD port() const;
  testing_net::FakeCsServer& server() { return m_server; }

  // A stored file; its number.
  DWORD addFile(const QByteArray& bytes);
  // The stored file of a number (empty when unknown).
  QByteArray file(DWORD id) const;
  std::size_t fileCount() const { return m_files.size(); }

  // The next post replies answer with this code and message (0: accept).
  void setPostReturn(DWORD code, const QString& message = QString()) {
    m_postCode = code;
    m_postMessage = message;
  }
  void setGetReturn(DWORD code, const QString& message = QString()) {
    m_getCode = code;
    m_getMessage = message;
  }
  // The next upload resumes: the server already holds these first bytes of the file.
  void setResumeBytes(const QByteArray& prefix) { m_resume = prefix; }
  // Sub-commands that get no answer.
  void setSilent(WORD subCommand, bool silent) { m_silent[subCommand] = silent; }
  // Download data packets carry at most this many bytes.
  void setChunk(int bytes) { m_chunk = bytes; }
  // Download data has one byte changed.
  void setCorrupt(bool corrupt) { m_corrupt = corrupt; }

  // Requests of a sub-command seen so far, and the data bytes of uploads.
  int count(WORD subCommand) const;
  std::vector<testing_net::CsRequest> requests(WORD subCommand) const;

 private:
  struct Upload {
    DWORD size = 0;
    QByteArray digest;
    QByteArray bytes;
  };
  void handle(const testing_net::CsRequest& request);
  void onPost(const testing_net::CsRequest& request);
  void onData(const testing_net::CsRequest& request);
  void onGet(const testing_net::CsRequest& request);
  void onEcho(const testing_net::CsRequest& request);
  void answer(const testing_net::CsRequest& request, DWORD code, const QString& message, const QByteArray& rest);

  testing_net::FakeCsServer m_server{testing_net::FakeCsServer::Transport::Tcp};
  std::map<DWORD, QByteArray> m_files;
  std::map<DWORD, Upload> m_uploads;
  DWORD m_nextId = 0x1000;
  DWORD m_postCode = 0;
  QString m_postMessage;
  DWORD m_getCode = 0;
  QString m_getMessage;
  QByteArray m_resume;
  std::map<WORD, bool> m_silent;
  int m_chunk = 700;
  bool m_corrupt = false;
};

}  // namespace testing_filesrv
