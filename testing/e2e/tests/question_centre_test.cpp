// The question centre as a user reaches it: the main window's question button opens it on
// the tab of questions to answer, one page, and a second press keeps the one window.
#include "client_fixture.h"
#include "scenario_controls.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kQuestionButton = 6316;
constexpr int kPageText = 720;

class QuestionCentreTest : public ClientTest {
 protected:
  const QString centre = u"问题盒子"_s;
};

TEST_F(QuestionCentreTest, TheQuestionButtonOpensTheCentre) {
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  m_client.click(mainWindow(), kQuestionButton);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(centre); })) << "the question centre does not open";
  EXPECT_TRUE(m_client.waitUntil([&] {
    return m_client.control(centre, kPageText).value(u"text"_s).toString() == u"1/1页"_s;
  })) << m_client.control(centre, kPageText).value(u"text"_s).toString().toStdString();
  EXPECT_FALSE(m_client.control(centre, kQuestionList).isEmpty());

  m_client.click(mainWindow(), kQuestionButton);
  EXPECT_TRUE(m_client.waitUntil([&] { return m_client.isShown(centre); }));
  ASSERT_TRUE(quitFromMainMenu());
}

}  // namespace
}  // namespace e2e
