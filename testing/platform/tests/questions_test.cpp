// Stock questions in the local platform service between signed-in clients: a member's question
// reaches the group's owner and managers, an answer reaches the asker, the counts follow both,
// the lists page, and every refusal is answered with its code; and the micro-blog current
// items come back as one empty block per asked user.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "demo_service.h"
#include "login_area.h"
#include "miniblog_area.h"
#include "platform_data.h"
#include "platform_server.h"
#include "questions_area.h"
#include "raw_client.h"
#include "service_numbers.h"
#include "shared/misc_util.h"
#include "testing/login/reply_writer.h"

using namespace Qt::StringLiterals;

namespace platform_service {
namespace {

using testclient::kAlice;
using testclient::kBob;
using testclient::kCarol;
using testclient::kMorningMarket;
using testclient::RawClient;

constexpr WORD kQuestions = 0x2460;
constexpr WORD kAskSub = 0;
constexpr WORD kListSub = 1;
constexpr WORD kCountsSub = 2;
constexpr WORD kProcessSub = 3;
constexpr WORD kMarkReadSub = 4;
constexpr WORD kNewQuestionPush = 0xFF44;
constexpr WORD kProcessedPush = 0xFF45;
constexpr WORD kCurrentItems = 0x2565;
// Expected when the caller is not one the question was put to, and when a question is asked in an
// unknown group.
constexpr DWORD kRightError = 0x10004;
// Expected when the appointed person is a plain member or the asker.
constexpr DWORD kAdminError = 0x204FF04;
constexpr DWORD kNoSuchQuestion = 0x204FF06;
constexpr DWORD kAlreadySolved = 0x204FF08;
constexpr DWORD kAskerMismatch = 0x204FF09;

// The defaults make a valid question to all administrators of the group, so a refusal case changes
// only the field it is about. The description mixes in Chinese text to show that it arrives
// unchanged.
struct Ask {
  QString code = u"600036"_s;
  QString description = u"Hold or sell? 持有还是卖出"_s;
  // With 0 the question goes to the owner and the managers; with 1 it goes to the person in admin
  // alone.
  BYTE appointed = 0;
  DWORD admin = 0;
};

QByteArray askBody(const Ask& ask) {
  QByteArray out(1, char(3));  // type
  testing_login::PutText(out, ask.code);
  testing_login::PutText(out, u"招商银行"_s);
  testing_login::PutText(out, ask.description);
  out.append(char(ask.appointed));
  testing_login::PutDword(out, ask.admin);
  out.append(char(1)).append(char(0)).append(char(0));  // need read, priority, ask type
  testing_login::PutDword(out, 0);                      // cost
  return out;
}

// Flag 1 marks the question as read and needs no text; flag 2 answers it and is refused when the
// text is empty.
QByteArray processBody(DWORD index, DWORD asker, BYTE flag, const QString& text) {
  QByteArray out;
  testing_login::PutDword(out, index);
  testing_login::PutDword(out, asker);
  out.append(char(flag));
  testing_login::PutText(out, text);
  return out;
}

// Identity 0 lists the questions the caller asked, 1 those put to the caller. An empty cookie asks
// for the first page; the cookie's length goes into a single byte.
QByteArray listBody(BYTE identity, const QByteArray& cookie) {
  return QByteArray(1, char(identity)) + char(cookie.size()) + cookie;
}

// The question numbers and askers of a list page, and its cookie.
struct Page {
  // Empty on the last page; otherwise it is sent back to get the next one.
  QByteArray cookie;
  // The three lists run in parallel, one entry for each question on the page.
  std::vector<DWORD> indexes;
  std::vector<BYTE> flags;
  std::vector<QString> answers;
};

// Null for a refusal or a reply that is cut short. The records carry no length of their own, so
// the fields the tests do not use are still read, in order, to reach the next record.
std::optional<Page> readPage(const QByteArray& reply) {
  BodyReader in(reply);
  if (in.dword() != 0) return std::nullopt;
  (void)in.text();
  Page page;
  page.cookie = in.bytes(in.byte());
  for (WORD n = in.word(); n > 0; --n) {
    page.indexes.push_back(in.dword());
    (void)in.dword();  // asker
    (void)in.byte();
    for (int i = 0; i < 3; ++i) (void)in.text();
    for (int i = 0; i < 3; ++i) (void)in.byte();
    (void)in.dword();
    page.flags.push_back(in.byte());
    page.answers.push_back(QString::fromUtf8(in.text()));
    for (int i = 0; i < 4; ++i) (void)in.dword();
  }
  if (!in.ok()) return std::nullopt;
  return page;
}

// The two totals of a counts reply (the asker's unread processings, the addressee's open questions).
std::pair<DWORD, DWORD> readCounts(const QByteArray& reply) {
  // The code and message are skipped, not checked; a refusal would show up as a failed read or as
  // wrong totals.
  BodyReader in(reply);
  (void)in.dword();
  (void)in.text();
  DWORD totals[2] = {};
  for (DWORD& total : totals) {
    (void)in.byte();
    total = in.dword();
    // A total of 0 has no group list after it, so reading a group count here would eat into the
    // next section.
    if (total == 0) continue;
    for (WORD n = in.word(); n > 0; --n) {
      EXPECT_EQ(in.dword(), kMorningMarket);
      (void)in.dword();
    }
  }
  EXPECT_TRUE(in.ok());
  return {totals[0], totals[1]};
}

// A missing reply gives a value that none of the expected codes equals, so a lost answer cannot
// pass for success or for a refusal.
DWORD code(const std::optional<QByteArray>& reply) { return reply ? BodyReader(*reply).dword() : 0xFFFFFFFF; }

class PlatformQuestionsTest : public ::testing::Test {
 protected:
  // The areas are added before the service listens, and the clients sign in afterwards because the
  // system chooses the session port.
  void SetUp() override {
    testclient::StartDemoService(m_server);
    // A fatal assertion inside the helper only leaves the helper, so the result has to be checked
    // again here.
    ASSERT_TRUE(m_server);
    m_server->addArea(std::make_unique<QuestionsArea>());
    m_server->addArea(std::make_unique<MiniblogArea>());
    ASSERT_TRUE(m_server->listen(0, 0));
    ASSERT_TRUE(m_alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
    ASSERT_TRUE(m_bob.signIn(m_server->sessionPort(), u"bob"_s, u"bob123"_s));
    ASSERT_TRUE(m_carol.signIn(m_server->sessionPort(), u"carol"_s, u"carol123"_s));
  }

  // The group travels in the packet's number field, not in the body; lists, counts and read marks
  // are asked with 0 there.
  std::optional<QByteArray> request(RawClient& client, WORD sub, const QByteArray& body, DWORD group = kMorningMarket) {
    client.send(kQuestions, sub, group, body);
    return client.answer(kQuestions);
  }
  // Asks as `client`; the question's number, or 0 when refused.
  DWORD ask(RawClient& client, const Ask& what = {}) {
    const std::optional<QByteArray> reply = request(client, kAskSub, askBody(what));
    if (!reply || code(reply) != 0) return 0;
    BodyReader in(*reply);
    (void)in.dword();
    (void)in.text();
    // The new question's number follows the code and the message.
    return in.dword();
  }

  // Declared before the clients, so it is destroyed after them.
  std::optional<PlatformServer> m_server;
  RawClient m_alice;
  RawClient m_bob;
  RawClient m_carol;
};

// Follows one question from the asker to both administrators and back, checking the counts and the
// lists at each stage.
TEST_F(PlatformQuestionsTest, AQuestionReachesTheAdministratorsAndItsAnswerTheAsker) {
  const DWORD index = ask(m_carol);
  ASSERT_NE(index, 0u);
  // The owner and the manager hear of it; the asker does not.
  for (RawClient* admin : {&m_alice, &m_bob}) {
    ASSERT_TRUE(admin->waitForPush(kNewQuestionPush));
    const testclient::Packet pushed = admin->pushes(kNewQuestionPush).front();
    // The notice names the group as its sender; the asker comes first in the body.
    EXPECT_EQ(pushed.header.fromUin, kMorningMarket);
    BodyReader in(pushed.body);
    EXPECT_EQ(in.dword(), kCarol);
    EXPECT_EQ(in.dword(), index);
    EXPECT_EQ(in.byte(), 3);
    EXPECT_EQ(QString::fromUtf8(in.text()), u"600036"_s);
    EXPECT_EQ(QString::fromUtf8(in.text()), u"招商银行"_s);
    EXPECT_EQ(QString::fromUtf8(in.text()), Ask().description);
    // 1 byte for the appointment, 4 for the administrator, 3 for the flags and 4 for the cost make
    // 12.
    for (int i = 0; i < 12; ++i) (void)in.byte();  // appointment, flags, cost
    EXPECT_EQ(in.dword(), kMorningMarket);
    EXPECT_TRUE(in.ok());
  }
  // Without catching up first, an empty list could just mean that the notice had not arrived yet.
  ASSERT_TRUE(m_carol.catchUp());
  EXPECT_TRUE(m_carol.pushes(kNewQuestionPush).empty());
  EXPECT_EQ(readCounts(*request(m_alice, kCountsSub, {}, 0)), std::pair(0u, 1u));

  // Only an addressee answers, for the question's own asker, and an answer needs its text.
  EXPECT_EQ(code(request(m_carol, kProcessSub, processBody(index, kCarol, 2, u"sell"_s))), kRightError);
  EXPECT_EQ(code(request(m_alice, kProcessSub, processBody(index, kBob, 2, u"sell"_s))), kAskerMismatch);
  EXPECT_EQ(code(request(m_alice, kProcessSub, processBody(index, kCarol, 2, {}))), kDataError);
  // Only one question has been asked, so the next number belongs to none.
  EXPECT_EQ(code(request(m_alice, kProcessSub, processBody(index + 1, kCarol, 2, u"sell"_s))), kNoSuchQuestion);
  // This success also shows that the refused attempts above left the question open.
  EXPECT_EQ(code(request(m_alice, kProcessSub, processBody(index, kCarol, 2, u"Hold, 持有"_s))), 0u);
  // Bob is an addressee as well, but the first processing closes the question for all of them.
  EXPECT_EQ(code(request(m_bob, kProcessSub, processBody(index, kCarol, 1, {}))), kAlreadySolved);

  ASSERT_TRUE(m_carol.waitForPush(kProcessedPush));
  // Exactly one notice, so neither the refused attempts nor Bob's late one reached the asker.
  ASSERT_EQ(m_carol.pushes(kProcessedPush).size(), 1u);
  const QByteArray answer = m_carol.pushes(kProcessedPush).front().body;
  BodyReader answered(answer);
  EXPECT_EQ(answered.dword(), kAlice);
  EXPECT_EQ(answered.dword(), index);
  EXPECT_EQ(answered.byte(), 2);
  EXPECT_EQ(QString::fromUtf8(answered.text()), u"Hold, 持有"_s);
  EXPECT_NE(answered.dword(), 0u);
  EXPECT_TRUE(answered.ok());

  // Both lists hold it answered; the counts follow until the asker marks the answer read.
  for (auto [client, identity] : {std::pair{&m_carol, 0}, std::pair{&m_alice, 1}}) {
    const std::optional<Page> page = readPage(*request(*client, kListSub, listBody(BYTE(identity), {}), 0));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->indexes, std::vector<DWORD>{index});
    EXPECT_EQ(page->flags, std::vector<BYTE>{2});
    EXPECT_EQ(page->answers, std::vector<QString>{u"Hold, 持有"_s});
  }
  // The answer moved the count from Alice's open questions, 1 to 0, to Carol's unread processings,
  // 0 to 1; marking it read brings that back to 0.
  EXPECT_EQ(readCounts(*request(m_alice, kCountsSub, {}, 0)), std::pair(0u, 0u));
  EXPECT_EQ(readCounts(*request(m_carol, kCountsSub, {}, 0)), std::pair(1u, 0u));
  EXPECT_EQ(code(request(m_carol, kMarkReadSub, QByteArray(1, char(1)), 0)), 0u);
  EXPECT_EQ(readCounts(*request(m_carol, kCountsSub, {}, 0)), std::pair(0u, 0u));
}

TEST_F(PlatformQuestionsTest, AQuestionPutToOneAdministratorReachesOnlyThemAndOthersAreRefused) {
  const DWORD index = ask(m_carol, {.appointed = 1, .admin = kBob});
  ASSERT_NE(index, 0u);
  ASSERT_TRUE(m_bob.waitForPush(kNewQuestionPush));
  ASSERT_TRUE(m_alice.catchUp());
  EXPECT_TRUE(m_alice.pushes(kNewQuestionPush).empty());
  // Alice owns the group, yet a question put to Bob alone is not hers to process.
  EXPECT_EQ(code(request(m_alice, kProcessSub, processBody(index, kCarol, 1, {}))), kRightError);
  EXPECT_EQ(code(request(m_bob, kProcessSub, processBody(index, kCarol, 1, {}))), 0u);  // read, no text needed

  const struct {
    const char* what;
    RawClient& asker;
    Ask ask;
    DWORD group;
    DWORD refusal;
  } refused[] = {
      {"a plain member appointed", m_carol, {.appointed = 1, .admin = kCarol}, kMorningMarket, kAdminError},
      {"the asker appointed", m_alice, {.appointed = 1, .admin = kAlice}, kMorningMarket, kAdminError},
      {"no stock", m_carol, {.code = {}}, kMorningMarket, kDataError},
      {"no question", m_carol, {.description = {}}, kMorningMarket, kDataError},
      {"no such group", m_carol, {}, 50999, kRightError},
  };
  for (const auto& c : refused)
    EXPECT_EQ(code(request(c.asker, kAskSub, askBody(c.ask), c.group)), c.refusal) << c.what;
  // Five bytes hold the type and end inside the six-digit stock code, so the body is cut short.
  EXPECT_EQ(code(request(m_carol, kAskSub, askBody({}).left(5))), kDataError);
  // Identity 2 is neither asker nor addressee.
  EXPECT_EQ(code(request(m_carol, kListSub, listBody(2, {}), 0)), kDataError);
}

// Twelve questions are enough to spill onto a second page.
TEST_F(PlatformQuestionsTest, ListsComeInPagesJoinedByTheirCookies) {
  std::vector<DWORD> asked;
  for (int i = 0; i < 12; ++i) asked.push_back(ask(m_carol));
  // Sorted with no equal neighbours means strictly rising numbers.
  EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()) &&
              std::adjacent_find(asked.begin(), asked.end()) == asked.end());
  EXPECT_EQ(readCounts(*request(m_bob, kCountsSub, {}, 0)), std::pair(0u, 12u));

  std::vector<DWORD> listed;
  QByteArray cookie;
  int pages = 0;
  do {
    const std::optional<Page> page = readPage(*request(m_alice, kListSub, listBody(1, cookie), 0));
    ASSERT_TRUE(page);
    listed.insert(listed.end(), page->indexes.begin(), page->indexes.end());
    // The counter rises only when another page follows: the first page's cookie makes it 1, and
    // the second page's empty cookie ends the loop before it is raised again. The limit of 5 stops
    // a service that keeps returning cookies.
    cookie = page->cookie;
  } while (!cookie.isEmpty() && ++pages < 5);
  EXPECT_EQ(pages, 1);  // two pages
  // Equal lists show that no question is lost, repeated or reordered where the pages join.
  EXPECT_EQ(listed, asked);
  // Alice has asked nothing, so her own list is an empty page and not a refusal.
  const std::optional<Page> none = readPage(*request(m_alice, kListSub, listBody(0, {}), 0));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->indexes.empty());
  EXPECT_TRUE(none->cookie.isEmpty());
}

TEST_F(PlatformQuestionsTest, CurrentMicroBlogItemsAreOneEmptyBlockPerUser) {
  QByteArray body;
  testing_login::PutDword(body, 1);
  // The number of users that follow.
  testing_login::PutDword(body, 2);
  testing_login::PutDword(body, kAlice);
  testing_login::PutDword(body, kCarol);
  m_bob.send(kCurrentItems, 0, 0, body);
  const std::optional<QByteArray> reply = m_bob.answer(kCurrentItems);
  ASSERT_TRUE(reply);
  QByteArray expected(4, '\0');
  expected += '\0';  // no message
  // The count of 2, then each user's number followed by a 0 for no items, in the order asked.
  for (DWORD value : {2u, kAlice, 0u, kCarol, 0u}) testing_login::PutDword(expected, value);
  EXPECT_EQ(*reply, expected);

  // A count the body does not hold is refused, not read past the end.
  m_bob.send(kCurrentItems, 0, 0, body.left(12));
  EXPECT_EQ(code(m_bob.answer(kCurrentItems)), kDataError);
}

}  // namespace
}  // namespace platform_service
