// What the connector tests share: two signed-in clients, their parameters, an owner that
// records the reports of one connector, listen info and what a finished channel says.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>

#include "connectors/connector.h"
#include "interfaces/cs_processor.h"
#include "interfaces/im_center.h"
#include "interfaces/peer_channel.h"
#include "network/net_helper.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "testing/stubs/signed_in_services.h"

namespace connector_test {

constexpr DWORD kUinA = 10001;
constexpr DWORD kUinB = 20002;
constexpr DWORD kSession = 0x0A0B0C0D;
constexpr GUID kApp = "{0A1B2C3D-0000-1111-2222-333344445555}"_guid;

// Where a connector of the client signed in as `uin` finds its own Uin and, when given, the
// login server's request sender.
inline ServiceSource SignedInAs(DWORD uin, ICSSender* sender = nullptr) {
  return [signedIn = testing_stubs::SignedInServices(uin), sender = ComPtr<ICSSender>(sender)](
             REFIID riid, void** service) -> HRESULT {
    if (riid == uuidof<ICSSender>() && sender) return sender->QueryInterface(riid, service);
    return signedIn(riid, service);
  };
}

inline QByteArray Bytes(IBuffer* buffer) {
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!buffer || FAILED(buffer->GetData(&data)) || FAILED(buffer->GetSize(&size)) || !data) return {};
  return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

inline ComPtr<IBuffer> BufferOf(const QByteArray& bytes) {
  ComPtr<IBuffer> buffer;
  EXPECT_TRUE(BaseData::CreateBuffer(buffer.Put()));
  EXPECT_EQ(buffer->SetData(reinterpret_cast<const BYTE*>(bytes.constData()), DWORD(bytes.size())), S_OK);
  return buffer;
}

inline QByteArray ListenInfo(const char* address, WORD port) {
  const DWORD ip = UtilNetWorkHelper::StringToIP(QString::fromLatin1(address));
  QByteArray info(reinterpret_cast<const char*>(&ip), 4);
  return info.append(char(port >> 8)).append(char(port));
}

// The owner of one connector: records its reports and, like the channel manager, deletes the
// connector inside its final report.
class RecordingOwner final : public VConnectorCallback {
 public:
  struct BindInfo {
    DWORD error;
    std::optional<QByteArray> info;  // nothing: an empty holder
  };

  void OnConnectorBindInfo(CConDBase* from, DWORD error, IBuffer** info) override {
    EXPECT_EQ(from, connector.get());
    binds.push_back({error, info && *info ? std::optional(Bytes(*info)) : std::nullopt});
  }
  void OnConnectFinish(CConDBase* from, DWORD error, ILongCnnChannelSetup* pChannel) override {
    EXPECT_EQ(from, connector.get());
    finishes.push_back(error);
    channel = pChannel;
    connector.reset();
  }

  std::unique_ptr<CConDBase> connector;
  std::vector<BindInfo> binds;
  std::vector<DWORD> finishes;
  ComPtr<ILongCnnChannelSetup> channel;
};

inline ConnectorParams ParamsFor(VConnectorCallback* sink, DWORD targetUin, DWORD connectionType, DWORD active = 1) {
  ConnectorParams params;
  params.sink = sink;
  params.dwTargetUin = targetUin;
  params.dwSessionId = kSession;
  params.bActive = active;
  params.AppGuid = kApp;
  params.wTargetLongCnnVer = 201;
  params.dwConnectionType = connectionType;
  return params;
}

// What the channel a connector handed over says of its path; it has started and waits, Idle.
inline void ExpectChannel(ILongCnnChannelSetup* channel, int protocolType, WORD kind, int netType, DWORD targetUin,
                          WORD connectionType) {
  ASSERT_NE(channel, nullptr);
  ComPtr<IBaseData> info;
  ASSERT_EQ(channel->GetConnectionInfo(info.Put()), S_OK);
  WORD connectorId = 0;
  int protocol = -1;
  int net = -1;
  DWORD uin = 0;
  WORD type = 0;
  EXPECT_EQ(info->GetWord(u"wConnectorId", &connectorId), S_OK);
  EXPECT_EQ(info->GetInt(u"nProtocolType", &protocol), S_OK);
  EXPECT_EQ(info->GetInt(u"nNetType", &net), S_OK);
  EXPECT_EQ(info->GetDword(u"dwTargetUin", &uin), S_OK);
  EXPECT_EQ(info->GetWord(u"wConnectionType", &type), S_OK);
  EXPECT_EQ(connectorId, kind);
  EXPECT_EQ(protocol, protocolType);
  EXPECT_EQ(net, netType);
  EXPECT_EQ(uin, targetUin);
  EXPECT_EQ(type, connectionType);
  int state = -1;
  EXPECT_EQ(channel->GetState(&state), S_OK);
  EXPECT_EQ(state, ChannelState::kIdle);
}

}  // namespace connector_test
