#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "client_exit_request.h"
#include "testing/host/fake_instance_server.h"
#include "worker_wait.h"

namespace renewkit {
namespace {

class ClientExitRequest : public ::testing::Test {
 protected:
  ClientExitRequest() : m_saved(qgetenv("ZV_RUNTIME_DIR")) {
    qputenv("ZV_RUNTIME_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("run"))));
  }
  ~ClientExitRequest() override {
    if (m_saved.isNull())
      qunsetenv("ZV_RUNTIME_DIR");
    else
      qputenv("ZV_RUNTIME_DIR", m_saved);
  }
  QTemporaryDir m_dir;
  QByteArray m_saved;
};

TEST_F(ClientExitRequest, ReachesThePublishedWindowWithMessage1468) {
  EXPECT_FALSE(testing_upgrade::FinishBeside([] { return RequestClientExit(77); }));  // nobody listens
  // A running client as the upgrade program meets it: its instance socket in the test's runtime
  // folder, answering messages to the one window it published.
  testing_host::FakeInstanceServer client(std::vector<testing_host::FakeInstanceServer::Window>{{.id = 77}});
  ASSERT_TRUE(client.start());
  EXPECT_TRUE(testing_upgrade::FinishBeside([] { return RequestClientExit(77); }));
  EXPECT_FALSE(testing_upgrade::FinishBeside([] { return RequestClientExit(78); }));  // not published
  EXPECT_EQ(client.messages(), (std::vector<testing_host::FakeInstanceServer::Message>{{77u, 1468u}}));
}

}  // namespace
}  // namespace renewkit
