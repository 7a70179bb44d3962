// The client a second launcher reaches a running instance's windows with: each answer is paired
// with its request.
#include <gtest/gtest.h>

#include "marshald/instance_client.h"
#include "port/messages.h"
#include "testing/host/fake_instance_server.h"
#include "testing/host/host_environment.h"

namespace {

// The instance socket lies in the private runtime folder of the test.
class InstanceClientTest : public testing_host::HostEnvironment {};

// A window busy past the caller's limit answers late: that answer is dropped, never taken for
// the answer to the next request (a late answer to the find message would send message 1333
// to the window asked next).
TEST_F(InstanceClientTest, AnAnswerThatComesLateIsNotTakenForTheNextOne) {
  testing_host::FakeInstanceServer running({{7, 111, true}, {8, 222, false}});
  ASSERT_TRUE(running.start());
  marshald::InstanceClient client;
  ASSERT_TRUE(client.Connect());
  EXPECT_EQ(client.Windows(), (std::vector<quint32>{7, 8}));
  // The answer is held until the next request comes, so this one runs out of time.
  EXPECT_EQ(client.SendMessage(7, WM_USER, QString(), 0, 0, 100), std::nullopt);
  EXPECT_EQ(client.SendMessage(8, WM_USER, QString(), 0, 0, 5000), LRESULT(222));
  EXPECT_EQ(client.Windows(), (std::vector<quint32>{7, 8}));
}

// A running client of another version answers in its own format: the caller learns which one,
// instead of reading that answer's fields as its own.
TEST_F(InstanceClientTest, AnInstanceOfAnotherFormatSaysWhichItSpeaks) {
  constexpr quint8 kOther = marshald::kInstanceFormat + 1;
  testing_host::FakeInstanceServer running({{7, 111, false}}, kOther);
  ASSERT_TRUE(running.start());
  marshald::InstanceClient client;
  ASSERT_TRUE(client.Connect());
  EXPECT_TRUE(client.Windows().empty());
  EXPECT_EQ(client.OtherFormat(), kOther);
  EXPECT_EQ(client.SendMessage(7, WM_USER, QString(), 0, 0, 5000), std::nullopt);
  EXPECT_TRUE(running.messages().empty());
}

}  // namespace
