// A stock question from asking to answer between two clients: Carol, a member of Alice's
// group without a role, opens the ask dialog from the group window's question button, picks a
// stock by its code from the drop-down and sends her question to all administrators; Alice's
// question centre lists it, she answers it through the row's reply link, and Carol's centre
// shows the answer in her own questions' row.
#include <algorithm>

#include <QJsonArray>

#include "client_fixture.h"
#include "scenario_controls.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

constexpr int kGroupToolBar = 59412;
constexpr int kGroupQuestionButton = 120009;
constexpr int kMainQuestionButton = 6316;
constexpr int kSearchEdit = 4007;
constexpr int kQuestionText = 712;
constexpr int kSend = 1;
constexpr int kQuestionTabs = 9007;
constexpr int kTabMyQuestions = 502;
constexpr int kAnswerText = 6302;
constexpr int kAnswerOk = 1;

class QuestionAnswerScenarioTest : public TwoClientsTest {
 protected:
  const QString groupWindow = u"Morning Market(50001)"_s;
  const QString askDialog = u"请输入您的问题-Morning Market(50001)"_s;
  const QString centre = u"问题盒子"_s;
  const QString answerDialog = u"回答问题"_s;
  const QString question = u"招商银行(600036)-Hold or sell?"_s;
  const QString answer = u"Hold it"_s;

  // The middle of the first drawn text `text` in the window.
  static std::optional<QPoint> drawnCentre(ClientProcess& client, const QString& window, const QString& text) {
    for (const QJsonValue& t : client.drawnTexts(window)) {
      if (t[u"text"].toString() != text) continue;
      const QJsonArray rect = t[u"rect"].toArray();
      return QPoint(rect[0].toInt() + rect[2].toInt() / 2, rect[1].toInt() + rect[3].toInt() / 2);
    }
    return std::nullopt;
  }
  // The centre's row of the question: its texts left to right; empty while not listed.
  QStringList row(ClientProcess& client) { return drawnLine(client, centre, kQuestionList, question); }
};

TEST_F(QuestionAnswerScenarioTest, AMembersQuestionIsAnsweredByTheGroupsOwner) {
  signInBoth(kAlice, kCarol);
  // The stock search reads the reference data a client fetches after signing in; each client
  // subscribes its quotes once it holds them.
  ASSERT_TRUE(m_peer.waitUntil([&] { return m_platform.lines(u"stock subscribe "_s).size() >= 2; }))
      << "the clients hold no stock data";

  // Carol asks from her group window.
  ASSERT_TRUE(mainWindowLists(m_peer, {kDemoGroup}));
  m_peer.selectTab(mainWindow(), kMainTabs, kTabGroups);
  ASSERT_TRUE(m_peer.waitUntil([&] { return m_peer.activateListItem(kDemoGroup); })) << "no group entry";
  ASSERT_TRUE(m_peer.waitUntil([&] { return m_peer.isShown(groupWindow); })) << "the group window does not open";
  m_peer.clickButton(groupWindow, kGroupToolBar, kGroupQuestionButton);
  ASSERT_TRUE(m_peer.waitUntil([&] { return m_peer.isShown(askDialog); })) << "no ask dialog";
  m_peer.type(askDialog, kSearchEdit, u"600036"_s);
  ASSERT_TRUE(m_peer.waitUntil([&] { return m_peer.isShown(u"StockSearchList"_s); })) << "no stock drop-down";
  // Enter where the user typed, in the search box, picks the drop-down's first hit.
  m_peer.press(askDialog, kSearchEdit, u"Return"_s);
  ASSERT_TRUE(m_peer.waitUntil([&] {
    return m_peer.control(askDialog, kSearchEdit).value(u"edit"_s).toString() == u"招商银行"_s;
  })) << "the stock is not picked";
  m_peer.type(askDialog, kQuestionText, u"Hold or sell?"_s);
  m_peer.click(askDialog, kSend);
  ASSERT_TRUE(m_platform.waitForLine(u"question "_s)) << "no question reached the service";
  const QStringList asked = m_platform.lines(u"question "_s).front().split(u' ');
  ASSERT_EQ(asked.size(), 4);
  EXPECT_EQ(asked[2], QString::number(kCarol.uin));
  EXPECT_EQ(asked[3], QString::number(kDemoGroup));
  EXPECT_TRUE(m_peer.waitUntil([&] { return !m_peer.isShown(askDialog); })) << "the ask dialog stays";

  // Alice's centre lists it, unanswered, and she answers through the row's link.
  m_client.click(mainWindow(), kMainQuestionButton);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(centre); })) << "Alice's centre does not open";
  ASSERT_TRUE(m_client.waitUntil([&] { return !row(m_client).isEmpty(); }))
      << "Alice's centre does not list the question";
  EXPECT_TRUE(row(m_client).contains(u"未处理"_s)) << row(m_client).join(u" | "_s).toStdString();
  const std::optional<QPoint> link = drawnCentre(m_client, centre, u"回复"_s);
  ASSERT_TRUE(link) << "the row has no reply link";
  m_client.clickAt(centre, *link);
  ASSERT_TRUE(m_client.waitUntil([&] { return m_client.isShown(answerDialog); })) << "no answer dialog";
  m_client.type(answerDialog, kAnswerText, answer);
  m_client.click(answerDialog, kAnswerOk);
  ASSERT_TRUE(m_platform.waitForLine(u"question-processed %1 %2 2"_s.arg(asked[1]).arg(kAlice.uin)))
      << "the answer did not reach the service";
  EXPECT_TRUE(m_client.waitUntil([&] { return row(m_client).contains(answer); }))
      << row(m_client).join(u" | "_s).toStdString();

  // Carol's centre shows the answer in her own question's row.
  m_peer.click(mainWindow(), kMainQuestionButton);
  ASSERT_TRUE(m_peer.waitUntil([&] { return m_peer.isShown(centre); })) << "Carol's centre does not open";
  m_peer.selectTab(centre, kQuestionTabs, kTabMyQuestions);
  EXPECT_TRUE(m_peer.waitUntil([&] { return row(m_peer).contains(answer); }))
      << "Carol's centre does not show the answer: " << row(m_peer).join(u" | "_s).toStdString();
}

}  // namespace
}  // namespace e2e
