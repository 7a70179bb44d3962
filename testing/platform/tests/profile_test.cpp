// The profile the local service holds for each user reaches a client through the information
// fetch, the user's own included: the fields asked for that the user has, and a refusal for a
// number that is nobody's.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

#include "contacts_area.h"
#include "demo_service.h"
#include "raw_client.h"
#include "service_numbers.h"
#include "testing/login/reply_writer.h"

using namespace Qt::StringLiterals;

namespace platform_service {
namespace {

constexpr WORD kRichInfoSub = 10;
constexpr WORD kName = 0x0102;
constexpr WORD kFace = 0x0103;
constexpr WORD kGender = 0x0104;
constexpr WORD kBirth = 0x0105;
constexpr WORD kCity = 0x010A;
constexpr WORD kEmail = 0x0302;

// One field of an answer: id, type code and value bytes.
using Field = std::tuple<WORD, BYTE, QByteArray>;

QByteArray dword(DWORD value) {
  QByteArray out;
  testing_login::PutDword(out, value);
  return out;
}

QByteArray fetchRequest(const std::vector<WORD>& ids) {
  QByteArray body;
  testing_login::PutWord(body, 0);  // no cookie: the first packet
  body.append(char(ids.size()));
  for (const WORD id : ids) testing_login::PutWord(body, id);
  return body;
}

struct Answer {
  DWORD code = 0;
  QByteArray cookie;
  std::vector<Field> fields;
};

// Reads a fetch answer as the client's codec does; nullopt when it is cut short.
std::optional<Answer> readAnswer(const QByteArray& body) {
  BodyReader reader(body);
  Answer answer;
  answer.code = reader.dword();
  (void)reader.text();
  if (answer.code != 0) return reader.ok() ? std::optional(answer) : std::nullopt;
  answer.cookie = reader.bytes(reader.word());
  for (int count = reader.byte(); count > 0; --count) {
    const WORD id = reader.word();
    const BYTE type = reader.byte();
    answer.fields.emplace_back(id, type, reader.bytes(reader.word()));
  }
  return reader.ok() ? std::optional(answer) : std::nullopt;
}

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testclient::StartDemoService(m_server);
    ASSERT_TRUE(m_server);
    m_server->addArea(std::make_unique<ContactsArea>());
    ASSERT_TRUE(m_server->listen(0, 0));
  }

  std::optional<PlatformServer> m_server;
  testclient::RawClient m_alice;
};

TEST_F(ProfileTest, AFetchAnswersTheAskedFieldsTheUserHasInOnePacket) {
  ASSERT_TRUE(m_alice.signIn(m_server->sessionPort(), u"alice"_s, u"alice123"_s));
  const std::vector<WORD> everything = {kCity, kFace, kGender, kBirth, kName, kEmail};
  const struct {
    const char* what;
    DWORD uin;
    std::vector<WORD> asked;
    std::vector<Field> expected;
  } cases[] = {
      {"the user's own profile",
       10001,
       everything,
       {{kCity, 2, dword(330100)},
        {kFace, 2, dword(0)},
        {kGender, 2, dword(2)},
        // 1990-03-25 as the seconds from 1970 to the start of that day.
        {kBirth, 3, dword(0) + dword(638323200)},
        {kName, 5, QByteArray("Alice Wang", 11)}}},
      {"a buddy's city alone", 10002, {kCity}, {{kCity, 2, dword(440300)}}},
      {"a user who gave no profile",
       10004,
       everything,
       {{kFace, 2, dword(0)}, {kName, 5, QByteArray("Dave Chen", 10)}}},
  };
  for (const auto& c : cases) {
    m_alice.send(kInfoCommand, kRichInfoSub, c.uin, fetchRequest(c.asked));
    const std::optional<QByteArray> body = m_alice.answer(kInfoCommand);
    ASSERT_TRUE(body) << c.what;
    const std::optional<Answer> answer = readAnswer(*body);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->code, 0u) << c.what;
    EXPECT_TRUE(answer->cookie.isEmpty()) << c.what;
    EXPECT_EQ(answer->fields, c.expected) << c.what;
  }

  m_alice.send(kInfoCommand, kRichInfoSub, 99999, fetchRequest(everything));
  const std::optional<QByteArray> refused = m_alice.answer(kInfoCommand);
  ASSERT_TRUE(refused);
  const std::optional<Answer> answer = readAnswer(*refused);
  ASSERT_TRUE(answer);
  EXPECT_NE(answer->code, 0u) << "a number that is nobody's";
}

}  // namespace
}  // namespace platform_service
