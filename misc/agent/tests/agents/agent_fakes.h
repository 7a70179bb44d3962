// Stand-ins for what the agents reach outside themselves: the data route centre, the main
// window's and chat windows' settings, the message chains, the group card query and the main
// window manager, handed out by a service table; and a context whose Kernel answers are set
// by the test. Message packs are real: a platform core serves Common's pack object.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include <QString>

#include "../frame/service_stubs.h"
#include "agents/agent_context.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/chat_session.h"
#include "interfaces/data_route.h"
#include "interfaces/group_finger.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/msg_chain.h"
#include "interfaces/msg_pack.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/tray.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "testing/core/test_core.h"
#include "testing/stubs/chat_session_stubs.h"
#include "testing/stubs/fake_chains.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/fake_homedeck_setting.h"
#include "testing/stubs/fake_route_center.h"
#include "testing/stubs/platform_texts.h"

namespace agents_test {

using namespace Qt::StringLiterals;
using sundrix_test::NewData;
using sundrix_test::ServiceTable;
using sundrix_test::Str;

// The signed-in user the fake context answers for, and a group the tests' messages and notices
// belong to.
inline constexpr DWORD kSelf = 10001;
inline constexpr DWORD kGroup = 3000000000u;

inline ComPtr<IBaseData> SubData(IBaseData* data, LPCWSTR key) {
  ComPtr<IBaseData> sub;
  if (data) (void)data->GetData(key, sub.Put());
  return sub;
}

inline ComPtr<IIMMsgPack> PackOf(IBaseData* data, LPCWSTR key = u"iMsgPack") {
  ComPtr<IIMMsgPack> pack;
  if (data) (void)data->GetUnknown(key, uuidof<IIMMsgPack>(), pack.PutVoid());
  return pack;
}

// One text element of a pack: its text, link kind (null GUID without a link) and the link's
// "dwUin".
struct Element {
  QString text;
  GUID link = GUID_NULL;
  DWORD linkUin = 0;
  friend bool operator==(const Element&, const Element&) = default;
};

inline std::vector<Element> ElementsOf(IIMMsgPack* pack) {
  std::vector<Element> out;
  LONG count = 0;
  if (!pack || FAILED(pack->GetElemCount(&count))) return out;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IIMMsgText> text;
    if (FAILED(pack->GetElem(i, text.Put())) || !text) continue;
    Element element;
    BStr value;
    if (SUCCEEDED(text->GetText(value.Put()))) element.text = value.ToQString();
    ComPtr<IBaseData> record;
    if (SUCCEEDED(text->GetExtra(&element.link, record.Put())) && record)
      (void)record->GetDword(u"dwUin", &element.linkUin);
    out.push_back(element);
  }
  return out;
}

using testing_stubs::SetPlatformTexts;

using FakeRoute = testing_stubs::FakeRouteCenter;
using testing_stubs::FakeHomedeckSetting;

// The temporary-session black list of the chat settings.
class FakeTalkpaneSetting final
    : public ComObject<FakeTalkpaneSetting, SingleThreadCount, testing_stubs::TalkpaneSettingStub> {
 public:
  std::set<DWORD> black;

  HRESULT IsInTempBlackList(DWORD uin, BOOL* found, LONG* index) override {
    *found = black.count(uin) ? TRUE : FALSE;
    *index = *found ? 0 : -1;
    return S_OK;
  }

 private:
  ~FakeTalkpaneSetting() = default;
};

using testing_stubs::FakeChains;

// The group card query: keeps the requests' sinks so that the test answers them.
class FakeFingerQuery final : public ComObject<FakeFingerQuery, SingleThreadCount, IGroupFingerQuery> {
 public:
  HRESULT answer = S_OK;
  std::vector<std::pair<DWORD, ComPtr<IKeyedSinkBase>>> requests;

  HRESULT QueryGroupFinger(DWORD groupId, LONG kind, IKeyedSinkBase* sink) override {
    if (kind != 1) return E_INVALIDARG;
    if (answer >= 0) requests.emplace_back(groupId, sink);
    return answer;
  }

 private:
  ~FakeFingerQuery() = default;
};

using testing_stubs::FakeHomedeck;

// Kernel's answers as the test sets them, and the history records stored.
class FakeContext final : public sundrix::agents::AgentContext {
 public:
  explicit FakeContext(ServiceTable& services) : AgentContext(services.source()) {}

  struct Saved {
    QString aspect;
    DWORD list;
    ComPtr<IIMMsgPack> pack;
    ComPtr<IBaseData> record;
  };

  DWORD self = kSelf;
  std::map<DWORD, QString> contactNames;
  std::map<DWORD, QString> groupNames;
  std::map<DWORD, ComPtr<IBaseData>> groupInfo;
  std::map<DWORD, BYTE> groupModes;
  std::map<DWORD, DWORD> discussModes;
  mutable std::vector<Saved> saved;

  DWORD SelfUin() const override { return self; }
  QString ContactName(DWORD uin) const override {
    const auto it = contactNames.find(uin);
    return it == contactNames.end() ? QString() : it->second;
  }
  QString GroupName(DWORD groupId) const override {
    const auto it = groupNames.find(groupId);
    return it == groupNames.end() ? QString::number(groupId) : it->second;
  }
  ComPtr<IBaseData> GroupInfo(DWORD groupId) const override {
    const auto it = groupInfo.find(groupId);
    return it == groupInfo.end() ? nullptr : it->second;
  }
  BYTE GroupRecvMode(DWORD groupId) const override {
    const auto it = groupModes.find(groupId);
    return it == groupModes.end() ? 255 : it->second;
  }
  DWORD DiscussRecvMode(DWORD discussId) const override {
    const auto it = discussModes.find(discussId);
    return it == discussModes.end() ? 0 : it->second;
  }
  bool SaveMsgRecord(const QString& aspect, DWORD list, IIMMsgPack* pack, IBaseData* record) const override {
    saved.push_back({aspect, list, pack, record});
    return true;
  }
};

// Reads the four behaviour flags as "tip sound tray dispose" (1 or 0 each).
inline QString FlagsOf(IBaseData* behaviour) {
  QString out;
  for (const char16_t* key :
       {u"bMsgBehavior_ShowTip", u"bMsgBehavior_PlaySound", u"bMsgBehavior_AddTray", u"bMsgBehavior_Dispose"}) {
    BOOL value = 2;
    if (!behaviour || FAILED(behaviour->GetBool(key, &value))) value = 2;
    out += QString::number(value);
  }
  return out;
}

// The services and answers every agent test starts from: a platform core that serves message
// packs, the fakes registered in a service table, and the context over them.
class AgentTest : public ::testing::Test {
 protected:
  AgentTest() {
    services.add(uuidof<IIMDataRouteCenter>(), static_cast<IIMDataRouteCenter*>(route.get()));
    services.add(uuidof<IHomedeckSetting>(), static_cast<IHomedeckSetting*>(settings.get()));
    services.add(uuidof<ITalkpaneSetting>(), static_cast<ITalkpaneSetting*>(talkpane.get()));
    services.add(uuidof<IIMMsgChainMgr>(), static_cast<IIMMsgChainMgr*>(chains.get()));
    services.add(uuidof<IHomedeckMgr>(), static_cast<IHomedeckMgr*>(homedeck.get()));
  }
  void SetUp() override { ASSERT_TRUE(core.started()); }

  ComPtr<IIMMsgPack> NewPack() const { return context->CreateMsgPack(); }

  testing_core::TestCore core{{}, {{uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s}}};
  ComPtr<FakeRoute> route = FakeRoute::Make();
  ComPtr<FakeHomedeckSetting> settings = FakeHomedeckSetting::Make();
  ComPtr<FakeTalkpaneSetting> talkpane = FakeTalkpaneSetting::Make();
  ComPtr<FakeChains> chains = FakeChains::Make();
  ComPtr<FakeFingerQuery> finger = FakeFingerQuery::Make();
  ComPtr<FakeHomedeck> homedeck = FakeHomedeck::Make();
  ServiceTable services;
  std::shared_ptr<FakeContext> context = std::make_shared<FakeContext>(services);
};

}  // namespace agents_test
