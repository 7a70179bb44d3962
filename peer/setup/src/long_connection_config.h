// A long connection's configuration: every operation reads or writes one key of one data
// object, so the whole configuration can also travel as that data object.
#pragma once

#include "interfaces/long_connection_config.h"
#include "port/visibility.h"
#include "shared/base_data.h"

// Not every value has both halves here. The cancel type has a setter but no getter, and the
// target's versions have getters but no setters, since they arrive through CopyPeerHandShake or
// inside a data object. Such values can still be reached by key through GetData.
class ZV_TEST_API CLongConnectionConfig
    : public ComObject<CLongConnectionConfig, SingleThreadCount, ILongConnectionConfig> {
 public:
  CLongConnectionConfig();

  // Also answers under the long connection's own identifier, with the same table.
  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT SetAppGuid(const GUID* app) override;
  // Gives E_NOTFOUND unless exactly 16 bytes are stored; use GetAppGuidBuffer to get the stored
  // buffer whatever its length.
  HRESULT GetAppGuid(GUID* app) override;
  HRESULT SetApplyType(WORD type) override;
  HRESULT GetApplyType(WORD* type) override;
  HRESULT GetSessionId(DWORD* sessionId) override;
  HRESULT SetTargetUin(DWORD uin) override;
  HRESULT GetTargetUin(DWORD* uin) override;
  HRESULT SetManualConnect(BOOL manual) override;
  HRESULT GetManualConnect(BOOL* manual) override;
  HRESULT SetPreferredProtocolType(BYTE type) override;
  HRESULT SetRealtimePreference(BOOL realtime) override;
  HRESULT SetRealtimeRecv(BOOL realtime, WORD command) override;
  // Needs both pointers. If reading the command fails, the flag may already have been written to
  // the caller's variable.
  HRESULT GetRealtimeRecv(BOOL* realtime, WORD* command) override;
  HRESULT GetRealtimePreference(BOOL* realtime) override;
  HRESULT GetActive(BOOL* active) override;
  HRESULT GetTargetLongCnnVer(WORD* version) override;
  HRESULT GetTargetVer(WORD* version) override;
  HRESULT GetTargetRestrictedNetProtocol(WORD* protocol) override;
  HRESULT GetTargetReserved(WORD* value) override;
  HRESULT GetTargetInetIP(DWORD* ip) override;
  HRESULT GetTargetInetPort(WORD* port) override;
  HRESULT GetTargetRestrictedChannelType(BYTE* type) override;
  HRESULT GetTargetNetworkType(WORD* type) override;
  HRESULT GetProtocolType(int* type) override;
  HRESULT GetConnectionType(WORD* type) override;
  HRESULT GetConnectionKind(int* kind) override;
  HRESULT GetNetType(int* type) override;
  HRESULT SetTreatCnnBrokeAsCnnClose(BOOL treat) override;
  HRESULT GetTreatCnnBrokeAsCnnClose(BOOL* treat) override;
  // The caller receives a counted reference to the live object, not a snapshot.
  HRESULT GetData(IBaseData** data) override;
  // Shares the given object from then on rather than copying its values, so the giver's later
  // changes are seen here too.
  HRESULT SetData(IBaseData* data) override;
  HRESULT SetSessionId(DWORD sessionId) override;
  HRESULT GetAppGuidBuffer(IBuffer** app) override;
  HRESULT GetPreferredProtocolType(BYTE* type) override;
  HRESULT SetActive(BOOL active) override;
  // Call it once the active flag is set, by SetActive or through SetData; otherwise the peer's
  // fields may be passed over without an error.
  HRESULT CopyPeerHandShake(IBaseData* peer) override;
  HRESULT SetProtocolType(int type) override;
  HRESULT SetConnectionType(WORD type) override;
  HRESULT SetConnectionKind(int kind) override;
  HRESULT SetNetType(int type) override;
  HRESULT SetCancelType(WORD type) override;
  HRESULT SetHandShaked(BOOL handShaked) override;
  HRESULT GetHandShaked(BOOL* handShaked) override;
  HRESULT SetTargetInetIP(DWORD ip) override;
  // Gives the same answer as GetTargetInetIP, to which it forwards.
  HRESULT GetTargetInetIPAgain(DWORD* ip) override;
  HRESULT SetRestrictedChannelType(BYTE type) override;
  HRESULT GetRestrictedChannelType(BYTE* type) override;
  HRESULT SetRestrictedNetworkProtocol(WORD protocol) override;
  // Takes a DWORD although its setter takes a WORD, so the upper 16 bits come back as 0.
  HRESULT GetRestrictedNetworkProtocol(DWORD* protocol) override;
  HRESULT SetCreationalConfig(IBaseArray* entries) override;
  HRESULT GetCreationalConfig(IBaseArray** entries) override;
  HRESULT SetSwitchConfig(IBaseArray* entries) override;
  HRESULT GetSwitchConfig(IBaseArray** entries) override;
  HRESULT SetBackupChannelLimit(DWORD limit) override;
  HRESULT GetBackupChannelLimit(DWORD* limit) override;
  HRESULT SetRecvPacketLossRateThreshold(BYTE rate) override;
  HRESULT GetRecvPacketLossRateThreshold(BYTE* rate) override;
  HRESULT SetSendPacketLossRateThreshold(BYTE rate) override;
  HRESULT GetSendPacketLossRateThreshold(BYTE* rate) override;
  HRESULT SetRecvFlowRateThreshold(DWORD rate) override;
  HRESULT GetRecvFlowRateThreshold(DWORD* rate) override;
  HRESULT SetSendFlowRateThreshold(DWORD rate) override;
  HRESULT GetSendFlowRateThreshold(DWORD* rate) override;
  HRESULT SetSendPLLossRate(BYTE rate) override;
  HRESULT GetSendPLLossRate(BYTE* rate) override;
  HRESULT SetRecvPLLossRate(BYTE rate) override;
  HRESULT GetRecvPLLossRate(BYTE* rate) override;
  HRESULT SetAvSendFlux(DWORD flux) override;
  HRESULT GetAvSendFlux(DWORD* flux) override;
  HRESULT SetAvRecvFlux(DWORD flux) override;
  HRESULT GetAvRecvFlux(DWORD* flux) override;

 protected:
  // Protected, so outside code can't delete the object directly and must release its references
  // instead.
  ~CLongConnectionConfig() override;

 private:
  // The bodies of both templates are in the source file, so they can be used only there; a call
  // from another source file wouldn't link.
  template <typename T>
  HRESULT Read(HRESULT (IBaseData::*getter)(LPCWSTR, T*), LPCWSTR key, T* value);
  template <typename T>
  HRESULT Write(HRESULT (IBaseData::*setter)(LPCWSTR, T), LPCWSTR key, T value);

  // The object's only data member, so nothing cached needs refreshing when SetData replaces it. It
  // can be null, which is why Read and Write test it before each use.
  ComPtr<IBaseData> m_data;
};
