/*
 * Serves a group's questions from one in-memory list, which the sub-commands read or change for
 * the session's user. Asking appends a question, its addressees fixed at that moment, and pushes
 * it to those signed in. Processing, open only to an addressee, overwrites the flag, text, user
 * and time and clears seenByAsker, which marking read sets again. Listing and counting filter the
 * same list by asker or addressee. The sub-commands return their reply as bytes and handle sends
 * it, so a push goes out before the reply to the request that caused it.
 */
#include "questions_area.h"

#include <algorithm>
#include <map>

#include <QDateTime>

#include "service_numbers.h"
#include "testing/login/fake_group_service.h"

using namespace Qt::StringLiterals;

namespace platform_service {

namespace {

using testing_login::FakeGroupService;

constexpr WORD kCommand = 0x2460;
constexpr WORD kAskSub = 0;
constexpr WORD kListSub = 1;
constexpr WORD kCountsSub = 2;
constexpr WORD kProcessSub = 3;
constexpr WORD kMarkReadSub = 4;
constexpr WORD kNewQuestionPush = 0xFF44;
constexpr WORD kProcessedPush = 0xFF45;

// The refusals, by the codes the client has texts for; the message stays empty so it shows them.
constexpr DWORD kRightError = 0x10004;
constexpr DWORD kAdminError = 0x204FF04;
constexpr DWORD kNoSuchQuestion = 0x204FF06;
constexpr DWORD kAlreadySolved = 0x204FF08;
constexpr DWORD kAskerMismatch = 0x204FF09;

constexpr BYTE kAsked = 0;  // list identities: the questions one asked, and those put to one
constexpr BYTE kPutToMe = 1;
constexpr BYTE kRead = 1;  // processing flags
constexpr BYTE kAnswered = 2;
constexpr BYTE kMarkAnswersRead = 1;
constexpr size_t kPageSize = 10;

void putByte(QByteArray& out, BYTE value) { out.append(char(value)); }

bool holds(const std::vector<DWORD>& uins, DWORD uin) { return std::find(uins.begin(), uins.end(), uin) != uins.end(); }

// The page cookie: where the next page starts, or empty after the last page.
QByteArray cookieOf(size_t start) {
  // 0 is free to mean "no next page", since a following page starts after at least one question.
  if (start == 0) return {};
  QByteArray out;
  FakeGroupService::PutDword(out, DWORD(start));
  return out;
}

// Group number -> count, as the counts reply writes it: the total, then the groups when any.
void putCounts(QByteArray& out, const std::map<DWORD, DWORD>& perGroup) {
  DWORD total = 0;
  for (const auto& [group, count] : perGroup) total += count;
  putByte(out, 0);  // flag, unused by the client
  FakeGroupService::PutDword(out, total);
  // With a total of 0 the group count is left out too, so a reader must look at the total first.
  // Groups 7 with 2 and 9 with 1 give total 3, count 2, then 7, 2, 9, 1.
  if (total == 0) return;
  FakeGroupService::PutWord(out, WORD(perGroup.size()));
  for (const auto& [group, count] : perGroup) {
    FakeGroupService::PutDword(out, group);
    FakeGroupService::PutDword(out, count);
  }
}

}  // namespace

bool QuestionsArea::handle(PlatformServer& server, Session& session, const Request& request) {
  // Before sign-in the uin is 0 and would match no real asker, so such a session is turned away
  // here. An unknown sub-command is still claimed, and answered with a data error.
  if (request.header.cmd != kCommand || !session.signedIn()) return false;
  QByteArray reply;
  switch (request.header.subCmd) {
    case kAskSub:
      reply = ask(server, session, request);
      break;
    case kListSub:
      reply = list(session, request);
      break;
    case kCountsSub:
      reply = counts(session);
      break;
    case kProcessSub:
      reply = process(server, session, request);
      break;
    case kMarkReadSub:
      reply = markRead(session, request);
      break;
    default:
      reply = FakeGroupService::Result(kDataError);
  }
  server.reply(session, request, reply);
  return true;
}

// Takes the current second, or one past the last number when that is higher: two questions in
// second 1000 get 1000 and 1001, and one asked in second 1001 gets 1002. The numbers must keep
// rising, as process finds a question by its index.
DWORD QuestionsArea::nextIndex() {
  m_lastIndex = std::max(m_lastIndex + 1, DWORD(QDateTime::currentSecsSinceEpoch()));
  return m_lastIndex;
}

QByteArray QuestionsArea::ask(PlatformServer& server, const Session& session, const Request& request) {
  BodyReader body(request.body);
  Question q;
  q.asker = session.uin;
  q.group = request.header.toUin;
  q.type = body.byte();
  q.code = QString::fromUtf8(body.text());
  q.name = QString::fromUtf8(body.text());
  q.description = QString::fromUtf8(body.text());
  q.appointed = body.byte();
  q.appointedAdmin = body.dword();
  q.needRead = body.byte();
  q.priority = body.byte();
  q.askType = body.byte();
  q.askCost = body.dword();
  // Checked after the last field and before anything is stored. Code and description are required;
  // an empty name passes.
  if (!body.ok() || q.code.isEmpty() || q.description.isEmpty()) return FakeGroupService::Result(kDataError);
  const Group* group = server.data().group(q.group);
  if (!group || !holds(group->members, q.asker)) return FakeGroupService::Result(kRightError);
  // The owner comes first, then the managers, without the asker, who may be one of them. When the
  // asker is the only one, the list ends up empty and the question is refused below.
  std::vector<DWORD> admins = group->managers;
  admins.insert(admins.begin(), group->owner);
  std::erase(admins, q.asker);
  if (q.appointed) {
    if (!holds(admins, q.appointedAdmin)) return FakeGroupService::Result(kAdminError);
    q.addressees = {q.appointedAdmin};
  } else {
    // A number sent without the appointed flag is dropped, so neither the notice nor the list
    // shows it.
    q.appointedAdmin = 0;
    q.addressees = admins;
  }
  if (q.addressees.empty()) return FakeGroupService::Result(kAdminError);
  // Drawn only after the last refusal, so a refused question uses up no number.
  q.index = nextIndex();
  m_questions.push_back(q);
  server.report(u"question %1 %2 %3"_s.arg(q.index).arg(q.asker).arg(q.group));

  QByteArray notice;
  FakeGroupService::PutDword(notice, q.asker);
  FakeGroupService::PutDword(notice, q.index);
  putByte(notice, q.type);
  FakeGroupService::PutText(notice, q.code);
  FakeGroupService::PutText(notice, q.name);
  FakeGroupService::PutText(notice, q.description);
  putByte(notice, q.appointed);
  FakeGroupService::PutDword(notice, q.appointedAdmin);
  putByte(notice, q.needRead);
  putByte(notice, q.priority);
  putByte(notice, q.askType);
  FakeGroupService::PutDword(notice, q.askCost);
  FakeGroupService::PutDword(notice, q.group);
  // The group is the push's sender. An addressee who is signed out gets no push here and finds the
  // question through list and counts.
  for (DWORD uin : q.addressees)
    if (Session* addressee = server.sessionOf(uin)) server.push(*addressee, kNewQuestionPush, q.group, notice);

  QByteArray reply = FakeGroupService::Result(0);
  FakeGroupService::PutDword(reply, q.index);
  return reply;
}

QByteArray QuestionsArea::list(const Session& session, const Request& request) const {
  BodyReader body(request.body);
  const BYTE identity = body.byte();
  // The inner read takes the length byte, the outer one that many bytes. Only an empty cookie
  // (first page) or a 4-byte one is accepted.
  const QByteArray cookie = body.bytes(body.byte());
  if (!body.ok() || identity > kPutToMe || (!cookie.isEmpty() && cookie.size() != 4))
    return FakeGroupService::Result(kDataError);
  size_t start = 0;
  if (!cookie.isEmpty()) start = BodyReader(cookie).dword();

  // These pointers hold for this call only: a later ask may move the questions when the vector
  // grows.
  std::vector<const Question*> mine;
  for (const Question& q : m_questions)
    if (identity == kAsked ? q.asker == session.uin : holds(q.addressees, session.uin)) mine.push_back(&q);
  // The start comes from the client and may lie past the list. With 25 questions a start of 40
  // gives end 25, and start is lowered to 25: an empty page, where end - start would otherwise
  // wrap round.
  const size_t end = std::min(mine.size(), start + kPageSize);
  start = std::min(start, end);

  QByteArray reply = FakeGroupService::Result(0);
  // With 25 questions the first page covers 0 to 9 and its cookie says 10, the second says 20, and
  // the third holds the last 5 and has an empty cookie.
  const QByteArray next = cookieOf(end < mine.size() ? end : 0);
  putByte(reply, BYTE(next.size()));
  reply += next;
  FakeGroupService::PutWord(reply, WORD(end - start));
  for (size_t i = start; i < end; ++i) {
    const Question& q = *mine[i];
    FakeGroupService::PutDword(reply, q.index);
    FakeGroupService::PutDword(reply, q.asker);
    putByte(reply, q.type);
    FakeGroupService::PutText(reply, q.code);
    FakeGroupService::PutText(reply, q.name);
    FakeGroupService::PutText(reply, q.description);
    putByte(reply, q.needRead);
    putByte(reply, q.priority);
    putByte(reply, q.appointed);
    FakeGroupService::PutDword(reply, q.appointedAdmin);
    putByte(reply, q.processFlag);
    FakeGroupService::PutText(reply, q.processText);
    FakeGroupService::PutDword(reply, q.processUin);
    FakeGroupService::PutDword(reply, q.group);
    FakeGroupService::PutDword(reply, q.askCost);
    FakeGroupService::PutDword(reply, q.processTime);
  }
  return reply;
}

// The asker's side counts the processings not yet marked read; the addressee's side the
// questions still waiting for an answer.
QByteArray QuestionsArea::counts(const Session& session) const {
  std::map<DWORD, DWORD> asked;
  std::map<DWORD, DWORD> waiting;
  for (const Question& q : m_questions) {
    // A question falls in at most one of the two maps for a user, as ask takes the asker out of
    // the addressees.
    if (q.asker == session.uin && !q.seenByAsker) ++asked[q.group];
    // A question marked read still waits; only an answer takes it off.
    if (holds(q.addressees, session.uin) && q.processFlag != kAnswered) ++waiting[q.group];
  }
  QByteArray reply = FakeGroupService::Result(0);
  putCounts(reply, asked);
  putCounts(reply, waiting);
  return reply;
}

QByteArray QuestionsArea::process(PlatformServer& server, const Session& session, const Request& request) {
  BodyReader body(request.body);
  const DWORD index = body.dword();
  const DWORD asker = body.dword();
  const BYTE flag = body.byte();
  const QString text = QString::fromUtf8(body.text());
  // An answer must carry a text, while a read mark may come without one.
  if (!body.ok() || (flag != kRead && flag != kAnswered) || (flag == kAnswered && text.isEmpty()))
    return FakeGroupService::Result(kDataError);
  const auto found = std::find_if(m_questions.begin(), m_questions.end(), [&](const Question& q) {
    // The group must match as well, so a right index sent under another group counts as no such
    // question.
    return q.index == index && q.group == request.header.toUin;
  });
  if (found == m_questions.end()) return FakeGroupService::Result(kNoSuchQuestion);
  Question& q = *found;
  if (q.asker != asker) return FakeGroupService::Result(kAskerMismatch);
  if (!holds(q.addressees, session.uin)) return FakeGroupService::Result(kRightError);
  // An answer is final. A read mark is not: any addressee may mark the question again or answer
  // it, which replaces the earlier text, user and time.
  if (q.processFlag == kAnswered) return FakeGroupService::Result(kAlreadySolved);
  q.processFlag = flag;
  q.processText = text;
  q.processUin = session.uin;
  q.processTime = DWORD(QDateTime::currentSecsSinceEpoch());
  // Cleared for a read mark as well as for an answer, so both raise the asker's count.
  q.seenByAsker = false;
  server.report(u"question-processed %1 %2 %3"_s.arg(q.index).arg(session.uin).arg(flag));

  // A signed-out asker gets no push, but the cleared seenByAsker shows up in the counts after the
  // next sign-in.
  if (Session* askerSession = server.sessionOf(q.asker)) {
    QByteArray notice;
    FakeGroupService::PutDword(notice, q.processUin);
    FakeGroupService::PutDword(notice, q.index);
    putByte(notice, q.processFlag);
    FakeGroupService::PutText(notice, q.processText);
    FakeGroupService::PutDword(notice, q.processTime);
    server.push(*askerSession, kProcessedPush, q.group, notice);
  }
  // The reply carries the stored time, so the addressee, the asker's notice and later lists agree
  // on it.
  QByteArray reply = FakeGroupService::Result(0);
  FakeGroupService::PutDword(reply, q.processTime);
  return reply;
}

// Covers the asker's questions in all groups at once; the request names no single one. Those not
// yet processed are already true, so setting them changes nothing.
QByteArray QuestionsArea::markRead(const Session& session, const Request& request) {
  BodyReader body(request.body);
  if (body.byte() != kMarkAnswersRead || !body.ok()) return FakeGroupService::Result(kDataError);
  for (Question& q : m_questions)
    if (q.asker == session.uin) q.seenByAsker = true;
  return FakeGroupService::Result(0);
}

}  // namespace platform_service
