// A platform core whose services are Kernel's real message code (IM centre, push receiver,
// history, one-to-one and temporary sessions) with NetWork, Storage and the fakes of the
// services around them, signed in against a server on 127.0.0.1: the messages tests' core,
// and each end of the chat latency benchmark.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "interfaces/auto_upgrade.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/contact_status.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/group_mgr.h"
#include "interfaces/im_center.h"
#include "interfaces/info_storage.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "interfaces/sessions.h"
#include "interfaces/storage_registry.h"
#include "port/bstr.h"
#include "session/session_timings.h"
#include "shared/base_data.h"
#include "testing/core/linked_module.h"
#include "testing/core/network_components.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"
#include "testing/login/login_core.h"
#include "testing/login/login_fakes.h"
#include "testing/login/message_fakes.h"

namespace messages_test {

using namespace Qt::StringLiterals;

using testing_core::kStorageInfo;
using testing_core::kStorageRegistry;

// The session's timings for a server on the loopback, and the per-user folders under `folder`.
inline void PrepareSignIn(const QString& folder) {
  ResetTimings();
  Timings().loginRetryLimit = 0;
  // One try, answered within seconds on loopback however loaded the machine; a silent server
  // still ends the sign-in well inside the test's wait.
  Timings().loginRetryIntervalSec = 3;
  Timings().keepAliveMs = 600000;
  Timings().netCheckMs = 600000;
  Timings().isNetConnectionOK = [] { return 1; };
  Timings().isRouteChanged = [](DWORD) { return 0; };
  FolderBases() = {folder + u"/docs"_s, folder + u"/data"_s};
}

// A further service of a test's core: component name, class, module and service identifier.
struct ExtraService {
  QString name;
  CLSID clsid;
  testing_core::ClassModule module;
  IID iid;
};

// A platform core whose services are Kernel's real message code and the sign-in around it.
class MessagesCore {
 public:
  MessagesCore(WORD balancePort, const QString& folder, const std::vector<ExtraService>& extra = {}) {
    testing_login::UseBalanceServersOnLoopback({balancePort});
    m_core = std::make_unique<testing_core::TestCore>(
        Components(extra),
        std::vector<testing_core::CoreObject>{{uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s}});
    m_ready = m_core->started();
    if (const auto registry = service<IIMRegistry>())
      (void)registry->SetAllUserPath(BStr(folder + u"/global.db"_s).get());
  }
  bool ready() const { return m_ready; }

  template <typename I>
  ComPtr<I> service() const {
    return m_core->service<I>();
  }
  void registerSink(REFGUID pointId, IUnknown* provider, IBaseData* config = nullptr) {
    m_core->registerExtension(pointId, provider, config);
  }
  // Signs in with the account's password digest, online; true once the sign-in succeeded.
  bool signIn(const QString& account, const QByteArray& digest) {
    const auto center = service<IIMCenter>();
    const auto sink = LoginResult::Make();
    if (!center || FAILED(center->Login(BStr(account).get(), reinterpret_cast<const BYTE*>(digest.constData()), 1, 0,
                                        FALSE, sink.get())))
      return false;
    if (!testing_support::runUntil([&] { return !sink->codes.empty(); })) return false;
    return sink->codes.front() == CallbackResult::Success;
  }

 private:
  static std::vector<testing_core::CoreComponent> Components(const std::vector<ExtraService>& extra) {
    const testing_core::ClassModule kernel = testing_core::kLinkedModule;
    const QString loginFakes = u"libzv_login_fakes.so"_s;
    std::vector<testing_core::CoreComponent> components = {
        {u"IMCenter"_s, CLSID_CIMCenter, kernel, {uuidof<IIMCenter>()}},
        {u"Receiver"_s, CLSID_CCSReceiver, kernel, {uuidof<ICSReceiver>()}}};
    for (const auto& c : testing_core::NetworkComponents()) components.push_back(c);
    components.push_back({u"Registry"_s, kStorageRegistry, u"libStorage.so"_s, {uuidof<IIMRegistry>()}});
    components.push_back({u"Info"_s, kStorageInfo, u"libStorage.so"_s, {uuidof<IIMInfoStorage>()}});
    const std::vector<testing_core::CoreComponent> rest = {
        {u"Status"_s, testing_login::CLSID_FakeContactStatus, loginFakes, {uuidof<IContactStatusMgr>()}},
        {u"Upgrade"_s, testing_login::CLSID_FakeAutoUpGrade, loginFakes, {uuidof<IAutoUpGrade>()}},
        {u"Groups"_s, testing_login::CLSID_FakeGroupMgr, u"libzv_message_fakes.so"_s, {uuidof<IGroupMgr>()}},
        {u"History"_s, CLSID_CMsgStorage, kernel, {uuidof<IMsgStorage>()}},
        {u"Buddy"_s, CLSID_CBuddySessionMgr, kernel, {uuidof<IBuddySessionMgr>()}},
        {u"Temp"_s, CLSID_CTempSessionMgr, kernel, {uuidof<ITempSessionMgr>()}},
    };
    components.insert(components.end(), rest.begin(), rest.end());
    for (const ExtraService& e : extra) components.push_back({e.name, e.clsid, e.module, {e.iid}});
    return components;
  }

  class LoginResult final : public ComObject<LoginResult, SingleThreadCount, ISinkHelper> {
   public:
    HRESULT OnResult(LONG code, IBaseData*) override {
      codes.push_back(code);
      return S_OK;
    }
    std::vector<LONG> codes;

   private:
    ~LoginResult() = default;
  };

  std::unique_ptr<testing_core::TestCore> m_core;
  bool m_ready = false;
};

// The push extension's configuration for one sub-command.
inline ComPtr<IBaseData> PushConfig(const char16_t* command) {
  ComPtr<IBaseData> config;
  ComPtr<IBaseArray> info;
  ComPtr<IBaseData> element;
  if (!BaseData::CreateData(config.Put())) return {};
  config->SetStr(u"candelay", u"0");
  (void)config->CreateArray(u"info", info.Put());
  (void)info->CreateData(element.Put());
  element->SetStr(u"cmd", command);
  return config;
}

}  // namespace messages_test
