// The tables over connector kinds and connection types, the factory's choice of class, and
// the parameter record built from a long connection's configuration.
#include <gtest/gtest.h>

#include <memory>

#include "connectors/connector.h"
#include "connectors/tcp_connect_connectors.h"
#include "connectors/tcp_listen_connectors.h"
#include "long_connection_config.h"

namespace {

// One expected answer per table for a kind. A peerKind of 0 means that the lookup of the peer
// fails. The columns are independent: 500 to 503 are not known kinds and have no peer, yet they
// have a transport and a connection type.
struct KindRow {
  WORD kind;
  bool known;
  WORD peerKind;
  int protocolType;  // -1: no transport known
  int lan;
  int connectionType;  // -1: none
};

// The kinds' columns, the relay kinds and a few unknown numbers.
constexpr KindRow kKindRows[] = {
    {1, true, 4, 0, 1, 2},      {2, true, 8, 0, 0, 4},    {4, true, 1, 0, 1, 2},    {8, true, 2, 0, 0, 4},
    {16, true, 16, 1, 0, 3},    {32, true, 32, 1, 0, 3},  {64, true, 64, 1, 0, 3},  {128, true, 128, 1, 1, 1},
    {256, true, 256, 1, 0, 3},  {500, false, 0, 0, 0, 8}, {501, false, 0, 0, 0, 8}, {502, false, 0, 1, 0, 7},
    {503, false, 0, 1, 0, 7},   {0, false, 0, -1, 0, -1}, {3, false, 0, -1, 0, -1}, {600, false, 0, -1, 0, -1},
    {512, false, 0, -1, 0, -1},
};

TEST(ConnectorKinds, EveryTableAnswersByTheKindsColumns) {
  for (const KindRow& row : kKindRows) {
    SCOPED_TRACE(row.kind);
    EXPECT_EQ(IsKnownConnectorKind(row.kind), row.known);

    // 77 is no row's peer, so the comparison shows that a failed lookup overwrites the result with
    // 0 instead of leaving it as it was.
    WORD peer = 77;
    EXPECT_EQ(GetPeerConnectorKind(row.kind, peer), row.peerKind != 0);
    EXPECT_EQ(peer, row.peerKind);

    // -5 appears in no row. After a failed lookup the protocol must still be -5, so this table,
    // unlike the one for peers, leaves its result untouched when it fails.
    int protocol = -5;
    int lan = -5;
    EXPECT_EQ(GetConnectorTransport(row.kind, protocol, lan), row.protocolType >= 0);
    if (row.protocolType >= 0) {
      EXPECT_EQ(protocol, row.protocolType);
      EXPECT_EQ(lan, row.lan);
    } else {
      EXPECT_EQ(protocol, -5);
    }

    // The start value equals the table's mark for no connection type, so an unknown kind passes
    // only if the call writes nothing.
    int type = -1;
    ConnectorKindToConnectionType(row.kind, type);
    EXPECT_EQ(type, row.connectionType);  // unknown kinds leave it alone
  }
}

// This is not the exact reverse of the kinds' table: 503 maps to type 7 and 501 to type 8, but
// these types list only 502 and 500. Types 0, 5 and 6 add nothing. The vectors are compared
// element by element, so a changed order of trial fails too.
TEST(ConnectorKinds, ConnectionTypesListTheirKindsInOrderOfTrial) {
  const struct {
    int type;
    std::vector<WORD> kinds;
  } rows[] = {
      {1, {128}}, {2, {1, 4}}, {3, {16, 32, 64, 256}}, {4, {2, 8}}, {7, {502}}, {8, {500}}, {5, {}}, {0, {}}, {6, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    std::vector<WORD> kinds{9};  // appended to, never replaced
    ConnectionTypeToConnectorKinds(row.type, kinds);
    std::vector<WORD> expected{9};
    expected.insert(expected.end(), row.kinds.begin(), row.kinds.end());
    EXPECT_EQ(kinds, expected);
  }
}

// The class must depend on the kind alone here: 1 and 2 give the listening classes and 4 and 8 the
// connecting ones, whichever end is asked for. A dynamic_cast of a null pointer gives null, so a
// kind for which nothing was created fails the same checks.
TEST(ConnectorFactory, DirectTcpKindsIgnoreTheEndAndUnknownKindsGiveNothing) {
  for (const BOOL active : {FALSE, TRUE}) {
    SCOPED_TRACE(active);
    std::unique_ptr<CConDBase> lanListen(CreateConnector(1, active));
    std::unique_ptr<CConDBase> wanListen(CreateConnector(2, active));
    std::unique_ptr<CConDBase> lanConnect(CreateConnector(4, active));
    std::unique_ptr<CConDBase> wanConnect(CreateConnector(8, active));
    EXPECT_NE(dynamic_cast<CConDLanTcpL*>(lanListen.get()), nullptr);
    EXPECT_NE(dynamic_cast<CConDWanTcpL*>(wanListen.get()), nullptr);
    EXPECT_NE(dynamic_cast<CConDLanTcpC*>(lanConnect.get()), nullptr);
    EXPECT_NE(dynamic_cast<CConDWanTcpC*>(wanConnect.get()), nullptr);
    for (const WORD unknown : {0, 3, 600})
      EXPECT_EQ(std::unique_ptr<CConDBase>(CreateConnector(unknown, active)), nullptr) << unknown;
  }
}

// The owner the parameter record points at; nothing here makes it hear anything.
class SilentOwner final : public VConnectorCallback {
 public:
  void OnConnectorBindInfo(CConDBase*, DWORD, IBuffer**) override {}
  void OnConnectFinish(CConDBase*, DWORD, ILongCnnChannelSetup*) override {}
};

// A configuration with every value BuildConnectorParams reads.
ComPtr<CLongConnectionConfig> FullConfig(const GUID& app) {
  // The version goes in through the data object and the other values through setters. The next
  // test removes keys through the same object and sees the build fail, so GetData must hand out
  // the configuration's own store, not a copy.
  auto config = CLongConnectionConfig::Make();
  ComPtr<IBaseData> data;
  EXPECT_EQ(config->GetData(data.Put()), S_OK);
  EXPECT_EQ(config->SetSessionId(0x11223344), S_OK);
  EXPECT_EQ(config->SetTargetUin(20002), S_OK);
  EXPECT_EQ(config->SetActive(TRUE), S_OK);
  EXPECT_EQ(config->SetAppGuid(&app), S_OK);
  EXPECT_EQ(config->SetApplyType(3), S_OK);
  EXPECT_EQ(data->SetWord(LongCnnKey::kTargetLongCnnVer, 201), S_OK);
  EXPECT_EQ(config->SetTargetInetIP(0x0100007F), S_OK);
  return config;
}

TEST(ConnectorParamsTest, BuiltFromTheConfiguration) {
  constexpr GUID app = "{01020304-0506-0708-090A-0B0C0D0E0F10}"_guid;
  SilentOwner owner;
  ConnectorParams params;
  // The connection type comes from the argument, not from the configuration: 4 goes in here and is
  // expected back in dwConnectionType, while the apply type 3 comes from the configuration.
  ASSERT_TRUE(BuildConnectorParams(&owner, 4, FullConfig(app).get(), params));
  EXPECT_EQ(params.sink, &owner);
  EXPECT_EQ(params.dwTargetUin, 20002u);
  EXPECT_EQ(params.dwSessionId, 0x11223344u);
  EXPECT_EQ(params.bActive, 1u);
  EXPECT_EQ(params.AppGuid, app);
  EXPECT_EQ(params.wTargetLongCnnVer, 201u);
  EXPECT_EQ(params.dwTargetInetIP, 0x0100007Fu);
  EXPECT_EQ(params.wApplyType, 3u);
  EXPECT_EQ(params.reserved, 0u);
  EXPECT_EQ(params.dwConnectionType, 4u);
}

TEST(ConnectorParamsTest, AMissingRequiredValueFailsAndOptionalOnesFallBackToZero) {
  constexpr GUID app = "{01020304-0506-0708-090A-0B0C0D0E0F10}"_guid;
  SilentOwner owner;
  for (const LPCWSTR key : {LongCnnKey::kSessionId, LongCnnKey::kTargetUin, LongCnnKey::kActive, LongCnnKey::kAppGuid,
                            LongCnnKey::kApplyType}) {
    SCOPED_TRACE(QString::fromUtf16(key).toStdString());
    // A fresh, complete configuration for each key means that exactly one value is missing at a
    // time, so a failure can be put down to that key.
    auto config = FullConfig(app);
    ComPtr<IBaseData> data;
    ASSERT_EQ(config->GetData(data.Put()), S_OK);
    ASSERT_EQ(data->Remove(key, BVT_NONE), S_OK);
    ConnectorParams params;
    // The 5 is a marker: the configuration holds 20002, so a build that fills in the record before
    // it finds the gap would show here.
    params.dwTargetUin = 5;
    EXPECT_FALSE(BuildConnectorParams(&owner, 2, config.get(), params));
    EXPECT_EQ(params.dwTargetUin, 5u);  // untouched
  }

  auto config = FullConfig(app);
  ComPtr<IBaseData> data;
  ASSERT_EQ(config->GetData(data.Put()), S_OK);
  // Both optional values are removed at once, and the build must still succeed with zeros in their
  // place.
  ASSERT_EQ(data->Remove(LongCnnKey::kTargetLongCnnVer, BVT_NONE), S_OK);
  ASSERT_EQ(data->Remove(LongCnnKey::kTargetInetIP, BVT_NONE), S_OK);
  ConnectorParams params;
  ASSERT_TRUE(BuildConnectorParams(&owner, 2, config.get(), params));
  EXPECT_EQ(params.wTargetLongCnnVer, 0u);
  EXPECT_EQ(params.dwTargetInetIP, 0u);
  // A null configuration is refused like an incomplete one.
  EXPECT_FALSE(BuildConnectorParams(&owner, 2, nullptr, params));
}

}  // namespace
