// The own stocks across a restart: after the sign-in the client fetches the user's own-stock
// list from the service and keeps it; after a restart it asks for the list with the time stamp
// of the list it kept, and the service has nothing newer to send. (No window shows the own
// stocks yet, so the service's lines are what the test reads.)
#include "client_fixture.h"

using namespace Qt::StringLiterals;

namespace e2e {
namespace {

TEST_F(ClientTest, OwnStocksAreKeptAcrossARestart) {
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  ASSERT_TRUE(m_platform.waitForLine(u"own-stocks 10001 stamp 0 sent 3"_s)) << "the first list is fetched whole";

  ASSERT_TRUE(quitFromMainMenu());
  startClient();
  signIn(kAlice);
  ASSERT_TRUE(mainWindowLists({kBob.uin}));
  EXPECT_TRUE(m_platform.waitForLine(u"own-stocks 10001 stamp 1 current"_s)) << "the kept list is not asked for again";
}

}  // namespace
}  // namespace e2e
