// The synchronised UDP connectors of kind 64. The active end (STUNR) pings the sync server,
// publishes a sync id, the server and its outside address, then, given the passive end's
// outside address, asks the login server to synchronise the session (22/11); it finishes on
// the passive end's Test32. The passive end (STUNE) pings the same server, publishes its
// outside address and finishes on the first Test31, answering it with Test32.
#pragma once

#include "connectors/syn_udp3_base.h"

struct IBaseData;
namespace peerway {
template <typename Owner>
class CCsReplyAdapter;
}  // namespace peerway

class ZV_TEST_API CConDSynUdp3R final : public CConDSynUdp3Base {
 public:
  explicit CConDSynUdp3R(ServiceSource services);
  ~CConDSynUdp3R() override;

  // First call: opens toward the sync server. Second call (outside address published): the
  // passive end's outside address from the listen info or "dwOutIP"/"wOutPort", then 22/11.
  BOOL Connect(ConnectorParams params, IBuffer** ppListenInfo, IBaseData* pSpecificParam) override;
  // Needs ppSyncInfo: "dwSynId", "dwSynServerIP" (as stored) and "wSynServerPort".
  BOOL GetAddress(QString& selfIP, WORD& selfPort, QString& targetIP, WORD& targetPort,
                  IBaseData** ppSyncInfo) override;

 private:
  BOOL Start(const ConnectorParams& params);
  BOOL RequestSync(IBuffer** ppListenInfo, IBaseData* pSpecificParam);
  void SendSyncRequest();
  HRESULT OnSyncReply(IBaseData* reply, IBaseData* request);
  HRESULT OnSyncTimeOut(IBaseData* request);

  void OnOutsideAddressKnown() override;
  void OnProbe(WORD test3Cmd, const QString& ip, WORD port) override;
  void LogBadProbe() const override;
  void LogPingRefused(DWORD code) const override;

  ComPtr<peerway::CCsReplyAdapter<CConDSynUdp3R>> m_replySink;
};

class ZV_TEST_API CConDSynUdp3E final : public CConDSynUdp3Base {
 public:
  explicit CConDSynUdp3E(ServiceSource services);

  // The active end's sync id, sync server and outside address from its 16-byte listen info
  // or from "dwSynId", "dwSynServerIP", "wSynServerPort", "dwOutIP" and "wOutPort".
  BOOL Connect(ConnectorParams params, IBuffer** ppListenInfo, IBaseData* pSpecificParam) override;

 private:
  [[nodiscard]] bool ReadSyncInfo(IBuffer* listenInfo, IBaseData* pSpecificParam);

  void OnOutsideAddressKnown() override;
  void OnProbe(WORD test3Cmd, const QString& ip, WORD port) override;
  void LogBadProbe() const override;
  void LogPingRefused(DWORD code) const override;
};
