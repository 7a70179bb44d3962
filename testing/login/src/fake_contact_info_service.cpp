/*
 * Lets a test answer contact-information requests by hand and builds the bodies it answers with. A
 * test takes a request with `next`, which hands out each recorded request once, and passes it to
 * `answer` with a body from one of the builders; `push` sends a body without a request. Most reply
 * builders open with the result code and text from `FailureReply`, while the push bodies and
 * `LongNickFetchReply` start directly with their own fields. Field order and width are the wire
 * format, so a change there must match what the reader of that command expects.
 */
#include "testing/login/fake_contact_info_service.h"

#include <algorithm>

#include "testing/event_loop.h"
#include "testing/login/reply_writer.h"
#include "testing/login/service_replies.h"

namespace testing_login {
namespace {

// Shared by `BasicInfoReply` and `AllBuddyInfoReply`, so both lists keep one record layout. A
// record takes 18 bytes plus the UTF-8 bytes of its name, whose closing zero is among the 18.
void basicRecords(QByteArray& out, const std::vector<BasicInfoRecord>& records) {
  PutWord(out, WORD(records.size()));
  for (const BasicInfoRecord& r : records) {
    PutDword(out, r.uin);
    PutDword(out, r.face);
    out.append(char(r.gender));
    PutText(out, r.name);
    PutDword(out, r.flags);
    PutDword(out, r.level);
  }
}

}  // namespace

// Waits in the event loop for the oldest matching request not yet handed out, and gives null when
// the wait ends without one. The result points into the server's own list rather than to a copy.
const testing_net::CsRequest* FakeContactInfoService::next(WORD command, WORD subCommand) {
  // Gives the size of the list when nothing matches. Identity is the position in the list, since
  // two requests may carry the same command: with matches at 0 and 2, the first call takes 0 and
  // the next takes 2.
  const auto find = [&]() -> std::size_t {
    const auto& all = m_server.requests();
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i].header.cmd == command && all[i].header.subCmd == subCommand &&
          std::find(m_taken.begin(), m_taken.end(), i) == m_taken.end())
        return i;
    return all.size();
  };
  // The search runs again at each check, because requests arrive while the loop runs.
  if (!testing_support::runUntil([&] { return find() < m_server.requests().size(); })) return nullptr;
  const std::size_t index = find();
  m_taken.push_back(index);
  return &m_server.requests()[index];
}

// Does not wait, and includes the requests `next` has already taken.
int FakeContactInfoService::count(WORD command, WORD subCommand) const {
  return int(std::count_if(
      m_server.requests().begin(), m_server.requests().end(),
      [&](const testing_net::CsRequest& r) { return r.header.cmd == command && r.header.subCmd == subCommand; }));
}

// The last argument is the one `FakeLoginService::answer` sets only when it has a key. No key is
// set here, so the server must already hold the right one.
void FakeContactInfoService::answer(const testing_net::CsRequest& request, const QByteArray& body) {
  m_server.reply(request, body, true);
}

void FakeContactInfoService::push(WORD pushCode, WORD seq, const QByteArray& body) {
  m_server.push(pushCode, seq, body, true);
}

QByteArray BasicInfoReply(DWORD code, const QString& message, const std::vector<BasicInfoRecord>& records) {
  QByteArray body = FailureReply(code, message);
  // A refusal ends after the message; any records passed with it are dropped.
  if (code == 0) basicRecords(body, records);
  return body;
}

QByteArray AllBuddyInfoReply(DWORD serverTime, BYTE getFlag, const QByteArray& cookie,
                             const std::vector<BasicInfoRecord>& records) {
  QByteArray body = FailureReply(0, {});
  PutDword(body, serverTime);
  body.append(char(getFlag));
  // The cookie's length has a single byte here, so a cookie may have at most 255 bytes; the rich
  // and remark replies use two bytes.
  body.append(char(cookie.size()));
  body.append(cookie);
  basicRecords(body, records);
  return body;
}

QByteArray RichFetchReply(const QByteArray& cookie, const std::vector<RichField>& fields) {
  QByteArray body = FailureReply(0, {});
  PutWord(body, WORD(cookie.size()));
  body.append(cookie);
  // The field count is one byte, which limits a reply to 255 fields.
  body.append(char(fields.size()));
  for (const RichField& f : fields) {
    PutWord(body, f.id);
    body.append(char(f.type));
    // The length goes before the value, so a value may contain zero bytes.
    PutWord(body, WORD(f.value.size()));
    body.append(f.value);
  }
  return body;
}

QByteArray RichUploadReply(DWORD sequence) {
  QByteArray body = FailureReply(0, {});
  PutDword(body, sequence);
  return body;
}

QByteArray RemarkPageReply(DWORD serverTime, BYTE changed, const QByteArray& cookie,
                           const std::vector<RemarkRecord>& remarks) {
  QByteArray body = FailureReply(0, {});
  PutDword(body, serverTime);
  body.append(char(changed));
  PutWord(body, WORD(cookie.size()));
  body.append(cookie);
  PutWord(body, WORD(remarks.size()));
  for (const RemarkRecord& r : remarks) {
    PutDword(body, r.uin);
    PutText(body, r.remark);
  }
  return body;
}

// Always five bytes: type 2 with version 7 gives 02 00 00 00 07.
QByteArray InfoPush(BYTE type, DWORD version) {
  QByteArray body(1, char(type));
  PutDword(body, version);
  return body;
}

QByteArray LevelListReply(WORD kind, const std::vector<LevelRecord>& records) {
  QByteArray body = FailureReply(0, {});
  PutWord(body, kind);
  PutWord(body, WORD(records.size()));
  for (const LevelRecord& r : records) {
    PutDword(body, r.uinOrType);
    PutWord(body, r.level);
    PutDword(body, r.exp);
  }
  return body;
}

QByteArray OneLevelReply(DWORD flag, const std::vector<LevelRecord>& records) {
  QByteArray body = FailureReply(0, {});
  PutDword(body, flag);
  PutWord(body, WORD(records.size()));
  for (const LevelRecord& r : records) {
    // Two bytes here against four in `LevelListReply`, so only values up to 65535 survive: 70000
    // would go out as 4464.
    PutWord(body, WORD(r.uinOrType));
    PutWord(body, r.level);
    PutDword(body, r.exp);
  }
  return body;
}

// `uinOrType` is not sent, so callers need not fill it in.
QByteArray LevelTableReply(WORD kind, const std::vector<LevelRecord>& levels) {
  QByteArray body = FailureReply(0, {});
  PutWord(body, kind);
  PutWord(body, WORD(levels.size()));
  for (const LevelRecord& r : levels) {
    PutWord(body, r.level);
    PutDword(body, r.exp);
  }
  return body;
}

QByteArray LevelPush(WORD kind, DWORD exp, WORD level, DWORD flag) {
  QByteArray body;
  PutWord(body, kind);
  PutDword(body, exp);
  PutWord(body, level);
  PutDword(body, flag);
  return body;
}

// There is no result code in front, so an empty list is just two zero bytes.
QByteArray LongNickFetchReply(const std::vector<NickRecord>& records) {
  QByteArray body;
  PutWord(body, WORD(records.size()));
  for (const NickRecord& r : records) {
    PutDword(body, r.uin);
    PutText(body, r.sign);
    PutDword(body, r.version);
  }
  return body;
}

QByteArray LongNickUploadReply(DWORD code, const QString& message, DWORD version) {
  QByteArray body = FailureReply(code, message);
  if (code == 0) PutDword(body, version);
  return body;
}

// The version comes before the text, the reverse of a record in `LongNickFetchReply`.
QByteArray LongNickPush(DWORD uin, DWORD version, const QString& sign) {
  QByteArray body;
  PutDword(body, uin);
  PutDword(body, version);
  PutText(body, sign);
  return body;
}

QByteArray CfaReply(const std::vector<std::pair<DWORD, QString>>& codes) {
  QByteArray body = FailureReply(0, {});
  PutWord(body, WORD(codes.size()));
  for (const auto& [uin, code] : codes) {
    PutDword(body, uin);
    PutText(body, code);
  }
  return body;
}

QByteArray CustomHeadPush(const QByteArray& hash, DWORD faceId) {
  QByteArray body;
  PutWord(body, WORD(hash.size()));
  body.append(hash);
  PutDword(body, faceId);
  return body;
}

QByteArray SystemHeadPush(DWORD uin, DWORD faceId) {
  QByteArray body;
  PutDword(body, uin);
  PutDword(body, faceId);
  return body;
}

}  // namespace testing_login
