// A long connection's configuration as tests watch it: what the callers set is kept in plain
// fields (the application, target Uin and manual-connect flag also read back), the facts of the session and its channel
// are fields the test sets; every other operation answers E_NOTIMPL.
#pragma once

#include "interfaces/long_connection_config.h"

namespace testing_stubs {

// Stands in for a connection's configuration object by backing part of ILongConnectionConfig with
// public fields. The setters that succeed write a field, which the test reads directly; the
// getters that succeed copy a field to the caller's out parameter. Setters and getters are not all
// paired, so a value accepted by a setter may be readable only through its field. The fields carry
// no lock and no change notice, so a getter answers whatever its field holds at that moment.
class FakeLongConnectionConfig final
    : public ComObject<FakeLongConnectionConfig, SingleThreadCount, ILongConnectionConfig> {
 public:
  // The braces zero the structure, so a read before SetAppGuid yields a defined value and not
  // leftover memory.
  GUID app{};
  // Kept by SetApplyType but not served by GetApplyType, which fails, so a test must look at this
  // field.
  WORD applyType = 0;
  DWORD target = 0;
  BOOL manualConnect = FALSE;
  BOOL realtimePreference = FALSE;
  // From here down the callers cannot change the fields: the matching setters either refuse, as
  // SetSessionId does, or are not overridden here. A test can fill them before or between calls
  // and count on them staying put.
  DWORD sessionId = 0;
  WORD targetLongCnnVer = 0;
  WORD targetVer = 0;
  DWORD targetInetIP = 0;
  int protocolType = 0;     // 0 TCP, 1 UDP
  WORD connectionType = 0;  // non-zero once a channel carries the connection
  int netType = 0;          // 0 LAN, 1 WAN

  HRESULT SetAppGuid(const GUID* value) override {
    // A null pointer is refused before the dereference, and the GUID from an earlier call stays in
    // place.
    if (!value) return E_INVALIDARG;
    app = *value;
    return S_OK;
  }
  HRESULT SetApplyType(WORD value) override {
    applyType = value;
    return S_OK;
  }
  HRESULT SetTargetUin(DWORD value) override {
    target = value;
    return S_OK;
  }
  HRESULT GetTargetUin(DWORD* value) override {
    // The same null rule as in give, written out: the caller's variable is written only when the
    // answer is S_OK.
    if (!value) return E_INVALIDARG;
    *value = target;
    return S_OK;
  }
  HRESULT SetManualConnect(BOOL value) override {
    // The BOOL is stored as given, without folding non-zero values to TRUE, so a 2 set here comes
    // back from GetManualConnect as 2.
    manualConnect = value;
    return S_OK;
  }
  HRESULT SetRealtimePreference(BOOL value) override {
    // Accepted and kept, though GetRealtimePreference fails: a caller that sets the preference
    // succeeds, while one that reads it back must cope with the error.
    realtimePreference = value;
    return S_OK;
  }
  HRESULT GetAppGuid(GUID* value) override { return give(value, app); }
  // The out parameter stays untouched on this failure; a caller that ignores the result goes on
  // with whatever its own variable held.
  HRESULT GetApplyType(WORD*) override { return E_NOTIMPL; }
  HRESULT GetSessionId(DWORD* value) override { return give(value, sessionId); }
  HRESULT GetManualConnect(BOOL* value) override { return give(value, manualConnect); }
  HRESULT SetPreferredProtocolType(BYTE) override { return E_NOTIMPL; }
  HRESULT SetRealtimeRecv(BOOL, WORD) override { return E_NOTIMPL; }
  HRESULT GetRealtimeRecv(BOOL*, WORD*) override { return E_NOTIMPL; }
  HRESULT GetRealtimePreference(BOOL*) override { return E_NOTIMPL; }
  HRESULT GetActive(BOOL*) override { return E_NOTIMPL; }
  HRESULT GetTargetLongCnnVer(WORD* value) override { return give(value, targetLongCnnVer); }
  HRESULT GetTargetVer(WORD* value) override { return give(value, targetVer); }
  HRESULT GetTargetRestrictedNetProtocol(WORD*) override { return E_NOTIMPL; }
  HRESULT GetTargetReserved(WORD*) override { return E_NOTIMPL; }
  HRESULT GetTargetInetIP(DWORD* value) override { return give(value, targetInetIP); }
  HRESULT GetTargetInetPort(WORD*) override { return E_NOTIMPL; }
  HRESULT GetTargetRestrictedChannelType(BYTE*) override { return E_NOTIMPL; }
  HRESULT GetTargetNetworkType(WORD*) override { return E_NOTIMPL; }
  HRESULT GetProtocolType(int* value) override { return give(value, protocolType); }
  HRESULT GetConnectionType(WORD* value) override { return give(value, connectionType); }
  HRESULT GetConnectionKind(int*) override { return E_NOTIMPL; }
  HRESULT GetNetType(int* value) override { return give(value, netType); }
  HRESULT SetTreatCnnBrokeAsCnnClose(BOOL) override { return E_NOTIMPL; }
  HRESULT GetTreatCnnBrokeAsCnnClose(BOOL*) override { return E_NOTIMPL; }
  HRESULT GetData(IBaseData**) override { return E_NOTIMPL; }
  HRESULT SetData(IBaseData*) override { return E_NOTIMPL; }
  HRESULT SetSessionId(DWORD) override { return E_NOTIMPL; }
  HRESULT GetAppGuidBuffer(IBuffer**) override { return E_NOTIMPL; }
  HRESULT GetPreferredProtocolType(BYTE*) override { return E_NOTIMPL; }
  HRESULT SetActive(BOOL) override { return E_NOTIMPL; }
  HRESULT CopyPeerHandShake(IBaseData*) override { return E_NOTIMPL; }
  HRESULT SetProtocolType(int) override { return E_NOTIMPL; }
  HRESULT SetConnectionType(WORD) override { return E_NOTIMPL; }
  HRESULT SetConnectionKind(int) override { return E_NOTIMPL; }
  HRESULT SetNetType(int) override { return E_NOTIMPL; }
  HRESULT SetCancelType(WORD) override { return E_NOTIMPL; }
  HRESULT SetHandShaked(BOOL) override { return E_NOTIMPL; }
  HRESULT GetHandShaked(BOOL*) override { return E_NOTIMPL; }
  HRESULT SetTargetInetIP(DWORD) override { return E_NOTIMPL; }
  // Does not share the field behind GetTargetInetIP: setting targetInetIP leaves this one failing.
  HRESULT GetTargetInetIPAgain(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetRestrictedChannelType(BYTE) override { return E_NOTIMPL; }
  HRESULT GetRestrictedChannelType(BYTE*) override { return E_NOTIMPL; }
  HRESULT SetRestrictedNetworkProtocol(WORD) override { return E_NOTIMPL; }
  HRESULT GetRestrictedNetworkProtocol(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetCreationalConfig(IBaseArray*) override { return E_NOTIMPL; }
  HRESULT GetCreationalConfig(IBaseArray**) override { return E_NOTIMPL; }
  HRESULT SetSwitchConfig(IBaseArray*) override { return E_NOTIMPL; }
  HRESULT GetSwitchConfig(IBaseArray**) override { return E_NOTIMPL; }
  HRESULT SetBackupChannelLimit(DWORD) override { return E_NOTIMPL; }
  HRESULT GetBackupChannelLimit(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetRecvPacketLossRateThreshold(BYTE) override { return E_NOTIMPL; }
  HRESULT GetRecvPacketLossRateThreshold(BYTE*) override { return E_NOTIMPL; }
  HRESULT SetSendPacketLossRateThreshold(BYTE) override { return E_NOTIMPL; }
  HRESULT GetSendPacketLossRateThreshold(BYTE*) override { return E_NOTIMPL; }
  HRESULT SetRecvFlowRateThreshold(DWORD) override { return E_NOTIMPL; }
  HRESULT GetRecvFlowRateThreshold(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetSendFlowRateThreshold(DWORD) override { return E_NOTIMPL; }
  HRESULT GetSendFlowRateThreshold(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetSendPLLossRate(BYTE) override { return E_NOTIMPL; }
  HRESULT GetSendPLLossRate(BYTE*) override { return E_NOTIMPL; }
  HRESULT SetRecvPLLossRate(BYTE) override { return E_NOTIMPL; }
  HRESULT GetRecvPLLossRate(BYTE*) override { return E_NOTIMPL; }
  HRESULT SetAvSendFlux(DWORD) override { return E_NOTIMPL; }
  HRESULT GetAvSendFlux(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetAvRecvFlux(DWORD) override { return E_NOTIMPL; }
  HRESULT GetAvRecvFlux(DWORD*) override { return E_NOTIMPL; }

 private:
  // Private, so a test cannot put the object on the stack or delete it directly; it has to live on
  // the heap and be let go through its reference count.
  ~FakeLongConnectionConfig() = default;
  // T is deduced from both arguments and must come out the same, so a field's type has to match
  // the interface's parameter: a WORD* with an int field does not compile. With sessionId at 7, a
  // valid pointer receives 7 and S_OK; a null pointer gets E_INVALIDARG and nothing is written.
  template <typename T>
  static HRESULT give(T* out, T value) {
    if (!out) return E_INVALIDARG;
    *out = value;
    return S_OK;
  }
};

}  // namespace testing_stubs
