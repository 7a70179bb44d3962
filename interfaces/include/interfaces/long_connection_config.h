// The configuration of a long connection: a typed view over one data object, with the keys
// that the application, the connection, the handshake, the channel manager and the smart
// channel share.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IBuffer;

inline constexpr CLSID CLSID_CLongConnectionConfig = "{5975757C-5684-478B-8225-FFB4A79E2347}"_guid;

// The keys of the configuration's data object.
namespace LongCnnKey {
// Application keys.
inline constexpr char16_t kAppGuid[] = u"buf16AppGuid_LONGCNN_APP_CFG";
inline constexpr char16_t kApplyType[] = u"wApplyType_LONGCNN_APP_CFG";
inline constexpr char16_t kPreferredProtocolType[] = u"cPreferredProtocolType_LONGCNN_APP_CFG";
inline constexpr char16_t kRealtimePreference[] = u"bRealtimePreference_LONGCNN_APP_CFG";
inline constexpr char16_t kRealtimeRecv[] = u"bRealtimeRecv_LONGCNN_APP_CFG";
inline constexpr char16_t kRealtimeRecvCmd[] = u"wRealtimeRecvCmd_LONGCNN_APP_CFG";
inline constexpr char16_t kRestrictedChannelType[] = u"cRestrictedChannelType_LONGCNN_APP_CFG";
inline constexpr char16_t kRestrictedNetworkProtocol[] = u"wRestrictedNetworkProtocol_LONGCNN_APP_CFG";
// Session keys.
inline constexpr char16_t kSessionId[] = u"dwSessionId_LONGCNN_SES_CFG";
inline constexpr char16_t kTargetUin[] = u"dwTargetUin_LONGCNN_SES_CFG";
inline constexpr char16_t kManualConnect[] = u"bManualConnect_LONGCNN_SES_CFG";
inline constexpr char16_t kActive[] = u"bActive_LONGCNN_SES_CFG";
inline constexpr char16_t kHandShaked[] = u"bHandShaked_LONGCNN_SES_CFG";
inline constexpr char16_t kTreatCnnBrokeAsCnnClose[] = u"bTreatCnnBrokeAsCnnClose_LONGCNN_SES_CFG";
inline constexpr char16_t kTargetCharacterType[] = u"wTargetCharacterType_LONGCNN_SES_CFG";
inline constexpr char16_t kTargetLongCnnVer[] = u"wTargetLongCnnVer_LONGCNN_SES_CFG";
inline constexpr char16_t kTargetVer[] = u"wTargetVer_LONGCNN_SES_CFG";
inline constexpr char16_t kTargetRestrictedNetProtocol[] = u"wTargetRestrictedNetProtocol_LONGCNN_SES_CFG";
inline constexpr char16_t kTargetInetIP[] = u"dwTargetInetIP_LONGCNN_SES_CFG";
inline constexpr char16_t kTargetInetPort[] = u"wTargetInetPort_LONGCNN_SES_CFG";
inline constexpr char16_t kTargetRestrictedChannelType[] = u"cTargetRestrictedChannelType_LONGCNN_SES_CFG";
inline constexpr char16_t kTargetNetworkType[] = u"wTargetNetworkType_LONGCNN_SES_CFG";
inline constexpr char16_t kCreationalConfig[] = u"arCreationalConfig_LONGCNN_SES_CFG";
inline constexpr char16_t kSwitchConfig[] = u"arSwitchConfig_LONGCNN_SES_CFG";
inline constexpr char16_t kBackupChannelLimit[] = u"dwBackupChannelLimit_LONGCNN_SES_CFG";
inline constexpr char16_t kRecvPacketLossRateThreshold[] = u"cRecvPacketLossRateThreshold_LONGCNN_SES_CFG";
inline constexpr char16_t kSendPacketLossRateThreshold[] = u"cSendPacketLossRateThreshold_LONGCNN_SES_CFG";
inline constexpr char16_t kRecvFlowRateThreshold[] = u"dwRecvFlowRateThreshold_LONGCNN_SES_CFG";
inline constexpr char16_t kSendFlowRateThreshold[] = u"dwSendFlowRateThreshold_LONGCNN_SES_CFG";
// Facts of the channel in use and of the connection's end.
inline constexpr char16_t kProtocolType[] = u"nProtocolType";
inline constexpr char16_t kConnectionType[] = u"wConnectionType";
inline constexpr char16_t kConnectionKind[] = u"nConnectionKind";
inline constexpr char16_t kNetType[] = u"nNetType";
inline constexpr char16_t kCancelType[] = u"wCancelType";
inline constexpr char16_t kSendPLLossRate[] = u"cSendPLLossRate";
inline constexpr char16_t kRecvPLLossRate[] = u"cRecvPLLossRate";
inline constexpr char16_t kAvSendFlux[] = u"dwAvSendFlux";
inline constexpr char16_t kAvRecvFlux[] = u"dwAvRecvFlux";
// One connector entry of the creational and switch arrays.
inline constexpr char16_t kEntryType[] = u"wType_CNN_SES_CFG_LONGCNN";
inline constexpr char16_t kEntryPriority[] = u"nPriority_CNN_SES_CFG_LONGCNN";
inline constexpr char16_t kEntryDelay[] = u"dwDelay_CNN_SES_CFG_LONGCNN";
inline constexpr char16_t kEntryNeedBackup[] = u"bNeedBackup_CNN_SES_CFG_LONGCNN";
// Notices between the channel manager and the smart channel.
inline constexpr char16_t kNoticeSessionId[] = u"dwSessionId_LONGCNN_CNN_B4_HS";
inline constexpr char16_t kNoticeResult[] = u"dwResult_LONGCNN_CNN_B4_HS";
inline constexpr char16_t kNoticeConnectorId[] = u"wConnectorId_LONGCNN_CNN_B4_HS";
inline constexpr char16_t kNoticeBindInfo[] = u"bufBindInfo_LONGCNN_CNN_B4_HS";
inline constexpr char16_t kFeedbackChannel[] = u"iLongCnnChannel_CHNMGR_GETCHN_FEEDBACK";
inline constexpr char16_t kFeedbackFailedConnectorType[] = u"wFailedConnectorType_CHNMGR_GETCHN_FEEDBACK";
inline constexpr char16_t kHireErrorCode[] = u"cErrcode_CHNMGR_CHANNEL_HIRE";
}  // namespace LongCnnKey

// "dwResult_LONGCNN_CNN_B4_HS": connector information ready for the handshake.
inline constexpr DWORD kConnectorInfoReady = 2;

// Connector types of the connector entries ("wConnectionType"); odd ones are UDP, even TCP.
namespace LongCnnConnectorType {
inline constexpr WORD kLanUdp = 1;
inline constexpr WORD kLanTcp = 2;
inline constexpr WORD kWanUdp = 3;
inline constexpr WORD kWanTcp = 4;
inline constexpr WORD kRelayUdp = 7;
inline constexpr WORD kRelayTcp = 8;
}  // namespace LongCnnConnectorType

// "wCancelType" values.
namespace LongCnnCancelType {
inline constexpr WORD kByApplication = 1;
inline constexpr WORD kConnectorsTimedOut = 3;
}  // namespace LongCnnCancelType

// Getters answer E_INVALIDARG for a null output and otherwise the data object's result (a
// missing key leaves the output unchanged); setters answer the data object's result.
struct ZV_INTERFACE ILongConnectionConfig : IUnknown {
  // The identifier `ILongConnection::GetConfig` hands out.
  static constexpr IID iid = "{2BF15C1A-3F56-41D7-8675-FD268C61CB04}"_guid;
  virtual HRESULT SetAppGuid(const GUID* app) = 0;
  // 0x80070490 when the value is missing or not 16 bytes long.
  virtual HRESULT GetAppGuid(GUID* app) = 0;
  virtual HRESULT SetApplyType(WORD type) = 0;
  virtual HRESULT GetApplyType(WORD* type) = 0;
  virtual HRESULT GetSessionId(DWORD* sessionId) = 0;
  virtual HRESULT SetTargetUin(DWORD uin) = 0;
  virtual HRESULT GetTargetUin(DWORD* uin) = 0;
  virtual HRESULT SetManualConnect(BOOL manual) = 0;
  virtual HRESULT GetManualConnect(BOOL* manual) = 0;
  virtual HRESULT SetPreferredProtocolType(BYTE type) = 0;
  virtual HRESULT SetRealtimePreference(BOOL realtime) = 0;
  virtual HRESULT SetRealtimeRecv(BOOL realtime, WORD command) = 0;
  virtual HRESULT GetRealtimeRecv(BOOL* realtime, WORD* command) = 0;
  virtual HRESULT GetRealtimePreference(BOOL* realtime) = 0;
  virtual HRESULT GetActive(BOOL* active) = 0;
  virtual HRESULT GetTargetLongCnnVer(WORD* version) = 0;
  virtual HRESULT GetTargetVer(WORD* version) = 0;
  virtual HRESULT GetTargetRestrictedNetProtocol(WORD* protocol) = 0;
  // Always 0.
  virtual HRESULT GetTargetReserved(WORD* value) = 0;
  virtual HRESULT GetTargetInetIP(DWORD* ip) = 0;
  virtual HRESULT GetTargetInetPort(WORD* port) = 0;
  virtual HRESULT GetTargetRestrictedChannelType(BYTE* type) = 0;
  virtual HRESULT GetTargetNetworkType(WORD* type) = 0;
  virtual HRESULT GetProtocolType(int* type) = 0;
  virtual HRESULT GetConnectionType(WORD* type) = 0;
  virtual HRESULT GetConnectionKind(int* kind) = 0;
  virtual HRESULT GetNetType(int* type) = 0;
  virtual HRESULT SetTreatCnnBrokeAsCnnClose(BOOL treat) = 0;
  virtual HRESULT GetTreatCnnBrokeAsCnnClose(BOOL* treat) = 0;
  virtual HRESULT GetData(IBaseData** data) = 0;
  // Null keeps the current object (S_OK); another replaces it (S_FALSE).
  virtual HRESULT SetData(IBaseData* data) = 0;
  virtual HRESULT SetSessionId(DWORD sessionId) = 0;
  virtual HRESULT GetAppGuidBuffer(IBuffer** app) = 0;
  virtual HRESULT GetPreferredProtocolType(BYTE* type) = 0;
  virtual HRESULT SetActive(BOOL active) = 0;
  // Copies the peer's facts out of its decoded handshake body.
  virtual HRESULT CopyPeerHandShake(IBaseData* peer) = 0;
  virtual HRESULT SetProtocolType(int type) = 0;
  virtual HRESULT SetConnectionType(WORD type) = 0;
  virtual HRESULT SetConnectionKind(int kind) = 0;
  virtual HRESULT SetNetType(int type) = 0;
  virtual HRESULT SetCancelType(WORD type) = 0;
  virtual HRESULT SetHandShaked(BOOL handShaked) = 0;
  virtual HRESULT GetHandShaked(BOOL* handShaked) = 0;
  virtual HRESULT SetTargetInetIP(DWORD ip) = 0;
  // The same as GetTargetInetIP, in the slot after SetTargetInetIP.
  virtual HRESULT GetTargetInetIPAgain(DWORD* ip) = 0;
  virtual HRESULT SetRestrictedChannelType(BYTE type) = 0;
  virtual HRESULT GetRestrictedChannelType(BYTE* type) = 0;
  virtual HRESULT SetRestrictedNetworkProtocol(WORD protocol) = 0;
  // The output is 0 when nothing is stored.
  virtual HRESULT GetRestrictedNetworkProtocol(DWORD* protocol) = 0;
  virtual HRESULT SetCreationalConfig(IBaseArray* entries) = 0;
  virtual HRESULT GetCreationalConfig(IBaseArray** entries) = 0;
  virtual HRESULT SetSwitchConfig(IBaseArray* entries) = 0;
  virtual HRESULT GetSwitchConfig(IBaseArray** entries) = 0;
  virtual HRESULT SetBackupChannelLimit(DWORD limit) = 0;
  virtual HRESULT GetBackupChannelLimit(DWORD* limit) = 0;
  virtual HRESULT SetRecvPacketLossRateThreshold(BYTE rate) = 0;
  virtual HRESULT GetRecvPacketLossRateThreshold(BYTE* rate) = 0;
  virtual HRESULT SetSendPacketLossRateThreshold(BYTE rate) = 0;
  virtual HRESULT GetSendPacketLossRateThreshold(BYTE* rate) = 0;
  virtual HRESULT SetRecvFlowRateThreshold(DWORD rate) = 0;
  virtual HRESULT GetRecvFlowRateThreshold(DWORD* rate) = 0;
  virtual HRESULT SetSendFlowRateThreshold(DWORD rate) = 0;
  virtual HRESULT GetSendFlowRateThreshold(DWORD* rate) = 0;
  virtual HRESULT SetSendPLLossRate(BYTE rate) = 0;
  virtual HRESULT GetSendPLLossRate(BYTE* rate) = 0;
  virtual HRESULT SetRecvPLLossRate(BYTE rate) = 0;
  virtual HRESULT GetRecvPLLossRate(BYTE* rate) = 0;
  virtual HRESULT SetAvSendFlux(DWORD flux) = 0;
  virtual HRESULT GetAvSendFlux(DWORD* flux) = 0;
  virtual HRESULT SetAvRecvFlux(DWORD flux) = 0;
  virtual HRESULT GetAvRecvFlux(DWORD* flux) = 0;

 protected:
  ~ILongConnectionConfig() = default;
};

// The same table under the identifier the long connection uses for its own configuration.
inline constexpr IID kLongConnectionConfigOwnIid = "{7EB8A8AE-B02C-4FB7-A8E8-459F347AD020}"_guid;
