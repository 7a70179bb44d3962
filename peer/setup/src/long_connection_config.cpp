#include "long_connection_config.h"

#include <cstring>

#include "port/answer_as.h"
#include "shared/buffer.h"

using namespace LongCnnKey;

namespace {

constexpr DWORD kGuidSize = sizeof(GUID);

// The fields of a peer's handshake body and the keys they are kept under.
struct PeerFact {
  LPCWSTR field;
  LPCWSTR key;
};
constexpr PeerFact kPeerFacts[] = {
    {u"wLongCnnVer", kTargetLongCnnVer},
    {u"wVer", kTargetVer},
    {u"wRestrictedNetProtocol", kTargetRestrictedNetProtocol},
    {u"dwInetWANIP", kTargetInetIP},
    {u"wWANPort", kTargetInetPort},
    {u"cRestrictedChannelType", kTargetRestrictedChannelType},
    {u"wNetworkType", kTargetNetworkType},
};

}  // namespace

CLongConnectionConfig::CLongConnectionConfig() { (void)BaseData::CreateData(m_data.put()); }

CLongConnectionConfig::~CLongConnectionConfig() = default;

HRESULT CLongConnectionConfig::QueryInterface(REFIID riid, void** object) {
  if (riid == kLongConnectionConfigOwnIid) return AnswerAs(static_cast<ILongConnectionConfig*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

template <typename T>
HRESULT CLongConnectionConfig::read(HRESULT (IBaseData::*getter)(LPCWSTR, T*), LPCWSTR key, T* value) {
  if (!value) return E_INVALIDARG;
  if (!m_data) return E_FAIL;
  return (m_data.get()->*getter)(key, value);
}

template <typename T>
HRESULT CLongConnectionConfig::write(HRESULT (IBaseData::*setter)(LPCWSTR, T), LPCWSTR key, T value) {
  if (!m_data) return E_FAIL;
  return (m_data.get()->*setter)(key, value);
}

HRESULT CLongConnectionConfig::SetAppGuid(const GUID* app) {
  if (!app) return E_INVALIDARG;
  CBuffer bytes(app, kGuidSize);
  return write(&IBaseData::SetMem, kAppGuid, bytes.GetBuffer());
}

HRESULT CLongConnectionConfig::GetAppGuid(GUID* app) {
  if (!app) return E_INVALIDARG;
  ComPtr<IBuffer> stored;
  if (FAILED(read(&IBaseData::GetMem, kAppGuid, stored.put())) || !stored) return E_NOTFOUND;
  CBuffer bytes;
  bytes = stored.get();
  if (bytes.GetSize() != kGuidSize) return E_NOTFOUND;
  std::memcpy(app, bytes.GetData(), kGuidSize);
  return S_OK;
}

HRESULT CLongConnectionConfig::SetApplyType(WORD type) { return write(&IBaseData::SetWord, kApplyType, type); }
HRESULT CLongConnectionConfig::GetApplyType(WORD* type) { return read(&IBaseData::GetWord, kApplyType, type); }
HRESULT CLongConnectionConfig::GetSessionId(DWORD* sessionId) {
  return read(&IBaseData::GetDword, kSessionId, sessionId);
}
HRESULT CLongConnectionConfig::SetTargetUin(DWORD uin) { return write(&IBaseData::SetDword, kTargetUin, uin); }
HRESULT CLongConnectionConfig::GetTargetUin(DWORD* uin) { return read(&IBaseData::GetDword, kTargetUin, uin); }
HRESULT CLongConnectionConfig::SetManualConnect(BOOL manual) {
  return write(&IBaseData::SetBool, kManualConnect, manual);
}
HRESULT CLongConnectionConfig::GetManualConnect(BOOL* manual) {
  return read(&IBaseData::GetBool, kManualConnect, manual);
}
HRESULT CLongConnectionConfig::SetPreferredProtocolType(BYTE type) {
  return write(&IBaseData::SetByte, kPreferredProtocolType, type);
}
HRESULT CLongConnectionConfig::SetRealtimePreference(BOOL realtime) {
  return write(&IBaseData::SetBool, kRealtimePreference, realtime);
}

HRESULT CLongConnectionConfig::SetRealtimeRecv(BOOL realtime, WORD command) {
  const HRESULT result = write(&IBaseData::SetBool, kRealtimeRecv, realtime);
  if (FAILED(result)) return result;
  return write(&IBaseData::SetWord, kRealtimeRecvCmd, command);
}

HRESULT CLongConnectionConfig::GetRealtimeRecv(BOOL* realtime, WORD* command) {
  if (!realtime || !command) return E_INVALIDARG;
  const HRESULT result = read(&IBaseData::GetBool, kRealtimeRecv, realtime);
  if (FAILED(result)) return result;
  return read(&IBaseData::GetWord, kRealtimeRecvCmd, command);
}

HRESULT CLongConnectionConfig::GetRealtimePreference(BOOL* realtime) {
  return read(&IBaseData::GetBool, kRealtimePreference, realtime);
}
HRESULT CLongConnectionConfig::GetActive(BOOL* active) { return read(&IBaseData::GetBool, kActive, active); }
HRESULT CLongConnectionConfig::GetTargetLongCnnVer(WORD* version) {
  return read(&IBaseData::GetWord, kTargetLongCnnVer, version);
}
HRESULT CLongConnectionConfig::GetTargetVer(WORD* version) { return read(&IBaseData::GetWord, kTargetVer, version); }
HRESULT CLongConnectionConfig::GetTargetRestrictedNetProtocol(WORD* protocol) {
  return read(&IBaseData::GetWord, kTargetRestrictedNetProtocol, protocol);
}

HRESULT CLongConnectionConfig::GetTargetReserved(WORD* value) {
  if (!value) return E_INVALIDARG;
  *value = 0;
  return S_OK;
}

HRESULT CLongConnectionConfig::GetTargetInetIP(DWORD* ip) { return read(&IBaseData::GetDword, kTargetInetIP, ip); }
HRESULT CLongConnectionConfig::GetTargetInetPort(WORD* port) {
  return read(&IBaseData::GetWord, kTargetInetPort, port);
}
HRESULT CLongConnectionConfig::GetTargetRestrictedChannelType(BYTE* type) {
  return read(&IBaseData::GetByte, kTargetRestrictedChannelType, type);
}
HRESULT CLongConnectionConfig::GetTargetNetworkType(WORD* type) {
  return read(&IBaseData::GetWord, kTargetNetworkType, type);
}
HRESULT CLongConnectionConfig::GetProtocolType(int* type) { return read(&IBaseData::GetInt, kProtocolType, type); }
HRESULT CLongConnectionConfig::GetConnectionType(WORD* type) {
  return read(&IBaseData::GetWord, kConnectionType, type);
}
HRESULT CLongConnectionConfig::GetConnectionKind(int* kind) { return read(&IBaseData::GetInt, kConnectionKind, kind); }
HRESULT CLongConnectionConfig::GetNetType(int* type) { return read(&IBaseData::GetInt, kNetType, type); }
HRESULT CLongConnectionConfig::SetTreatCnnBrokeAsCnnClose(BOOL treat) {
  return write(&IBaseData::SetBool, kTreatCnnBrokeAsCnnClose, treat);
}
HRESULT CLongConnectionConfig::GetTreatCnnBrokeAsCnnClose(BOOL* treat) {
  return read(&IBaseData::GetBool, kTreatCnnBrokeAsCnnClose, treat);
}

HRESULT CLongConnectionConfig::GetData(IBaseData** data) {
  if (!data) return E_INVALIDARG;
  if (!m_data) return E_FAIL;
  *data = ComPtr<IBaseData>(m_data).detach();
  return S_OK;
}

HRESULT CLongConnectionConfig::SetData(IBaseData* data) {
  if (!data) return S_OK;
  m_data = data;
  return S_FALSE;
}

HRESULT CLongConnectionConfig::SetSessionId(DWORD sessionId) {
  return write(&IBaseData::SetDword, kSessionId, sessionId);
}
HRESULT CLongConnectionConfig::GetAppGuidBuffer(IBuffer** app) { return read(&IBaseData::GetMem, kAppGuid, app); }
HRESULT CLongConnectionConfig::GetPreferredProtocolType(BYTE* type) {
  return read(&IBaseData::GetByte, kPreferredProtocolType, type);
}
HRESULT CLongConnectionConfig::SetActive(BOOL active) { return write(&IBaseData::SetBool, kActive, active); }

HRESULT CLongConnectionConfig::CopyPeerHandShake(IBaseData* peer) {
  BOOL active = FALSE;
  if (!peer || !m_data || FAILED(m_data->GetBool(kActive, &active))) return S_OK;
  if (!active) {
    (void)BaseData::CopyValue(peer, m_data.get(), u"buf16AppGuid", kAppGuid);
    (void)BaseData::CopyValue(peer, m_data.get(), u"dwSessionId", kSessionId);
  }
  (void)m_data->SetWord(kTargetCharacterType, WORD(active ? 0 : 1));
  for (const PeerFact& fact : kPeerFacts) (void)BaseData::CopyValue(peer, m_data.get(), fact.field, fact.key);
  return S_OK;
}

HRESULT CLongConnectionConfig::SetProtocolType(int type) { return write(&IBaseData::SetInt, kProtocolType, type); }
HRESULT CLongConnectionConfig::SetConnectionType(WORD type) {
  return write(&IBaseData::SetWord, kConnectionType, type);
}
HRESULT CLongConnectionConfig::SetConnectionKind(int kind) { return write(&IBaseData::SetInt, kConnectionKind, kind); }
HRESULT CLongConnectionConfig::SetNetType(int type) { return write(&IBaseData::SetInt, kNetType, type); }
HRESULT CLongConnectionConfig::SetCancelType(WORD type) { return write(&IBaseData::SetWord, kCancelType, type); }
HRESULT CLongConnectionConfig::SetHandShaked(BOOL handShaked) {
  return write(&IBaseData::SetBool, kHandShaked, handShaked);
}
HRESULT CLongConnectionConfig::GetHandShaked(BOOL* handShaked) {
  return read(&IBaseData::GetBool, kHandShaked, handShaked);
}
HRESULT CLongConnectionConfig::SetTargetInetIP(DWORD ip) { return write(&IBaseData::SetDword, kTargetInetIP, ip); }
HRESULT CLongConnectionConfig::GetTargetInetIPAgain(DWORD* ip) { return GetTargetInetIP(ip); }
HRESULT CLongConnectionConfig::SetRestrictedChannelType(BYTE type) {
  return write(&IBaseData::SetByte, kRestrictedChannelType, type);
}
HRESULT CLongConnectionConfig::GetRestrictedChannelType(BYTE* type) {
  return read(&IBaseData::GetByte, kRestrictedChannelType, type);
}
HRESULT CLongConnectionConfig::SetRestrictedNetworkProtocol(WORD protocol) {
  return write(&IBaseData::SetWord, kRestrictedNetworkProtocol, protocol);
}

HRESULT CLongConnectionConfig::GetRestrictedNetworkProtocol(DWORD* protocol) {
  if (!protocol) return E_INVALIDARG;
  *protocol = 0;
  WORD stored = 0;
  const HRESULT result = read(&IBaseData::GetWord, kRestrictedNetworkProtocol, &stored);
  if (SUCCEEDED(result)) *protocol = stored;
  return result;
}

HRESULT CLongConnectionConfig::SetCreationalConfig(IBaseArray* entries) {
  if (!entries) return E_INVALIDARG;
  return write(&IBaseData::SetArray, kCreationalConfig, entries);
}
HRESULT CLongConnectionConfig::GetCreationalConfig(IBaseArray** entries) {
  return read(&IBaseData::GetArray, kCreationalConfig, entries);
}
HRESULT CLongConnectionConfig::SetSwitchConfig(IBaseArray* entries) {
  if (!entries) return E_INVALIDARG;
  return write(&IBaseData::SetArray, kSwitchConfig, entries);
}
HRESULT CLongConnectionConfig::GetSwitchConfig(IBaseArray** entries) {
  return read(&IBaseData::GetArray, kSwitchConfig, entries);
}
HRESULT CLongConnectionConfig::SetBackupChannelLimit(DWORD limit) {
  return write(&IBaseData::SetDword, kBackupChannelLimit, limit);
}
HRESULT CLongConnectionConfig::GetBackupChannelLimit(DWORD* limit) {
  return read(&IBaseData::GetDword, kBackupChannelLimit, limit);
}
HRESULT CLongConnectionConfig::SetRecvPacketLossRateThreshold(BYTE rate) {
  return write(&IBaseData::SetByte, kRecvPacketLossRateThreshold, rate);
}
HRESULT CLongConnectionConfig::GetRecvPacketLossRateThreshold(BYTE* rate) {
  return read(&IBaseData::GetByte, kRecvPacketLossRateThreshold, rate);
}
HRESULT CLongConnectionConfig::SetSendPacketLossRateThreshold(BYTE rate) {
  return write(&IBaseData::SetByte, kSendPacketLossRateThreshold, rate);
}
HRESULT CLongConnectionConfig::GetSendPacketLossRateThreshold(BYTE* rate) {
  return read(&IBaseData::GetByte, kSendPacketLossRateThreshold, rate);
}
HRESULT CLongConnectionConfig::SetRecvFlowRateThreshold(DWORD rate) {
  return write(&IBaseData::SetDword, kRecvFlowRateThreshold, rate);
}
HRESULT CLongConnectionConfig::GetRecvFlowRateThreshold(DWORD* rate) {
  return read(&IBaseData::GetDword, kRecvFlowRateThreshold, rate);
}
HRESULT CLongConnectionConfig::SetSendFlowRateThreshold(DWORD rate) {
  return write(&IBaseData::SetDword, kSendFlowRateThreshold, rate);
}
HRESULT CLongConnectionConfig::GetSendFlowRateThreshold(DWORD* rate) {
  return read(&IBaseData::GetDword, kSendFlowRateThreshold, rate);
}
HRESULT CLongConnectionConfig::SetSendPLLossRate(BYTE rate) {
  return write(&IBaseData::SetByte, kSendPLLossRate, rate);
}
HRESULT CLongConnectionConfig::GetSendPLLossRate(BYTE* rate) {
  return read(&IBaseData::GetByte, kSendPLLossRate, rate);
}
HRESULT CLongConnectionConfig::SetRecvPLLossRate(BYTE rate) {
  return write(&IBaseData::SetByte, kRecvPLLossRate, rate);
}
HRESULT CLongConnectionConfig::GetRecvPLLossRate(BYTE* rate) {
  return read(&IBaseData::GetByte, kRecvPLLossRate, rate);
}
HRESULT CLongConnectionConfig::SetAvSendFlux(DWORD flux) { return write(&IBaseData::SetDword, kAvSendFlux, flux); }
HRESULT CLongConnectionConfig::GetAvSendFlux(DWORD* flux) { return read(&IBaseData::GetDword, kAvSendFlux, flux); }
HRESULT CLongConnectionConfig::SetAvRecvFlux(DWORD flux) { return write(&IBaseData::SetDword, kAvRecvFlux, flux); }
HRESULT CLongConnectionConfig::GetAvRecvFlux(DWORD* flux) { return read(&IBaseData::GetDword, kAvRecvFlux, flux); }
