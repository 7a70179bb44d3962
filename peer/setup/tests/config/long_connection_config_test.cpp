// The long connection's configuration: each operation reaches its own key with its own type,
// missing values leave outputs alone, the application GUID must be 16 bytes, and a peer's
// handshake is copied by side.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "long_connection_config.h"
#include "shared/buffer.h"

namespace {

using Config = ILongConnectionConfig;

// One typed operation pair (or a getter alone, whose value the test writes into the data
// object) and the key and type it must use.
struct Field {
  // Shown in the failure messages, since all rows run through the same test body.
  const char* name;
  LPCWSTR key;
  BaseValueType type;
  // Left empty in rows that have no setter; the test then calls setDirect instead.
  std::function<HRESULT(Config&)> set;           // writes the row's value
  std::function<HRESULT(Config&, bool)> get;     // reads it back (into null when asked) and checks it
  std::function<HRESULT(IBaseData&)> setDirect;  // for getters without a setter
};

// Builds a row from a setter and a getter given as member pointers. The lambdas capture by value
// because they run long after the arguments are gone. Callers name T explicitly, so a plain
// literal such as 3 becomes a BYTE or WORD and the member pointers must match that type.
template <typename T>
Field pair(const char* name, LPCWSTR key, BaseValueType type, HRESULT (Config::*set)(T), HRESULT (Config::*get)(T*),
           T value) {
  return {name,
          key,
          type,
          [=](Config& config) { return (config.*set)(value); },
          [=](Config& config, bool nullOutput) {
            if (nullOutput) return (config.*get)(nullptr);
            // Starting from T{} lets one check serve both outcomes: the row's value after success,
            // and an untouched zero after failure. A row's value must therefore not be zero, or
            // the two could not be told apart.
            T read{};
            const HRESULT result = (config.*get)(&read);
            EXPECT_EQ(read, SUCCEEDED(result) ? value : T{}) << name;  // a failed read leaves it alone
            return result;
          },
          nullptr};
}

// Builds a row for a value that the configuration can read but has no setter for. It reuses the
// get part of pair and writes through the data object under the same key.
template <typename T>
Field getter(const char* name, LPCWSTR key, BaseValueType type, HRESULT (Config::*get)(T*),
             HRESULT (IBaseData::*setDirect)(LPCWSTR, T), T value) {
  Field field = pair<T>(name, key, type, nullptr, get, value);
  // The setter lambda that pair made holds a null member pointer and must not be called. Clearing
  // it also makes the test's check of field.set choose setDirect.
  field.set = nullptr;
  field.setDirect = [=](IBaseData& data) { return (data.*setDirect)(key, value); };
  return field;
}

// The table that drives the first test; a new operation is covered by adding a row. The getter
// rows at the end read values that describe the peer. TargetInetIP and TargetInetIPAgain
// deliberately name the same key, since two getters read one stored value. 70000 and 80000 do not
// fit in 16 bits, so a cut to a WORD would show up.
std::vector<Field> fields() {
  using namespace LongCnnKey;
  return {
      pair<WORD>("ApplyType", kApplyType, BVT_WORD, &Config::SetApplyType, &Config::GetApplyType, 4002),
      pair<DWORD>("SessionId", kSessionId, BVT_DWORD, &Config::SetSessionId, &Config::GetSessionId, 65535),
      pair<DWORD>("TargetUin", kTargetUin, BVT_DWORD, &Config::SetTargetUin, &Config::GetTargetUin, 10001),
      pair<BOOL>("ManualConnect", kManualConnect, BVT_BOOL, &Config::SetManualConnect, &Config::GetManualConnect, 1),
      pair<BYTE>("PreferredProtocolType", kPreferredProtocolType, BVT_BYTE, &Config::SetPreferredProtocolType,
                 &Config::GetPreferredProtocolType, 3),
      pair<BOOL>("RealtimePreference", kRealtimePreference, BVT_BOOL, &Config::SetRealtimePreference,
                 &Config::GetRealtimePreference, 1),
      pair<BOOL>("Active", kActive, BVT_BOOL, &Config::SetActive, &Config::GetActive, 1),
      pair<BOOL>("TreatCnnBrokeAsCnnClose", kTreatCnnBrokeAsCnnClose, BVT_BOOL, &Config::SetTreatCnnBrokeAsCnnClose,
                 &Config::GetTreatCnnBrokeAsCnnClose, 1),
      pair<int>("ProtocolType", kProtocolType, BVT_INT, &Config::SetProtocolType, &Config::GetProtocolType, 1),
      pair<WORD>("ConnectionType", kConnectionType, BVT_WORD, &Config::SetConnectionType, &Config::GetConnectionType,
                 8),
      pair<int>("ConnectionKind", kConnectionKind, BVT_INT, &Config::SetConnectionKind, &Config::GetConnectionKind,
                501),
      pair<int>("NetType", kNetType, BVT_INT, &Config::SetNetType, &Config::GetNetType, 1),
      pair<BOOL>("HandShaked", kHandShaked, BVT_BOOL, &Config::SetHandShaked, &Config::GetHandShaked, 1),
      pair<DWORD>("TargetInetIP", kTargetInetIP, BVT_DWORD, &Config::SetTargetInetIP, &Config::GetTargetInetIP,
                  0x0100007F),
      pair<DWORD>("TargetInetIPAgain", kTargetInetIP, BVT_DWORD, &Config::SetTargetInetIP,
                  &Config::GetTargetInetIPAgain, 0x0200007F),
      pair<BYTE>("RestrictedChannelType", kRestrictedChannelType, BVT_BYTE, &Config::SetRestrictedChannelType,
                 &Config::GetRestrictedChannelType, 2),
      pair<DWORD>("BackupChannelLimit", kBackupChannelLimit, BVT_DWORD, &Config::SetBackupChannelLimit,
                  &Config::GetBackupChannelLimit, 1),
      pair<BYTE>("RecvPacketLossRateThreshold", kRecvPacketLossRateThreshold, BVT_BYTE,
                 &Config::SetRecvPacketLossRateThreshold, &Config::GetRecvPacketLossRateThreshold, 30),
      pair<BYTE>("SendPacketLossRateThreshold", kSendPacketLossRateThreshold, BVT_BYTE,
                 &Config::SetSendPacketLossRateThreshold, &Config::GetSendPacketLossRateThreshold, 40),
      pair<DWORD>("RecvFlowRateThreshold", kRecvFlowRateThreshold, BVT_DWORD, &Config::SetRecvFlowRateThreshold,
                  &Config::GetRecvFlowRateThreshold, 5000),
      pair<DWORD>("SendFlowRateThreshold", kSendFlowRateThreshold, BVT_DWORD, &Config::SetSendFlowRateThreshold,
                  &Config::GetSendFlowRateThreshold, 6000),
      pair<BYTE>("SendPLLossRate", kSendPLLossRate, BVT_BYTE, &Config::SetSendPLLossRate, &Config::GetSendPLLossRate,
                 5),
      pair<BYTE>("RecvPLLossRate", kRecvPLLossRate, BVT_BYTE, &Config::SetRecvPLLossRate, &Config::GetRecvPLLossRate,
                 6),
      pair<DWORD>("AvSendFlux", kAvSendFlux, BVT_DWORD, &Config::SetAvSendFlux, &Config::GetAvSendFlux, 70000),
      pair<DWORD>("AvRecvFlux", kAvRecvFlux, BVT_DWORD, &Config::SetAvRecvFlux, &Config::GetAvRecvFlux, 80000),
      getter<WORD>("TargetLongCnnVer", kTargetLongCnnVer, BVT_WORD, &Config::GetTargetLongCnnVer, &IBaseData::SetWord,
                   201),
      getter<WORD>("TargetVer", kTargetVer, BVT_WORD, &Config::GetTargetVer, &IBaseData::SetWord, 3100),
      getter<WORD>("TargetRestrictedNetProtocol", kTargetRestrictedNetProtocol, BVT_WORD,
                   &Config::GetTargetRestrictedNetProtocol, &IBaseData::SetWord, 1),
      getter<WORD>("TargetInetPort", kTargetInetPort, BVT_WORD, &Config::GetTargetInetPort, &IBaseData::SetWord, 8000),
      getter<BYTE>("TargetRestrictedChannelType", kTargetRestrictedChannelType, BVT_BYTE,
                   &Config::GetTargetRestrictedChannelType, &IBaseData::SetByte, 1),
      getter<WORD>("TargetNetworkType", kTargetNetworkType, BVT_WORD, &Config::GetTargetNetworkType,
                   &IBaseData::SetWord, 2),
  };
}

// Gives the configuration's live data object, not a snapshot: what a test writes through it is
// seen by the configuration's getters, and what the setters store can be inspected in it.
ComPtr<IBaseData> dataOf(Config& config) {
  ComPtr<IBaseData> data;
  EXPECT_EQ(config.GetData(data.Put()), S_OK);
  return data;
}

TEST(LongConnectionConfigTest, EachOperationUsesItsKeyAndType) {
  for (const Field& field : fields()) {
    SCOPED_TRACE(field.name);
    // Each row needs a fresh configuration. With a shared one, TargetInetIPAgain would find the
    // value of the earlier TargetInetIP row instead of E_BD_NOTFOUND.
    const ComPtr<CLongConnectionConfig> config = CLongConnectionConfig::Make();
    // Nothing is stored yet, so this also shows that a null output is reported before a missing
    // value.
    EXPECT_EQ(field.get(*config, true), E_INVALIDARG);
    EXPECT_EQ(field.get(*config, false), E_BD_NOTFOUND);
    const ComPtr<IBaseData> data = dataOf(*config);
    // Rows with a setter go through the configuration, the others write straight into its data.
    ASSERT_EQ(field.set ? field.set(*config) : field.setDirect(*data), S_OK);
    BYTE type = BVT_NONE;
    // Reading the type under the expected key catches a setter that uses another key, even if its
    // getter shares the mistake and the round trip works.
    ASSERT_EQ(data->GetType(field.key, &type), S_OK);
    EXPECT_EQ(type, field.type);
    EXPECT_EQ(field.get(*config, false), S_OK);
  }
}

TEST(LongConnectionConfigTest, MissingValuesLeaveOutputsAloneExceptWhereDefined) {
  const ComPtr<CLongConnectionConfig> config = CLongConnectionConfig::Make();
  // The outputs start with values that no call here would store, so a write by a failed read would
  // be noticed.
  DWORD uin = 77;
  EXPECT_EQ(config->GetTargetUin(&uin), E_BD_NOTFOUND);
  EXPECT_EQ(uin, 77u);
  WORD reserved = 9;
  // This getter differs from the usual ones: with nothing stored it succeeds and gives 0.
  EXPECT_EQ(config->GetTargetReserved(&reserved), S_OK);
  EXPECT_EQ(reserved, 0);
  EXPECT_EQ(config->GetTargetReserved(nullptr), E_INVALIDARG);
  DWORD protocol = 9;
  // Another exception: the call reports that the value is missing, yet it sets the output to 0.
  // Callers lose whatever they had in the variable before.
  EXPECT_EQ(config->GetRestrictedNetworkProtocol(&protocol), E_BD_NOTFOUND);
  EXPECT_EQ(protocol, 0u);
  EXPECT_EQ(config->GetRestrictedNetworkProtocol(nullptr), E_INVALIDARG);
  ASSERT_EQ(config->SetRestrictedNetworkProtocol(2), S_OK);
  EXPECT_EQ(config->GetRestrictedNetworkProtocol(&protocol), S_OK);
  EXPECT_EQ(protocol, 2u);
}

TEST(LongConnectionConfigTest, RealtimeReceiveKeepsFlagAndCommand) {
  const ComPtr<CLongConnectionConfig> config = CLongConnectionConfig::Make();
  BOOL on = FALSE;
  WORD command = 0;
  // The two outputs belong together, so leaving out either one is refused.
  EXPECT_EQ(config->GetRealtimeRecv(&on, nullptr), E_INVALIDARG);
  EXPECT_EQ(config->GetRealtimeRecv(nullptr, &command), E_INVALIDARG);
  ASSERT_EQ(config->SetRealtimeRecv(TRUE, 45), S_OK);
  EXPECT_EQ(config->GetRealtimeRecv(&on, &command), S_OK);
  EXPECT_EQ(on, TRUE);
  EXPECT_EQ(command, 45);
  const ComPtr<IBaseData> data = dataOf(*config);
  // The command has a key of its own and is stored as a WORD, so it can also be read without the
  // flag.
  EXPECT_EQ(data->GetWord(LongCnnKey::kRealtimeRecvCmd, &command), S_OK);
}

TEST(LongConnectionConfigTest, ApplicationGuidIsSixteenBytes) {
  constexpr GUID app = "{78418DE1-4726-47BD-BB23-56429C4ADFA1}"_guid;
  const ComPtr<CLongConnectionConfig> config = CLongConnectionConfig::Make();
  GUID read{};
  // The GUID getter reports a missing value as E_NOTFOUND, not as the E_BD_NOTFOUND of the plain
  // getters, so callers must not test for one code alone.
  EXPECT_EQ(config->GetAppGuid(&read), E_NOTFOUND);
  EXPECT_EQ(config->SetAppGuid(nullptr), E_INVALIDARG);
  ASSERT_EQ(config->SetAppGuid(&app), S_OK);
  EXPECT_EQ(config->GetAppGuid(nullptr), E_INVALIDARG);
  ASSERT_EQ(config->GetAppGuid(&read), S_OK);
  EXPECT_EQ(read, app);
  ComPtr<IBuffer> stored;
  // The same value is available as a raw buffer: the 16 bytes of the GUID exactly as it lies in
  // memory, without conversion to text or another byte order.
  ASSERT_EQ(config->GetAppGuidBuffer(stored.Put()), S_OK);
  CBuffer bytes;
  bytes = stored.get();
  ASSERT_EQ(bytes.GetSize(), 16u);
  EXPECT_EQ(std::memcmp(bytes.GetData(), &app, 16), 0);

  // One byte short of a GUID. It is written through the data object because SetAppGuid takes a
  // whole GUID and could not store it.
  CBuffer shorter(&app, 15);
  ASSERT_EQ(dataOf(*config)->SetMem(LongCnnKey::kAppGuid, shorter.GetBuffer()), S_OK);
  // A value of the wrong size counts as missing, so the caller gets the same code as for an empty
  // configuration.
  EXPECT_EQ(config->GetAppGuid(&read), E_NOTFOUND);
}

TEST(LongConnectionConfigTest, ConnectorListsMustBeGiven) {
  const ComPtr<CLongConnectionConfig> config = CLongConnectionConfig::Make();
  // Null is refused for both lists; it is not a way to clear one.
  EXPECT_EQ(config->SetCreationalConfig(nullptr), E_INVALIDARG);
  EXPECT_EQ(config->SetSwitchConfig(nullptr), E_INVALIDARG);
  ComPtr<IBaseArray> entries;
  ASSERT_TRUE(BaseData::CreateArray(entries.Put()));
  ASSERT_EQ(entries->AddDword(7), S_OK);
  ASSERT_EQ(config->SetCreationalConfig(entries.get()), S_OK);
  ComPtr<IBaseArray> creational;
  ComPtr<IBaseArray> switching;
  ASSERT_EQ(config->GetCreationalConfig(creational.Put()), S_OK);
  // Compare gives 0 for equal arrays, so the check is on the content and does not ask for the same
  // object.
  EXPECT_EQ(creational->Compare(entries.get()), 0);
  // The two lists are stored apart: setting the creational one must not make a switch list appear.
  EXPECT_EQ(config->GetSwitchConfig(switching.Put()), E_BD_NOTFOUND);
  EXPECT_EQ(config->GetSwitchConfig(nullptr), E_INVALIDARG);
}

TEST(LongConnectionConfigTest, SetDataReplacesOnlyWithAnObject) {
  const ComPtr<CLongConnectionConfig> config = CLongConnectionConfig::Make();
  ASSERT_EQ(config->SetTargetUin(5), S_OK);
  const ComPtr<IBaseData> first = dataOf(*config);
  // Null is accepted with S_OK but changes nothing: the same object stays in place, as the pointer
  // comparison shows.
  EXPECT_EQ(config->SetData(nullptr), S_OK);
  EXPECT_EQ(dataOf(*config).get(), first.get());
  // Passing an object gives S_FALSE, both for the one already held and for a new one. That is
  // still a success code, so callers should use SUCCEEDED rather than compare with S_OK.
  EXPECT_EQ(config->SetData(first.get()), S_FALSE);
  EXPECT_EQ(dataOf(*config).get(), first.get());
  ComPtr<IBaseData> other;
  ASSERT_TRUE(BaseData::CreateData(other.Put()));
  ASSERT_EQ(other->SetDword(LongCnnKey::kTargetUin, 6), S_OK);
  // After the switch the getters read from the new object: the Uin is 6, and the 5 stored before
  // stays behind in the old one.
  EXPECT_EQ(config->SetData(other.get()), S_FALSE);
  DWORD uin = 0;
  EXPECT_EQ(config->GetTargetUin(&uin), S_OK);
  EXPECT_EQ(uin, 6u);
  EXPECT_EQ(config->GetData(nullptr), E_INVALIDARG);
}

TEST(LongConnectionConfigTest, AnswersUnderBothIdentifiersWithOneTable) {
  const ComPtr<CLongConnectionConfig> config = CLongConnectionConfig::Make();
  void* handedOut = nullptr;
  void* own = nullptr;
  // Users may ask with either identifier and must get the very same pointer, since both stand for
  // one table of methods.
  ASSERT_EQ(config->QueryInterface(uuidof<ILongConnectionConfig>(), &handedOut), S_OK);
  ASSERT_EQ(config->QueryInterface(kLongConnectionConfigOwnIid, &own), S_OK);
  EXPECT_EQ(handedOut, own);
  // Each successful QueryInterface adds a reference, so there are two to give back. The void
  // pointer is first cast to the interface it was handed out as, because going straight to
  // IUnknown would rest on the layout of the bases.
  static_cast<IUnknown*>(static_cast<ILongConnectionConfig*>(handedOut))->Release();
  static_cast<IUnknown*>(static_cast<ILongConnectionConfig*>(own))->Release();
}

// A decoded handshake body as the peer sends it.
ComPtr<IBaseData> peerBody(bool withGuid) {
  constexpr GUID app = "{00000000-0000-0000-0000-00000000006B}"_guid;
  ComPtr<IBaseData> body;
  EXPECT_TRUE(BaseData::CreateData(body.Put()));
  // The GUID is optional in a handshake, and leaving it out must not stop the other fields from
  // being copied.
  if (withGuid) {
    CBuffer bytes(&app, 16);
    (void)body->SetMem(u"buf16AppGuid", bytes.GetBuffer());
  }
  (void)body->SetDword(u"dwSessionId", 4711);
  (void)body->SetWord(u"wLongCnnVer", 201);
  (void)body->SetWord(u"wVer", 3100);
  (void)body->SetWord(u"wRestrictedNetProtocol", 1);
  (void)body->SetDword(u"dwInetWANIP", 0x0300007F);
  (void)body->SetWord(u"wWANPort", 4000);
  (void)body->SetByte(u"cRestrictedChannelType", 2);
  (void)body->SetWord(u"wNetworkType", 3);
  // The fields use the names of the handshake body, not the LongCnnKey names, so the copy under
  // test also has to translate between the two sets of keys.
  return body;
}

// What is taken from a peer's handshake depends on the Active value. While it is not set, nothing
// is copied. The requesting side (1) takes the facts about the peer, such as versions, address and
// port. The answering side (0) also takes the session id and the application GUID.
TEST(LongConnectionConfigTest, CopyPeerHandShakeBySide) {
  struct Case {
    const char* name;
    int active;  // -1: not set yet
    bool withGuid;
    bool copiesFacts;
    bool copiesSession;
    WORD characterType;
  };
  // The character type in the first row is not checked, because no facts are copied there.
  const Case cases[] = {
      {"before the side is known", -1, true, false, false, 0},
      {"requesting side", 1, true, true, false, 0},
      {"answering side", 0, true, true, true, 1},
      {"answering side, no application GUID", 0, false, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ComPtr<CLongConnectionConfig> config = CLongConnectionConfig::Make();
    // Skipping the setter leaves the value absent, which is a different case from storing 0: an
    // unset side copies nothing, while 0 means the answering side.
    if (c.active >= 0) {
      ASSERT_EQ(config->SetActive(c.active), S_OK);
    }
    // A null body is accepted and must leave the configuration usable for the real copy that
    // follows.
    EXPECT_EQ(config->CopyPeerHandShake(nullptr), S_OK);
    EXPECT_EQ(config->CopyPeerHandShake(peerBody(c.withGuid).get()), S_OK);

    WORD version = 0;
    DWORD ip = 0;
    BYTE channelType = 0;
    // Comparing success with the expected flag tests both directions: facts must be there when
    // copied and absent otherwise.
    EXPECT_EQ(SUCCEEDED(config->GetTargetLongCnnVer(&version)), c.copiesFacts);
    EXPECT_EQ(SUCCEEDED(config->GetTargetInetIP(&ip)), c.copiesFacts);
    EXPECT_EQ(SUCCEEDED(config->GetTargetRestrictedChannelType(&channelType)), c.copiesFacts);
    if (c.copiesFacts) {
      EXPECT_EQ(version, 201);
      EXPECT_EQ(ip, 0x0300007Fu);
      EXPECT_EQ(channelType, 2);
      WORD port = 0;
      WORD networkType = 0;
      WORD peerVersion = 0;
      WORD protocol = 0;
      EXPECT_EQ(config->GetTargetInetPort(&port), S_OK);
      EXPECT_EQ(config->GetTargetNetworkType(&networkType), S_OK);
      EXPECT_EQ(config->GetTargetVer(&peerVersion), S_OK);
      EXPECT_EQ(config->GetTargetRestrictedNetProtocol(&protocol), S_OK);
      EXPECT_EQ(port, 4000);
      EXPECT_EQ(networkType, 3);
      EXPECT_EQ(peerVersion, 3100);
      EXPECT_EQ(protocol, 1);
      // Starting at 9 shows that the 0 of the requesting side was really written and not just left
      // over.
      WORD character = 9;
      EXPECT_EQ(dataOf(*config)->GetWord(LongCnnKey::kTargetCharacterType, &character), S_OK);
      EXPECT_EQ(character, c.characterType);
    }
    DWORD session = 0;
    EXPECT_EQ(SUCCEEDED(config->GetSessionId(&session)), c.copiesSession);
    GUID app{};
    // The GUID needs both conditions: the answering side and a body that has one. The requesting
    // row carries a GUID in its body and must still not take it over.
    EXPECT_EQ(SUCCEEDED(config->GetAppGuid(&app)), c.copiesSession && c.withGuid);
    if (c.copiesSession) {
      EXPECT_EQ(session, 4711u);
    }
  }
}

}  // namespace
