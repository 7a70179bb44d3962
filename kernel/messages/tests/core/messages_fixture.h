// The messages tests' fixture: a platform core with Kernel's IM centre, push receiver,
// history and session managers, NetWork, Storage and the fakes, a fake login service on
// 127.0.0.1 with its message commands, and helpers to build packs.
#pragma once

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/msg_pack.h"
#include "common/platform_core.h"
#include "common/time_util.h"
#include "kernel/callback_sinks.h"
#include "kernel/cs_receiver.h"
#include "kernel/auto_upgrade.h"
#include "kernel/contacts/contact_status.h"
#include "kernel/im_center.h"
#include "kernel/messages/msg_storage.h"
#include "kernel/messages/msg_util.h"
#include "kernel/messages/sessions.h"
#include "network/cs_processor.h"
#include "port/module.h"
#include "session/server_address_lists.h"
#include "session/session_timings.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "storage/info_storage.h"
#include "storage/registry.h"
#include "testing/event_loop.h"
#include "testing/login/fake_login_service.h"
#include "testing/login/fake_message_service.h"
#include "testing/login/login_fakes.h"
#include "testing/login/message_fakes.h"

namespace messages_test {

using namespace Qt::StringLiterals;

inline constexpr CLSID kStorageRegistry = "{F957EA40-0CE4-4E1A-8C47-D3FD61EA4408}"_guid;
inline constexpr CLSID kStorageInfo = "{5D902234-EF97-4DAA-863D-B4288680FF84}"_guid;
inline constexpr IID kGroupMgr = "{D4DE07CA-CBA8-4922-B3D9-F95C193578EC}"_guid;

class ResultSink final : public ComObject<ResultSink, SingleThreadCount, ISinkHelper> {
 public:
  HRESULT OnResult(LONG code, IBaseData* data) override {
    codes.push_back(code);
    last = data;
    return S_OK;
  }
  std::vector<LONG> codes;
  ComPtr<IBaseData> last;
};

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
};

// A platform core whose services are Kernel's real message code and the sign-in around it.
class MessagesCore {
 public:
  MessagesCore(WORD balancePort, const QString& folder) {
    const auto component = [](const QString& name, REFCLSID clsid, const QString& module) {
      return u"<component clsname=\"%1\" clsid=\"%2\" dllname=\"%3\" exit-order=\"0\"/>"_s.arg(name, clsid.toString(),
                                                                                               module);
    };
    const auto serviceEntry = [](REFIID iid, const QString& name) {
      return u"<service id=\"%1\" clsname=\"%2\"/>"_s.arg(iid.toString(), name);
    };
    const QString components =
        component(u"IMCenter"_s, CLSID_CIMCenter, u"libKernel.so"_s) +
        component(u"Receiver"_s, CLSID_CCSReceiver, u"libKernel.so"_s) +
        component(u"ConnectionMgr"_s, CLSID_CIMConnectionMgr, u"libNetWork.so"_s) +
        component(u"CsSender"_s, CLSID_CIMCSProcessorForLogin, u"libNetWork.so"_s) +
        component(u"Registry"_s, kStorageRegistry, u"libStorage.so"_s) +
        component(u"Info"_s, kStorageInfo, u"libStorage.so"_s) +
        component(u"Status"_s, testing_login::CLSID_FakeContactStatus, u"libzv_login_fakes.so"_s) +
        component(u"Upgrade"_s, testing_login::CLSID_FakeAutoUpGrade, u"libzv_login_fakes.so"_s) +
        component(u"Groups"_s, testing_login::CLSID_FakeGroupMgr, u"libzv_message_fakes.so"_s) +
        component(u"History"_s, CLSID_CMsgStorage, u"libKernel.so"_s) +
        component(u"Buddy"_s, CLSID_CBuddySessionMgr, u"libKernel.so"_s) +
        component(u"Temp"_s, CLSID_CTempSessionMgr, u"libKernel.so"_s);
    const QString services =
        serviceEntry(uuidof<IIMCenter>(), u"IMCenter"_s) + serviceEntry(uuidof<ICSReceiver>(), u"Receiver"_s) +
        serviceEntry(uuidof<IIMConnectionMgr>(), u"ConnectionMgr"_s) + serviceEntry(uuidof<ICSSender>(), u"CsSender"_s) +
        serviceEntry(uuidof<IIMRegistry>(), u"Registry"_s) + serviceEntry(uuidof<IIMInfoStorage>(), u"Info"_s) +
        serviceEntry(uuidof<IContactStatusMgr>(), u"Status"_s) + serviceEntry(kGroupMgr, u"Groups"_s) +
        serviceEntry(uuidof<IAutoUpGrade>(), u"Upgrade"_s) +
        serviceEntry(uuidof<IMsgStorage>(), u"History"_s) + serviceEntry(uuidof<IBuddySessionMgr>(), u"Buddy"_s) +
        serviceEntry(uuidof<ITempSessionMgr>(), u"Temp"_s);
    const QString objects = u"<objects path=\"%1\"><object id=\"%2\" clsid=\"%3\" dllname=\"libCommon.so\"/></objects>"_s.arg(
        QFileInfo(port::programFolder()).fileName(), uuidof<IIMMsgPack>().toString(), CLSID_MsgPack.toString());
    const QString config =
        u"<config><components path=\"%1\">%2</components><services>%3</services>%4</config>"_s.arg(
            QFileInfo(port::programFolder()).fileName(), components, services, objects);
    const auto write = [&](const QString& name, const QByteArray& content) {
      QFile file(folder + u'/' + name);
      if (file.open(QIODevice::WriteOnly)) file.write(content);
    };
    write(u"messages.xml"_s, config.toUtf8());
    write(u"ZV.xml"_s, "<tpc><core-configs><core-config file=\"messages.xml\"/></core-configs></tpc>");
    ComPtr<IBaseData> platform;
    if (BaseData::CreateData(platform.put())) {
      platform->SetStr(u"NET_LOGIN_IP_0", u"127.0.0.1");
      platform->SetWord(u"NET_LOGIN_PORT_0", balancePort);
      (void)BaseConfig::SetConfigData(u"platform"_s, platform.get(), 0);
    }
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    m_common = port::Module::load(port::programFolder() + u"/libCommon.so"_s);
    if (!m_common || FAILED(m_common->createInstance(CLSID_CoreCenter, uuidof<IIMCoreCenter>(), m_center.putVoid())))
      return;
    m_ready = PlatformCore::LoadConfigFile(BStr(folder + u"/ZV.xml"_s).get()) && PlatformCore::LoadCoreConfigs();
    if (const auto registry = service<IIMRegistry>())
      (void)registry->SetAllUserPath(BStr(folder + u"/global.db"_s).get());
  }
  ~MessagesCore() {
    if (m_center) (void)m_center->Exit();
  }
  bool ready() const { return m_ready; }

  template <typename I>
  ComPtr<I> service() const {
    ComPtr<IIMPlatformCore> core;
    ComPtr<I> result;
    if (PlatformCore::GetCore(core.put())) (void)core->GetService(result.put());
    return result;
  }
  void registerSink(REFGUID pointId, IUnknown* provider, IBaseData* config = nullptr) {
    ComPtr<IIMPlatformCore> core;
    if (PlatformCore::GetCore(core.put()) && core) (void)core->RegisterExtension(pointId, GUID_NULL, config, provider);
  }

 private:
  std::unique_ptr<port::Module> m_common;
  ComPtr<IIMCoreCenter> m_center;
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
    Timings().loginRetryIntervalSec = 0;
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
    m_core = std::make_unique<MessagesCore>(m_service.port(), m_dirs.path());
    ASSERT_TRUE(m_core->ready());
  }
  void TearDown() override {
    m_core.reset();
    ResetTimings();
  }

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
  };

  QTemporaryDir m_dirs;
  testing_login::FakeLoginService m_service;
  std::unique_ptr<MessagesCore> m_core;
};

}  // namespace messages_test
