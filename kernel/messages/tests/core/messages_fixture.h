// The messages tests' fixture: a platform core with Kernel's IM centre, push receiver,
// history and session managers, NetWork, Storage and the fakes, a fake login service on
// 127.0.0.1 with its message commands, and helpers to build packs.
#pragma once

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/time_util.h"
#include "interfaces/auto_upgrade.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/contact_status.h"
#include "interfaces/cs_processor.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/group_mgr.h"
#include "interfaces/im_center.h"
#include "interfaces/info_storage.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "interfaces/platform_core.h"
#include "interfaces/sessions.h"
#include "interfaces/storage_registry.h"
#include "kernel/messages/msg_util.h"
#include "port/module.h"
#include "session/server_address_lists.h"
#include "session/session_timings.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "testing/core/network_components.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"
#include "testing/login/fake_login_service.h"
#include "testing/login/fake_message_service.h"
#include "testing/login/login_fakes.h"
#include "testing/login/message_fakes.h"
#include "testing/stubs/recording_sink.h"

namespace messages_test {

using namespace Qt::StringLiterals;

using testing_core::kStorageInfo;
using testing_core::kStorageRegistry;

using ResultSink = testing_stubs::RecordingSink;

class SendSink final : public ComObject<SendSink, SingleThreadCount, ISendResultSink> {
 public:
  HRESULT OnSendResult(LONG result, IIMMsgPack*, IBaseData* data) override {
    results.push_back(result);
    DWORD code = 0;
    if (data && SUCCEEDED(data->GetDword(u"@CallbackResult_dwRetCode", &code))) retCode = code;
    if (data) (void)BaseData::GetStr(data, u"@CallbackResult_strFailPrompt", prompt);
    return S_OK;
  }
  std::vector<LONG> results;
  DWORD retCode = 0;
  QString prompt;

 private:
  ~SendSink() = default;
};

// Every message the user-interface side hears.
class MessageHandlers final
    : public ComObject<MessageHandlers, SingleThreadCount, IBuddyMsgExtension, ITempMsgExtension> {
 public:
  HRESULT OnBuddyMsg(DWORD peer, DWORD, IIMMsgPack* pack) override {
    QString text;
    MsgUtil::MsgPackToText(text, pack);
    buddy.push_back({peer, text});
    return S_OK;
  }
  HRESULT OnTempMsg(DWORD peer, DWORD, IIMMsgPack* pack, IBaseData*) override {
    QString text;
    MsgUtil::MsgPackToText(text, pack);
    temp.push_back({peer, text});
    return S_OK;
  }
  HRESULT OnSessionChanged(DWORD peer, ITempSession*) override {
    changed.push_back(peer);
    return S_OK;
  }
  std::vector<std::pair<DWORD, QString>> buddy;
  std::vector<std::pair<DWORD, QString>> temp;
  std::vector<DWORD> changed;

 private:
  ~MessageHandlers() = default;
};

// A further service of a test's core: component name, class, module and service identifier.
struct ExtraService {
  QString name;
  CLSID clsid;
  QString module;
  IID iid;
};

// A platform core whose services are Kernel's real message code and the sign-in around it.
class MessagesCore {
 public:
  MessagesCore(WORD balancePort, const QString& folder, const std::vector<ExtraService>& extra = {}) {
    ComPtr<IBaseData> platform;
    if (BaseData::CreateData(platform.put())) {
      platform->SetStr(u"NET_LOGIN_IP_0", u"127.0.0.1");
      platform->SetWord(u"NET_LOGIN_PORT_0", balancePort);
      (void)BaseConfig::SetConfigData(u"platform"_s, platform.get(), 0);
    }
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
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

 private:
  static std::vector<testing_core::CoreComponent> Components(const std::vector<ExtraService>& extra) {
    const QString kernel = u"libKernel.so"_s;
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

  std::unique_ptr<testing_core::TestCore> m_core;
  bool m_ready = false;
};

// The push extension's configuration for one sub-command.
inline ComPtr<IBaseData> PushConfig(const char16_t* command) {
  ComPtr<IBaseData> config;
  ComPtr<IBaseArray> info;
  ComPtr<IBaseData> element;
  if (!BaseData::CreateData(config.put())) return {};
  config->SetStr(u"candelay", u"0");
  (void)config->CreateArray(u"info", info.put());
  (void)info->CreateData(element.put());
  element->SetStr(u"cmd", command);
  return config;
}

// Text and delivery state of the stored messages of one conversation (record list `list`) of
// the history's aspect `aspect`.
inline std::vector<std::pair<QString, BYTE>> StoredMessages(IMsgStorage* storage, const char16_t* aspectName,
                                                            DWORD list) {
  std::vector<std::pair<QString, BYTE>> out;
  ComPtr<IMsgAspect> aspect;
  ComPtr<IMsgRecordList> records;
  ComPtr<IBaseArray> ids;
  if (!storage || storage->OpenAspect(BStr(aspectName).get(), aspect.put()) != S_OK ||
      aspect->OpenRecordList(LONG(list), records.put()) != S_OK || FAILED(records->GetRecordIds(ids.put())))
    return out;
  UINT count = 0;
  (void)ids->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    DWORD id = 0;
    ComPtr<IIMMsgPack> pack;
    ComPtr<IBaseData> attributes;
    BYTE state = 0;
    if (FAILED(ids->GetDword(i, &id)) || records->GetRecord(LONG(id), pack.put(), attributes.put()) != S_OK) continue;
    if (FAILED(attributes->GetByte(u"cSendState", &state))) state = 0;
    QString text;
    MsgUtil::MsgPackToText(text, pack.get());
    out.emplace_back(text, state);
  }
  return out;
}

inline ComPtr<IIMMsgPack> NewPack() {
  ComPtr<IIMMsgPack> pack;
  EXPECT_TRUE(MsgUtil::CreateMsgPack(pack.put()));
  return pack;
}
inline void AddText(IIMMsgPack* pack, const QString& text) {
  ComPtr<IIMMsgText> part;
  ASSERT_TRUE(SUCCEEDED(pack->AddElem(MSG_ELEM_TEXT, part.put())));
  (void)part->SetText(reinterpret_cast<LPCWSTR>(text.utf16()));
}
inline void AddFace(IIMMsgPack* pack, BYTE index) {
  ComPtr<IIMMsgSysFace> part;
  ASSERT_TRUE(SUCCEEDED(pack->AddElem(MSG_ELEM_SYSFACE, part.put())));
  (void)part->SetIndex(index);
}
inline void AddPicture(IIMMsgPack* pack, const QString& path) {
  ComPtr<IIMMsgImage> part;
  ASSERT_TRUE(SUCCEEDED(pack->AddElem(MSG_ELEM_IMAGE, part.put())));
  (void)part->SetPath(reinterpret_cast<LPCWSTR>(path.utf16()));
}
inline QString TextOf(IIMMsgPack* pack) {
  QString text;
  MsgUtil::MsgPackToText(text, pack);
  return text;
}
inline QByteArray Bytes(const CBuffer& buffer) { return buffer.ToByteArray(); }
inline CBuffer Buffer(const QByteArray& bytes) { return CBuffer(bytes.constData(), DWORD(bytes.size())); }

inline const QByteArray kDigest = QCryptographicHash::hash("secret", QCryptographicHash::Md5);
inline constexpr DWORD kSelf = 10001;
inline constexpr DWORD kPeer = 20002;

// The core, signed in as Uin 10001 through the fake service, whose message commands then
// answer as the test says.
class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTimings();
    Timings().loginRetryLimit = 0;
    // One try, answered within seconds on loopback however loaded the machine; a silent server
    // still ends the sign-in well inside the test's wait.
    Timings().loginRetryIntervalSec = 3;
    Timings().keepAliveMs = 600000;
    Timings().netCheckMs = 600000;
    Timings().isNetConnectionOK = [] { return 1; };
    Timings().isRouteChanged = [](DWORD) { return 0; };
    FolderBases() = {m_dirs.path() + u"/docs"_s, m_dirs.path() + u"/data"_s};
    CBalanceSvrIPMgr::Instance().ResetForTest();
    testing_login::StatusState() = {};
    testing_login::GroupsState() = {};
    testing_login::UpgradeState() = {};
    ASSERT_TRUE(m_service.listen());
    m_service.addAccount(u"alice"_s, kDigest, kSelf);
    m_service.addAccount(u"bob"_s, kDigest, 30003);
    m_service.setServerList({{0x0100007F, m_service.port(), 1}});
    m_core = std::make_unique<MessagesCore>(m_service.port(), m_dirs.path(), extraServices());
    ASSERT_TRUE(m_core->ready());
  }
  void TearDown() override {
    m_core.reset();
    ResetTimings();
  }

  // Services a test group adds to the core.
  virtual std::vector<ExtraService> extraServices() const { return {}; }

  bool signIn(const QString& account) {
    auto center = m_core->service<IIMCenter>();
    auto sink = ResultSinkForLogin::create();
    BStr text(account);
    if (FAILED(center->Login(text.get(), reinterpret_cast<const BYTE*>(kDigest.constData()), 1, 0, FALSE, sink.get())))
      return false;
    if (!testing_support::runUntil([&] { return !sink->codes.empty(); })) return false;
    return sink->codes.front() == CallbackResult::Success;
  }

  class ResultSinkForLogin final : public ComObject<ResultSinkForLogin, SingleThreadCount, ISinkHelper> {
   public:
    HRESULT OnResult(LONG code, IBaseData*) override {
      codes.push_back(code);
      return S_OK;
    }
    std::vector<LONG> codes;

   private:
    ~ResultSinkForLogin() = default;
  };

  QTemporaryDir m_dirs;
  testing_login::FakeLoginService m_service;
  std::unique_ptr<MessagesCore> m_core;
};

}  // namespace messages_test
