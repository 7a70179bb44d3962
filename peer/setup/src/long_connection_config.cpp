/*
 * Keeps a long connection's settings in one keyed data object, m_data, which the constructor
 * creates and SetData can replace. The setters and getters pass through Write and Read, which
 * check that the object is there and then call the IBaseData member for the value's type. Values
 * come in through the setters, with a whole object given to SetData, or from the peer's handshake
 * body, which CopyPeerHandShake copies under the keys that the target getters read. That copy
 * depends on the active flag, so the flag must be stored first. GetData hands out the same object,
 * so its holders share the live state.
 */
#include "long_connection_config.h"

#include <cstring>

#include "port/answer_as.h"
#include "shared/buffer.h"

using namespace LongCnnKey;

namespace {

// 16 bytes: the length SetAppGuid stores and the one length GetAppGuid accepts.
constexpr DWORD kGuidSize = sizeof(GUID);

// The fields of a peer's handshake body and the keys they are kept under.
struct PeerFact {
  // The name in the peer's body. Its prefix agrees with the getter used later: w is read with
  // GetWord, dw with GetDword and c with GetByte, so a new row needs a getter of the same width.
  LPCWSTR field;
  // The key in m_data that the matching target getter reads.
  LPCWSTR key;
};
// These fields are copied whichever side is active, unlike the app GUID and the session id, which
// CopyPeerHandShake takes under a condition. A further unconditional field needs just a row here.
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

// The result is dropped because a constructor can't return it. While no data object is held, Read
// and Write answer E_FAIL, and a later SetData can still supply one.
CLongConnectionConfig::CLongConnectionConfig() { (void)BaseData::CreateData(m_data.Put()); }

CLongConnectionConfig::~CLongConnectionConfig() = default;

// The cast selects the ILongConnectionConfig table before the pointer is handed out; other
// identifiers go on to the base class.
HRESULT CLongConnectionConfig::QueryInterface(REFIID riid, void** object) {
  if (riid == kLongConnectionConfigOwnIid) return AnswerAs(static_cast<ILongConnectionConfig*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

// T is deduced from both the getter and the output pointer, so a getter of the wrong width doesn't
// compile. A null output is refused before the data object is looked at, and the getter's own
// result is passed back, with no default put in for a key that isn't set.
template <typename T>
HRESULT CLongConnectionConfig::Read(HRESULT (IBaseData::*getter)(LPCWSTR, T*), LPCWSTR key, T* value) {
  if (!value) return E_INVALIDARG;
  if (!m_data) return E_FAIL;
  return (m_data.get()->*getter)(key, value);
}

// The counterpart of Read: the setter's parameter type and the value must agree exactly. The value
// itself isn't checked, so setters that refuse some input do so before calling this.
template <typename T>
HRESULT CLongConnectionConfig::Write(HRESULT (IBaseData::*setter)(LPCWSTR, T), LPCWSTR key, T value) {
  if (!m_data) return E_FAIL;
  return (m_data.get()->*setter)(key, value);
}

// The GUID is stored as its 16 raw bytes in memory order, the form GetAppGuid copies back.
HRESULT CLongConnectionConfig::SetAppGuid(const GUID* app) {
  if (!app) return E_INVALIDARG;
  CBuffer bytes(app, kGuidSize);
  return Write(&IBaseData::SetMem, kAppGuid, bytes.GetBuffer());
}

// Any failure to read, a missing buffer and a buffer of the wrong length all give E_NOTFOUND, and
// the caller's GUID is left untouched.
HRESULT CLongConnectionConfig::GetAppGuid(GUID* app) {
  if (!app) return E_INVALIDARG;
  ComPtr<IBuffer> stored;
  if (FAILED(Read(&IBaseData::GetMem, kAppGuid, stored.Put())) || !stored) return E_NOTFOUND;
  CBuffer bytes;
  bytes = stored.get();
  // The bytes may come from a peer's handshake or from SetData, so their length isn't assured. A
  // 12-byte buffer, for example, stops here, before memcpy would read 4 bytes past its end.
  if (bytes.GetSize() != kGuidSize) return E_NOTFOUND;
  std::memcpy(app, bytes.GetData(), kGuidSize);
  return S_OK;
}

HRESULT CLongConnectionConfig::SetApplyType(WORD type) { return Write(&IBaseData::SetWord, kApplyType, type); }
HRESULT CLongConnectionConfig::GetApplyType(WORD* type) { return Read(&IBaseData::GetWord, kApplyType, type); }
// On the side that isn't active, CopyPeerHandShake can replace this value with the peer's session
// id.
HRESULT CLongConnectionConfig::GetSessionId(DWORD* sessionId) {
  return Read(&IBaseData::GetDword, kSessionId, sessionId);
}
HRESULT CLongConnectionConfig::SetTargetUin(DWORD uin) { return Write(&IBaseData::SetDword, kTargetUin, uin); }
HRESULT CLongConnectionConfig::GetTargetUin(DWORD* uin) { return Read(&IBaseData::GetDword, kTargetUin, uin); }
HRESULT CLongConnectionConfig::SetManualConnect(BOOL manual) {
  return Write(&IBaseData::SetBool, kManualConnect, manual);
}
HRESULT CLongConnectionConfig::GetManualConnect(BOOL* manual) {
  return Read(&IBaseData::GetBool, kManualConnect, manual);
}
// Kept under a key of its own: setting a preference doesn't change what GetProtocolType returns.
HRESULT CLongConnectionConfig::SetPreferredProtocolType(BYTE type) {
  return Write(&IBaseData::SetByte, kPreferredProtocolType, type);
}
HRESULT CLongConnectionConfig::SetRealtimePreference(BOOL realtime) {
  return Write(&IBaseData::SetBool, kRealtimePreference, realtime);
}

// The flag is written first and the command only if that succeeded. When the second write fails,
// the new flag stays beside the old command.
HRESULT CLongConnectionConfig::SetRealtimeRecv(BOOL realtime, WORD command) {
  const HRESULT result = Write(&IBaseData::SetBool, kRealtimeRecv, realtime);
  if (FAILED(result)) return result;
  return Write(&IBaseData::SetWord, kRealtimeRecvCmd, command);
}

HRESULT CLongConnectionConfig::GetRealtimeRecv(BOOL* realtime, WORD* command) {
  // Both pointers are checked up front, so a null command can't leave the flag already read out.
  if (!realtime || !command) return E_INVALIDARG;
  const HRESULT result = Read(&IBaseData::GetBool, kRealtimeRecv, realtime);
  if (FAILED(result)) return result;
  return Read(&IBaseData::GetWord, kRealtimeRecvCmd, command);
}

HRESULT CLongConnectionConfig::GetRealtimePreference(BOOL* realtime) {
  return Read(&IBaseData::GetBool, kRealtimePreference, realtime);
}
HRESULT CLongConnectionConfig::GetActive(BOOL* active) { return Read(&IBaseData::GetBool, kActive, active); }
HRESULT CLongConnectionConfig::GetTargetLongCnnVer(WORD* version) {
  return Read(&IBaseData::GetWord, kTargetLongCnnVer, version);
}
HRESULT CLongConnectionConfig::GetTargetVer(WORD* version) { return Read(&IBaseData::GetWord, kTargetVer, version); }
HRESULT CLongConnectionConfig::GetTargetRestrictedNetProtocol(WORD* protocol) {
  return Read(&IBaseData::GetWord, kTargetRestrictedNetProtocol, protocol);
}

// Answers 0 without consulting the data object, so it succeeds even when there is none.
HRESULT CLongConnectionConfig::GetTargetReserved(WORD* value) {
  if (!value) return E_INVALIDARG;
  *value = 0;
  return S_OK;
}

HRESULT CLongConnectionConfig::GetTargetInetIP(DWORD* ip) { return Read(&IBaseData::GetDword, kTargetInetIP, ip); }
HRESULT CLongConnectionConfig::GetTargetInetPort(WORD* port) {
  return Read(&IBaseData::GetWord, kTargetInetPort, port);
}
HRESULT CLongConnectionConfig::GetTargetRestrictedChannelType(BYTE* type) {
  return Read(&IBaseData::GetByte, kTargetRestrictedChannelType, type);
}
HRESULT CLongConnectionConfig::GetTargetNetworkType(WORD* type) {
  return Read(&IBaseData::GetWord, kTargetNetworkType, type);
}
HRESULT CLongConnectionConfig::GetProtocolType(int* type) { return Read(&IBaseData::GetInt, kProtocolType, type); }
HRESULT CLongConnectionConfig::GetConnectionType(WORD* type) {
  return Read(&IBaseData::GetWord, kConnectionType, type);
}
HRESULT CLongConnectionConfig::GetConnectionKind(int* kind) { return Read(&IBaseData::GetInt, kConnectionKind, kind); }
HRESULT CLongConnectionConfig::GetNetType(int* type) { return Read(&IBaseData::GetInt, kNetType, type); }
HRESULT CLongConnectionConfig::SetTreatCnnBrokeAsCnnClose(BOOL treat) {
  return Write(&IBaseData::SetBool, kTreatCnnBrokeAsCnnClose, treat);
}
HRESULT CLongConnectionConfig::GetTreatCnnBrokeAsCnnClose(BOOL* treat) {
  return Read(&IBaseData::GetBool, kTreatCnnBrokeAsCnnClose, treat);
}

// The temporary ComPtr takes a reference and Detach passes it to the caller, who must release it.
// No copy is made: changes through the returned pointer show in the getters here.
HRESULT CLongConnectionConfig::GetData(IBaseData** data) {
  if (!data) return E_INVALIDARG;
  if (!m_data) return E_FAIL;
  *data = ComPtr<IBaseData>(m_data).Detach();
  return S_OK;
}

// Null leaves the present object in place and gives S_OK, while a replacement gives S_FALSE. Both
// pass SUCCEEDED, so a caller who needs to know which happened must compare the value.
HRESULT CLongConnectionConfig::SetData(IBaseData* data) {
  if (!data) return S_OK;
  // Replaces the entire configuration without merging. Pointers given out earlier by GetData still
  // refer to the former object.
  m_data = data;
  return S_FALSE;
}

HRESULT CLongConnectionConfig::SetSessionId(DWORD sessionId) {
  return Write(&IBaseData::SetDword, kSessionId, sessionId);
}
HRESULT CLongConnectionConfig::GetAppGuidBuffer(IBuffer** app) { return Read(&IBaseData::GetMem, kAppGuid, app); }
HRESULT CLongConnectionConfig::GetPreferredProtocolType(BYTE* type) {
  return Read(&IBaseData::GetByte, kPreferredProtocolType, type);
}
HRESULT CLongConnectionConfig::SetActive(BOOL active) { return Write(&IBaseData::SetBool, kActive, active); }

// Takes over what the peer said about itself. It returns S_OK on every path, even when nothing was
// copied, so the result can't show whether the peer's facts arrived.
HRESULT CLongConnectionConfig::CopyPeerHandShake(IBaseData* peer) {
  BOOL active = FALSE;
  // Without a readable active flag the side's role is unknown, and the whole copy is skipped.
  if (!peer || !m_data || FAILED(m_data->GetBool(kActive, &active))) return S_OK;
  // The side that isn't active adopts the peer's app GUID and session id; the active side keeps
  // its own. The target's character type is then written as the opposite role: active 1 stores 0,
  // active 0 stores 1.
  if (!active) {
    (void)BaseData::CopyValue(peer, m_data.get(), u"buf16AppGuid", kAppGuid);
    (void)BaseData::CopyValue(peer, m_data.get(), u"dwSessionId", kSessionId);
  }
  (void)m_data->SetWord(kTargetCharacterType, WORD(active ? 0 : 1));
  // Each result is ignored, so a field that can't be copied doesn't hold back the ones after it.
  for (const PeerFact& fact : kPeerFacts) (void)BaseData::CopyValue(peer, m_data.get(), fact.field, fact.key);
  return S_OK;
}

HRESULT CLongConnectionConfig::SetProtocolType(int type) { return Write(&IBaseData::SetInt, kProtocolType, type); }
HRESULT CLongConnectionConfig::SetConnectionType(WORD type) {
  return Write(&IBaseData::SetWord, kConnectionType, type);
}
HRESULT CLongConnectionConfig::SetConnectionKind(int kind) { return Write(&IBaseData::SetInt, kConnectionKind, kind); }
HRESULT CLongConnectionConfig::SetNetType(int type) { return Write(&IBaseData::SetInt, kNetType, type); }
HRESULT CLongConnectionConfig::SetCancelType(WORD type) { return Write(&IBaseData::SetWord, kCancelType, type); }
HRESULT CLongConnectionConfig::SetHandShaked(BOOL handShaked) {
  return Write(&IBaseData::SetBool, kHandShaked, handShaked);
}
HRESULT CLongConnectionConfig::GetHandShaked(BOOL* handShaked) {
  return Read(&IBaseData::GetBool, kHandShaked, handShaked);
}
// Writes the same key that the peer's dwInetWANIP is copied to, so whichever comes later wins.
HRESULT CLongConnectionConfig::SetTargetInetIP(DWORD ip) { return Write(&IBaseData::SetDword, kTargetInetIP, ip); }
HRESULT CLongConnectionConfig::GetTargetInetIPAgain(DWORD* ip) { return GetTargetInetIP(ip); }
// This key is separate from the target's restricted channel type, which comes from the peer's
// handshake.
HRESULT CLongConnectionConfig::SetRestrictedChannelType(BYTE type) {
  return Write(&IBaseData::SetByte, kRestrictedChannelType, type);
}
HRESULT CLongConnectionConfig::GetRestrictedChannelType(BYTE* type) {
  return Read(&IBaseData::GetByte, kRestrictedChannelType, type);
}
HRESULT CLongConnectionConfig::SetRestrictedNetworkProtocol(WORD protocol) {
  return Write(&IBaseData::SetWord, kRestrictedNetworkProtocol, protocol);
}

HRESULT CLongConnectionConfig::GetRestrictedNetworkProtocol(DWORD* protocol) {
  if (!protocol) return E_INVALIDARG;
  *protocol = 0;
  // The value is stored as a WORD but handed out as a DWORD, so it is read into a WORD first and
  // widened: 0x0102 becomes 0x00000102. On failure the caller is left with 0.
  WORD stored = 0;
  const HRESULT result = Read(&IBaseData::GetWord, kRestrictedNetworkProtocol, &stored);
  if (SUCCEEDED(result)) *protocol = stored;
  return result;
}

// A null array is refused here, so this call can't be used to clear the entries.
HRESULT CLongConnectionConfig::SetCreationalConfig(IBaseArray* entries) {
  if (!entries) return E_INVALIDARG;
  return Write(&IBaseData::SetArray, kCreationalConfig, entries);
}
HRESULT CLongConnectionConfig::GetCreationalConfig(IBaseArray** entries) {
  return Read(&IBaseData::GetArray, kCreationalConfig, entries);
}
HRESULT CLongConnectionConfig::SetSwitchConfig(IBaseArray* entries) {
  if (!entries) return E_INVALIDARG;
  return Write(&IBaseData::SetArray, kSwitchConfig, entries);
}
HRESULT CLongConnectionConfig::GetSwitchConfig(IBaseArray** entries) {
  return Read(&IBaseData::GetArray, kSwitchConfig, entries);
}
HRESULT CLongConnectionConfig::SetBackupChannelLimit(DWORD limit) {
  return Write(&IBaseData::SetDword, kBackupChannelLimit, limit);
}
HRESULT CLongConnectionConfig::GetBackupChannelLimit(DWORD* limit) {
  return Read(&IBaseData::GetDword, kBackupChannelLimit, limit);
}
// Any byte from 0 to 255 is stored as given; no range is checked and nothing is compared with it
// here.
HRESULT CLongConnectionConfig::SetRecvPacketLossRateThreshold(BYTE rate) {
  return Write(&IBaseData::SetByte, kRecvPacketLossRateThreshold, rate);
}
HRESULT CLongConnectionConfig::GetRecvPacketLossRateThreshold(BYTE* rate) {
  return Read(&IBaseData::GetByte, kRecvPacketLossRateThreshold, rate);
}
HRESULT CLongConnectionConfig::SetSendPacketLossRateThreshold(BYTE rate) {
  return Write(&IBaseData::SetByte, kSendPacketLossRateThreshold, rate);
}
HRESULT CLongConnectionConfig::GetSendPacketLossRateThreshold(BYTE* rate) {
  return Read(&IBaseData::GetByte, kSendPacketLossRateThreshold, rate);
}
HRESULT CLongConnectionConfig::SetRecvFlowRateThreshold(DWORD rate) {
  return Write(&IBaseData::SetDword, kRecvFlowRateThreshold, rate);
}
HRESULT CLongConnectionConfig::GetRecvFlowRateThreshold(DWORD* rate) {
  return Read(&IBaseData::GetDword, kRecvFlowRateThreshold, rate);
}
HRESULT CLongConnectionConfig::SetSendFlowRateThreshold(DWORD rate) {
  return Write(&IBaseData::SetDword, kSendFlowRateThreshold, rate);
}
HRESULT CLongConnectionConfig::GetSendFlowRateThreshold(DWORD* rate) {
  return Read(&IBaseData::GetDword, kSendFlowRateThreshold, rate);
}
HRESULT CLongConnectionConfig::SetSendPLLossRate(BYTE rate) {
  return Write(&IBaseData::SetByte, kSendPLLossRate, rate);
}
HRESULT CLongConnectionConfig::GetSendPLLossRate(BYTE* rate) {
  return Read(&IBaseData::GetByte, kSendPLLossRate, rate);
}
HRESULT CLongConnectionConfig::SetRecvPLLossRate(BYTE rate) {
  return Write(&IBaseData::SetByte, kRecvPLLossRate, rate);
}
HRESULT CLongConnectionConfig::GetRecvPLLossRate(BYTE* rate) {
  return Read(&IBaseData::GetByte, kRecvPLLossRate, rate);
}
// Each call replaces the last figure, with no summing or averaging: 100 followed by 40 leaves 40.
HRESULT CLongConnectionConfig::SetAvSendFlux(DWORD flux) { return Write(&IBaseData::SetDword, kAvSendFlux, flux); }
HRESULT CLongConnectionConfig::GetAvSendFlux(DWORD* flux) { return Read(&IBaseData::GetDword, kAvSendFlux, flux); }
HRESULT CLongConnectionConfig::SetAvRecvFlux(DWORD flux) { return Write(&IBaseData::SetDword, kAvRecvFlux, flux); }
HRESULT CLongConnectionConfig::GetAvRecvFlux(DWORD* flux) { return Read(&IBaseData::GetDword, kAvRecvFlux, flux); }
