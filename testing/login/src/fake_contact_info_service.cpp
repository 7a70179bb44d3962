#include "testing/login/fake_contact_info_service.h"

#include <algorithm>

#include "testing/event_loop.h"
#include "testing/login/service_replies.h"

namespace testing_login {
namespace {

void dword(QByteArray& out, DWORD v) {
  const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(bytes, 4);
}
void word(QByteArray& out, WORD v) {
  const char bytes[2] = {char(v >> 8), char(v)};
  out.append(bytes, 2);
}
void text(QByteArray& out, const QString& value) {
  out.append(value.toUtf8());
  out.append('\0');
}
void basicRecords(QByteArray& out, const std::vector<BasicInfoRecord>& records) {
  word(out, WORD(records.size()));
  for (const BasicInfoRecord& r : records) {
    dword(out, r.uin);
    dword(out, r.face);
    out.append(char(r.gender));
    text(out, r.name);
    dword(out, r.flags);
    dword(out, r.level);
  }
}

}  // namespace

const testing_net::CsRequest* FakeContactInfoService::next(WORD command, WORD subCommand) {
  const auto find = [&]() -> std::size_t {
    const auto& all = m_server.requests();
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i].header.cmd == command && all[i].header.subCmd == subCommand &&
          std::find(m_taken.begin(), m_taken.end(), i) == m_taken.end())
        return i;
    return all.size();
  };
  if (!testing_support::runUntil([&] { return find() < m_server.requests().size(); })) return nullptr;
  const std::size_t index = find();
  m_taken.push_back(index);
  return &m_server.requests()[index];
}

int FakeContactInfoService::count(WORD command, WORD subCommand) const {
  return int(std::count_if(m_server.requests().begin(), m_server.requests().end(), [&](const testing_net::CsRequest& r) {
    return r.header.cmd == command && r.header.subCmd == subCommand;
  }));
}

void FakeContactInfoService::answer(const testing_net::CsRequest& request, const QByteArray& body) {
  m_server.reply(request, body, true);
}

void FakeContactInfoService::push(WORD pushCode, WORD seq, const QByteArray& body) {
  m_server.push(pushCode, seq, body, true);
}

QByteArray BasicInfoReply(DWORD code, const QString& message, const std::vector<BasicInfoRecord>& records) {
  QByteArray body = FailureReply(code, message);
  if (code == 0) basicRecords(body, records);
  return body;
}

QByteArray AllBuddyInfoReply(DWORD serverTime, BYTE getFlag, const QByteArray& cookie,
                             const std::vector<BasicInfoRecord>& records) {
  QByteArray body = FailureReply(0, {});
  dword(body, serverTime);
  body.append(char(getFlag));
  body.append(char(cookie.size()));
  body.append(cookie);
  basicRecords(body, records);
  return body;
}

QByteArray RichFetchReply(const QByteArray& cookie, const std::vector<RichField>& fields) {
  QByteArray body = FailureReply(0, {});
  word(body, WORD(cookie.size()));
  body.append(cookie);
  body.append(char(fields.size()));
  for (const RichField& f : fields) {
    word(body, f.id);
    body.append(char(f.type));
    word(body, WORD(f.value.size()));
    body.append(f.value);
  }
  return body;
}

QByteArray RichUploadReply(DWORD sequence) {
  QByteArray body = FailureReply(0, {});
  dword(body, sequence);
  return body;
}

QByteArray RemarkPageReply(DWORD serverTime, BYTE changed, const QByteArray& cookie,
                           const std::vector<RemarkRecord>& remarks) {
  QByteArray body = FailureReply(0, {});
  dword(body, serverTime);
  body.append(char(changed));
  word(body, WORD(cookie.size()));
  body.append(cookie);
  word(body, WORD(remarks.size()));
  for (const RemarkRecord& r : remarks) {
    dword(body, r.uin);
    text(body, r.remark);
  }
  return body;
}

QByteArray InfoPush(BYTE type, DWORD version) {
  QByteArray body(1, char(type));
  dword(body, version);
  return body;
}

QByteArray LevelListReply(WORD kind, const std::vector<LevelRecord>& records) {
  QByteArray body = FailureReply(0, {});
  word(body, kind);
  word(body, WORD(records.size()));
  for (const LevelRecord& r : records) {
    dword(body, r.uinOrType);
    word(body, r.level);
    dword(body, r.exp);
  }
  return body;
}

QByteArray OneLevelReply(DWORD flag, const std::vector<LevelRecord>& records) {
  QByteArray body = FailureReply(0, {});
  dword(body, flag);
  word(body, WORD(records.size()));
  for (const LevelRecord& r : records) {
    word(body, WORD(r.uinOrType));
    word(body, r.level);
    dword(body, r.exp);
  }
  return body;
}

QByteArray LevelTableReply(WORD kind, const std::vector<LevelRecord>& levels) {
  QByteArray body = FailureReply(0, {});
  word(body, kind);
  word(body, WORD(levels.size()));
  for (const LevelRecord& r : levels) {
    word(body, r.level);
    dword(body, r.exp);
  }
  return body;
}

QByteArray LevelPush(WORD kind, DWORD exp, WORD level, DWORD flag) {
  QByteArray body;
  word(body, kind);
  dword(body, exp);
  word(body, level);
  dword(body, flag);
  return body;
}

QByteArray LongNickFetchReply(const std::vector<NickRecord>& records) {
  QByteArray body;
  word(body, WORD(records.size()));
  for (const NickRecord& r : records) {
    dword(body, r.uin);
    text(body, r.sign);
    dword(body, r.version);
  }
  return body;
}

QByteArray LongNickUploadReply(DWORD code, const QString& message, DWORD version) {
  QByteArray body = FailureReply(code, message);
  if (code == 0) dword(body, version);
  return body;
}

QByteArray LongNickPush(DWORD uin, DWORD version, const QString& sign) {
  QByteArray body;
  dword(body, uin);
  dword(body, version);
  text(body, sign);
  return body;
}

QByteArray CfaReply(const std::vector<std::pair<DWORD, QString>>& codes) {
  QByteArray body = FailureReply(0, {});
  word(body, WORD(codes.size()));
  for (const auto& [uin, code] : codes) {
    dword(body, uin);
    text(body, code);
  }
  return body;
}

QByteArray CustomHeadPush(const QByteArray& hash, DWORD faceId) {
  QByteArray body;
  word(body, WORD(hash.size()));
  body.append(hash);
  dword(body, faceId);
  return body;
}

QByteArray SystemHeadPush(DWORD uin, DWORD faceId) {
  QByteArray body;
  dword(body, uin);
  dword(body, faceId);
  return body;
}

}  // namespace testing_login
