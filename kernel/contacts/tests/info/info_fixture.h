// A platform core for the contact-information managers' tests: NetWork's sender pointed at a
// fake server, Storage's registry and info storage in a temporary folder, Kernel's managers
// and stand-ins for the own Uin and the buddies, configured as the launcher's configuration
// does. Plus recording call-back sinks.
#pragma once

#include <memory>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/platform_core.h"
#include "kernel/callback_sinks.h"
#include "kernel/contacts/buddy_level.h"
#include "kernel/contacts/cfa_info.h"
#include "kernel/contacts/contact_info.h"
#include "kernel/contacts/contact_relation.h"
#include "kernel/contacts/contact_remark.h"
#include "kernel/contacts/custom_head.h"
#include "kernel/contacts/long_nick.h"
#include "kernel/cs_receiver.h"
#include "kernel/im_center.h"
#include "network/cs_processor.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/file_view.h"
#include "storage/info_storage.h"
#include "storage/registry.h"
#include "testing/event_loop.h"
#include "testing/login/contact_info_fakes.h"
#include "testing/login/fake_contact_info_service.h"
#include "testing/net/fake_cs_server.h"

namespace info_test {

using namespace Qt::StringLiterals;

inline constexpr CLSID kStorageRegistry = "{F957EA40-0CE4-4E1A-8C47-D3FD61EA4408}"_guid;
inline constexpr CLSID kStorageInfo = "{5D902234-EF97-4DAA-863D-B4288680FF84}"_guid;
inline constexpr DWORD kSelf = 10001;

inline QByteArray SessionKey() { return QByteArray("INFO-SESSION-KEY", 16); }

// One platform core over the files of `folder` (so that a second core reads what the first
// one saved).
class InfoCore {
 public:
  explicit InfoCore(const QString& folder) : m_folder(folder) {
    const QString modules = QFileInfo(port::programFolder()).fileName();
    const auto component = [](const QString& name, const CLSID& clsid, const QString& module) {
      return u"<component clsname=\"%1\" clsid=\"%2\" dllname=\"%3\" exit-order=\"0\"/>"_s.arg(name, clsid.toString(),
                                                                                              module);
    };
    const auto service = [](const IID& iid, const QString& name) {
      return u"<service id=\"%1\" clsname=\"%2\"/>"_s.arg(iid.toString(), name);
    };
    const QString config =
        u"<config><components path=\"%1\">"_s.arg(modules) +
        component(u"ConnectionMgr"_s, CLSID_CIMConnectionMgr, u"libNetWork.so"_s) +
        component(u"CsSender"_s, CLSID_CIMCSProcessorForLogin, u"libNetWork.so"_s) +
        component(u"Registry"_s, kStorageRegistry, u"libStorage.so"_s) +
        component(u"InfoStorage"_s, kStorageInfo, u"libStorage.so"_s) +
        component(u"Centre"_s, testing_login::CLSID_FakeInfoImCenter, u"libzv_contact_info_fakes.so"_s) +
        component(u"Relations"_s, testing_login::CLSID_FakeInfoRelations, u"libzv_contact_info_fakes.so"_s) +
        component(u"Info"_s, CLSID_CContactInfoMgr, u"libKernel.so"_s) +
        component(u"Levels"_s, CLSID_CBuddyLevelMgr, u"libKernel.so"_s) +
        component(u"Heads"_s, CLSID_CCustomHeadEx, u"libKernel.so"_s) +
        component(u"Nicks"_s, CLSID_CLongNickName, u"libKernel.so"_s) +
        component(u"Remarks"_s, CLSID_CContactRemarkMgr, u"libKernel.so"_s) +
        component(u"Cfa"_s, CLSID_CCFAInfo, u"libKernel.so"_s) + u"</components><services>"_s +
        service(uuidof<IIMConnectionMgr>(), u"ConnectionMgr"_s) + service(uuidof<ICSSender>(), u"CsSender"_s) +
        service(uuidof<IIMRegistry>(), u"Registry"_s) + service(uuidof<IIMInfoStorage>(), u"InfoStorage"_s) +
        service(uuidof<IIMCenter>(), u"Centre"_s) + service(uuidof<IIMContactRelationMgr>(), u"Relations"_s) +
        service(uuidof<IContactInfoCore>(), u"Info"_s) + service(uuidof<IBuddyLevelMgr>(), u"Levels"_s) +
        service(uuidof<ICustomHeadMgr>(), u"Heads"_s) + service(uuidof<ILongNickName>(), u"Nicks"_s) +
        service(uuidof<IContactRemarkMgr>(), u"Remarks"_s) + service(uuidof<ICFAInfo>(), u"Cfa"_s) +
        u"</services></config>"_s;
    write(u"info.xml"_s, config.toUtf8());
    write(u"ZV.xml"_s, "<tpc><core-configs><core-config file=\"info.xml\"/></core-configs></tpc>");
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    for (const auto& [alias, sub] : {std::pair{u"UserDataRoot:"_s, u"user"_s}, std::pair{u"UserDataMisc:"_s, u"misc"_s}}) {
      (void)StorageBase::FileView::DeleteFileView(alias);
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, m_folder + u'/' + sub, alias, 0, 0);
    }
    testing_login::InfoWorld() = {};
    testing_login::InfoWorld().selfUin = kSelf;
    m_common = port::Module::load(port::programFolder() + u"/libCommon.so"_s);
    if (!m_common || FAILED(m_common->createInstance(CLSID_CoreCenter, uuidof<IIMCoreCenter>(), m_center.putVoid())))
      return;
    m_ready = PlatformCore::LoadConfigFile(BStr(m_folder + u"/ZV.xml"_s).get()) && PlatformCore::LoadCoreConfigs();
    const auto registry = this->template service<IIMRegistry>();
    const auto storage = this->template service<IIMInfoStorage>();
    m_ready = m_ready && registry && storage &&
              SUCCEEDED(registry->SetAllUserPath(BStr(m_folder + u"/all.db"_s).get())) &&
              SUCCEEDED(registry->SetCurrentUserPath(BStr(m_folder + u"/user.db"_s).get())) &&
              SUCCEEDED(storage->Init(kSelf, 0));
  }
  ~InfoCore() { exit(); }

  // Stops the core: every component stops and the info storage writes what changed.
  void exit() {
    if (m_center) (void)m_center->Exit();
    m_center.reset();
  }

  bool ready() const { return m_ready; }

  template <typename I>
  ComPtr<I> service() const {
    ComPtr<IIMPlatformCore> core;
    ComPtr<I> result;
    if (PlatformCore::GetCore(core.put())) (void)core->GetService(result.put());
    return result;
  }

  bool startSender(WORD port) {
    ComPtr<IIMCSProcessorForLogin> processor;
    ComPtr<IBaseData> options;
    const auto sender = service<ICSSender>();
    if (!sender || FAILED(sender.as(processor)) || !BaseData::CreateData(options.put())) return false;
    const QByteArray key = SessionKey();
    CBuffer keyBytes(key.constData(), DWORD(key.size()));
    options->SetMem(u"buf16SessionKey", keyBytes.GetBuffer());
    options->SetDword(u"dwUin", kSelf);
    return SUCCEEDED(processor->SetOption(options.get())) &&
           SUCCEEDED(processor->SetServer(BStr(u"127.0.0.1"_s).get(), port, 2)) && SUCCEEDED(processor->Start());
  }
  // Every request waiting for a reply times out at once.
  void timeOutAll() {
    ComPtr<IIMCSProcessorForLogin> processor;
    if (SUCCEEDED(service<ICSSender>().as(processor))) (void)processor->Stop();
  }
  void registerSink(REFGUID pointId, IUnknown* sink) {
    ComPtr<IIMPlatformCore> core;
    if (PlatformCore::GetCore(core.put())) (void)core->RegisterExtension(pointId, GUID_NULL, nullptr, sink);
  }

 private:
  void write(const QString& name, const QByteArray& content) {
    QFile file(m_folder + u'/' + name);
    if (file.open(QIODevice::WriteOnly)) file.write(content);
  }

  QString m_folder;
  std::unique_ptr<port::Module> m_common;
  ComPtr<IIMCoreCenter> m_center;
  bool m_ready = false;
};

struct Outcome {
  LONG code;
  DWORD key;
  ComPtr<IBaseData> data;
};

class KeyedSink final : public ComObject<KeyedSink, SingleThreadCount, IKeyedCallbackSink> {
 public:
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    outcomes.push_back({code, key, data});
    return S_OK;
  }
  std::vector<Outcome> outcomes;
};

class ResultSink final : public ComObject<ResultSink, SingleThreadCount, ISinkHelper> {
 public:
  HRESULT OnResult(LONG code, IBaseData* data) override {
    outcomes.push_back({code, 0, data});
    return S_OK;
  }
  std::vector<Outcome> outcomes;
};

class InfoEvents final : public ComObject<InfoEvents, SingleThreadCount, IContactIMInfoEvt> {
 public:
  HRESULT OnContactIMInfoEvt(LONG event, DWORD uin) override {
    events.emplace_back(event, uin);
    return S_OK;
  }
  HRESULT OnContactIMInfoListEvt(LONG event, IBaseArray* changes) override {
    lists.emplace_back(event, changes);
    return S_OK;
  }
  std::vector<std::pair<LONG, DWORD>> events;
  std::vector<std::pair<LONG, ComPtr<IBaseArray>>> lists;
};

inline DWORD Dword(IBaseData* data, LPCWSTR name) {
  DWORD value = 0xDEADBEEF;
  if (data) (void)data->GetDword(name, &value);
  return value;
}
inline WORD Word(IBaseData* data, LPCWSTR name) {
  WORD value = 0xDEAD;
  if (data) (void)data->GetWord(name, &value);
  return value;
}
inline QString Str(IBaseData* data, LPCWSTR name) {
  QString text;
  if (data) (void)BaseData::GetStr(data, name, text);
  return text;
}
inline ComPtr<IBaseArray> Uins(std::initializer_list<DWORD> uins) {
  ComPtr<IBaseArray> array;
  if (BaseData::CreateArray(array.put()))
    for (DWORD uin : uins) (void)array->AddDword(uin);
  return array;
}

// The fixture: a core in a temporary folder, a fake server, the sender started.
class InfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_core = std::make_unique<InfoCore>(m_dir.path());
    ASSERT_TRUE(m_core->ready());
    ASSERT_TRUE(m_server.listen());
    m_server.setKey(SessionKey());
    ASSERT_TRUE(m_core->startSender(m_server.port()));
    m_events = InfoEvents::create();
    m_core->registerSink(uuidof<IContactIMInfoEvt>(), static_cast<IContactIMInfoEvt*>(m_events.get()));
  }
  void TearDown() override { m_core.reset(); }

  // Restarts the core over the same files.
  void reload() {
    m_core.reset();
    m_core = std::make_unique<InfoCore>(m_dir.path());
    ASSERT_TRUE(m_core->ready());
  }
  // The push sink a manager hands out for the push receiver.
  template <typename I>
  ComPtr<ICSReceiverSink> pushSink() {
    ComPtr<IIMComponent> component;
    ComPtr<IUnknown> provider;
    ComPtr<ICSReceiverSink> sink;
    if (FAILED(m_core->service<I>().as(component)) ||
        FAILED(component->GetExtension(uuidof<ICSReceiverSink>(), GUID_NULL, nullptr, provider.put())) ||
        FAILED(provider.as(sink)))
      return {};
    return sink;
  }
  HRESULT deliver(ICSReceiverSink* sink, DWORD subCommand, const QByteArray& body, DWORD from = 0) {
    ComPtr<IBaseData> header;
    (void)BaseData::CreateData(header.put());
    header->SetDword(u"dwFromUin", from);
    CBuffer bytes(body.constData(), DWORD(body.size()));
    return sink->OnReceive(subCommand, header.get(), bytes.GetBuffer());
  }
  template <typename Sink>
  bool waitFor(const ComPtr<Sink>& sink, std::size_t count = 1) {
    return testing_support::runUntil([&] { return sink->outcomes.size() >= count; });
  }

  QTemporaryDir m_dir;
  std::unique_ptr<InfoCore> m_core;
  testing_net::FakeCsServer m_server{testing_net::FakeCsServer::Transport::Tcp};
  testing_login::FakeContactInfoService m_service{m_server};
  ComPtr<InfoEvents> m_events;
};

}  // namespace info_test
