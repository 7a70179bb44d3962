// The contact-information commands of the fake login and service server: waits for the
// client's requests of information (17), long nicknames (16), levels (26) and CFA codes
// (0x5001), and builds the reply and push bodies as the server codes them (numbers
// big-endian, texts UTF-8 ended by a zero byte). A request the test does not answer stays
// silent; refusals are FailureReply bodies (service_replies.h).
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "testing/net/fake_cs_server.h"

namespace testing_login {

class FakeContactInfoService {
 public:
  explicit FakeContactInfoService(testing_net::FakeCsServer& server) : m_server(server) {}

  // The next request of (command, sub-command) not yet returned by this call; waits for it
  // on the event loop. Null when none came in time.
  const testing_net::CsRequest* next(WORD command, WORD subCommand);
  // Requests of (command, sub-command) received so far.
  int count(WORD command, WORD subCommand) const;
  void answer(const testing_net::CsRequest& request, const QByteArray& body);
  void push(WORD pushCode, WORD seq, const QByteArray& body);

 private:
  testing_net::FakeCsServer& m_server;
  std::vector<std::size_t> m_taken;
};

struct BasicInfoRecord {
  DWORD uin = 0;
  DWORD face = 0;
  BYTE gender = 1;
  QString name;
  DWORD flags = 0;
  DWORD level = 0;
};
struct LevelRecord {
  DWORD uinOrType = 0;  // the Uin in 26/2 records, the kind in 26/3 records
  WORD level = 0;
  DWORD exp = 0;
};
struct RichField {
  WORD id = 0;
  BYTE type = 0;
  QByteArray value;
};
struct NickRecord {
  DWORD uin = 0;
  QString sign;
  DWORD version = 0;
};
struct RemarkRecord {
  DWORD uin = 0;
  QString remark;
};

// Command 17.
QByteArray BasicInfoReply(DWORD code, const QString& message, const std::vector<BasicInfoRecord>& records);
QByteArray AllBuddyInfoReply(DWORD serverTime, BYTE getFlag, const QByteArray& cookie,
                             const std::vector<BasicInfoRecord>& records);
QByteArray RichFetchReply(const QByteArray& cookie, const std::vector<RichField>& fields);
QByteArray RichUploadReply(DWORD sequence);
QByteArray RemarkPageReply(DWORD serverTime, BYTE changed, const QByteArray& cookie,
                           const std::vector<RemarkRecord>& remarks);
QByteArray InfoPush(BYTE type, DWORD version);
// Command 26 and its push.
QByteArray LevelListReply(WORD kind, const std::vector<LevelRecord>& records);
QByteArray OneLevelReply(DWORD flag, const std::vector<LevelRecord>& records);
QByteArray LevelTableReply(WORD kind, const std::vector<LevelRecord>& levels);
QByteArray LevelPush(WORD kind, DWORD exp, WORD level, DWORD flag);
// Command 16 and its push.
QByteArray LongNickFetchReply(const std::vector<NickRecord>& records);
QByteArray LongNickUploadReply(DWORD code, const QString& message, DWORD version);
QByteArray LongNickPush(DWORD uin, DWORD version, const QString& sign);
// Command 0x5001.
QByteArray CfaReply(const std::vector<std::pair<DWORD, QString>>& codes);
// The head pushes 0x2352 (custom head) and 0x2353 (system face).
QByteArray CustomHeadPush(const QByteArray& hash, DWORD faceId);
QByteArray SystemHeadPush(DWORD uin, DWORD faceId);

}  // namespace testing_login
