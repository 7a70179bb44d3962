// A platform core for the contact-information managers' tests: NetWork's sender pointed at a
// fake server, Storage's registry and info storage in a temporary folder, Kernel's managers
// and stand-ins for the own Uin and the buddies, configured as the launcher's configuration
// does. Plus recording call-back sinks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QTemporaryDir>

#include "interfaces/buddy_level.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/cfa_info.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_relation.h"
#include "interfaces/contact_remark.h"
#include "interfaces/cs_processor.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/custom_head.h"
#include "interfaces/im_center.h"
#include "interfaces/info_storage.h"
#include "interfaces/long_nick.h"
#include "interfaces/platform_core.h"
#include "interfaces/storage_registry.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/file_view.h"
#include "testing/core/linked_module.h"
#include "testing/core/network_components.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"
#include "testing/login/contact_info_fakes.h"
#include "testing/login/fake_contact_info_service.h"
#include "testing/net/fake_cs_server.h"

namespace info_test {

using namespace Qt::StringLiterals;

// Builds the surroundings the contact manager tests share. InfoCore starts a platform core over a
// folder, with real network, storage and contact components and fakes for the own Uin and the
// buddies. InfoTest joins it to a fake server, while the sinks and InfoEvents record what the
// managers report so that tests can compare it later. The server has to listen before the sender
// starts, because the sender needs its port.
inline constexpr DWORD kSelf = 10001;

// Both sides use this key: the fake server gets it through setKey and the sender through
// startSender. If they differed, neither could read the other's packets.
inline QByteArray SessionKey() { return QByteArray("INFO-SESSION-KEY", 16); }

// One platform core over the files of `folder` (so that a second core reads what the first
// one saved).
class InfoCore {
 public:
  explicit InfoCore(const QString& folder) : m_folder(folder) {
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    // The aliases outlive a single core, so an old one is deleted first. Otherwise a new core
    // could go on using the folder of the test before.
    for (const auto& [alias, sub] :
         {std::pair{u"UserDataRoot:"_s, u"user"_s}, std::pair{u"UserDataMisc:"_s, u"misc"_s}}) {
      (void)StorageBase::FileView::DeleteFileView(alias);
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, m_folder + u'/' + sub, alias, 0, 0);
    }
    // The fakes' world is shared by the whole process and is emptied here. A test that calls
    // reload must therefore set its buddies again.
    testing_login::InfoWorld() = {};
    testing_login::InfoWorld().center->uin = kSelf;
    m_core = std::make_unique<testing_core::TestCore>(Components());
    m_ready = m_core->started();
    const auto registry = this->template service<IIMRegistry>();
    const auto storage = this->template service<IIMInfoStorage>();
    // The chain stops at the first failure, so a missing service is not called. A constructor
    // cannot use ASSERT_TRUE, so the result is kept for ready().
    m_ready = m_ready && registry && storage &&
              SUCCEEDED(registry->SetAllUserPath(BStr(m_folder + u"/all.db"_s).get())) &&
              SUCCEEDED(registry->SetCurrentUserPath(BStr(m_folder + u"/user.db"_s).get())) &&
              SUCCEEDED(storage->Init(kSelf, 0));
  }
  ~InfoCore() { exit(); }

  // Stops the core: every component stops and the info storage writes what changed.
  void exit() { m_core->exit(); }

  bool ready() const { return m_ready; }

  template <typename I>
  ComPtr<I> service() const {
    return m_core->service<I>();
  }

  bool startSender(WORD port) { return testing_core::StartSender(*m_core, SessionKey(), kSelf, port); }
  // Every request waiting for a reply times out at once.
  void timeOutAll() {
    ComPtr<IIMCSProcessorForLogin> processor;
    // Stopping the processor ends the waiting requests and also the sending, so startSender is
    // needed before the next request.
    if (SUCCEEDED(service<ICSSender>().As(processor))) (void)processor->Stop();
  }
  void registerSink(REFGUID pointId, IUnknown* sink) { m_core->registerExtension(pointId, sink); }

 private:
  static std::vector<testing_core::CoreComponent> Components() {
    const testing_core::ClassModule kernel = testing_core::kLinkedModule;
    const QString fakes = u"libzv_contact_info_fakes.so"_s;
    std::vector<testing_core::CoreComponent> components = testing_core::NetworkComponents();
    for (testing_core::CoreComponent& c : testing_core::StorageComponents()) components.push_back(c);
    // The centre and the relations come from the library of fakes, the six managers from the code
    // linked into the test itself.
    const std::vector<testing_core::CoreComponent> info = {
        {u"Centre"_s, testing_login::CLSID_FakeInfoImCenter, fakes, {uuidof<IIMCenter>()}},
        {u"Relations"_s, testing_login::CLSID_FakeInfoRelations, fakes, {uuidof<IIMContactRelationMgr>()}},
        {u"Info"_s, CLSID_CContactInfoMgr, kernel, {uuidof<IContactInfoCore>()}},
        {u"Levels"_s, CLSID_CBuddyLevelMgr, kernel, {uuidof<IBuddyLevelMgr>()}},
        {u"Heads"_s, CLSID_CCustomHeadEx, kernel, {uuidof<ICustomHeadMgr>()}},
        {u"Nicks"_s, CLSID_CLongNickName, kernel, {uuidof<ILongNickName>()}},
        {u"Remarks"_s, CLSID_CContactRemarkMgr, kernel, {uuidof<IContactRemarkMgr>()}},
        {u"Cfa"_s, CLSID_CCFAInfo, kernel, {uuidof<ICFAInfo>()}},
    };
    components.insert(components.end(), info.begin(), info.end());
    return components;
  }

  QString m_folder;
  std::unique_ptr<testing_core::TestCore> m_core;
  bool m_ready = false;
};

struct Outcome {
  LONG code;
  DWORD key;
  // Holds a reference, so the data can still be examined after the call-back has returned.
  ComPtr<IBaseData> data;
};

class KeyedSink final : public ComObject<KeyedSink, SingleThreadCount, IKeyedCallbackSink> {
 public:
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    outcomes.push_back({code, key, data});
    return S_OK;
  }
  std::vector<Outcome> outcomes;

 private:
  // Private because the reference count ends the object's life. Sinks are made with Make() and
  // held in a ComPtr.
  ~KeyedSink() = default;
};

class ResultSink final : public ComObject<ResultSink, SingleThreadCount, ISinkHelper> {
 public:
  HRESULT OnResult(LONG code, IBaseData* data) override {
    // This interface has no key, so 0 is recorded in its place.
    outcomes.push_back({code, 0, data});
    return S_OK;
  }
  std::vector<Outcome> outcomes;

 private:
  ~ResultSink() = default;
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
  // Grows for the whole test. Clear it before comparing the complete list.
  std::vector<std::pair<LONG, DWORD>> events;
  std::vector<std::pair<LONG, ComPtr<IBaseArray>>> lists;

 private:
  ~InfoEvents() = default;
};

inline DWORD Dword(IBaseData* data, LPCWSTR name) {
  // An unlikely start value instead of 0, so that a missing field or a null record cannot pass for
  // a stored zero.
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
// Order and duplicates stay as given, which lets tests check that a manager sorts and removes them
// itself.
inline ComPtr<IBaseArray> Uins(std::initializer_list<DWORD> uins) {
  ComPtr<IBaseArray> array;
  if (BaseData::CreateArray(array.Put()))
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
    m_events = InfoEvents::Make();
    // The cast names the interface whose IUnknown is registered for this extension point.
    m_core->registerSink(uuidof<IContactIMInfoEvt>(), static_cast<IContactIMInfoEvt*>(m_events.get()));
  }
  // Stops the core while the fake server and the folder still exist, as both are destroyed only
  // with the fixture.
  void TearDown() override { m_core.reset(); }

  // Restarts the core over the same files.
  void reload() {
    // The old core must be gone first, because it writes its changes when it stops. With the
    // assignment alone, the new core would be built and would read the files before that.
    // Afterwards the sender is not running, m_events is not registered, and services fetched
    // earlier belong to the old core.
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
    if (FAILED(m_core->service<I>().As(component)) ||
        FAILED(component->GetExtension(uuidof<ICSReceiverSink>(), GUID_NULL, nullptr, provider.Put())) ||
        FAILED(provider.As(sink)))
      return {};
    return sink;
  }
  HRESULT deliver(ICSReceiverSink* sink, DWORD subCommand, const QByteArray& body, DWORD from = 0) {
    ComPtr<IBaseData> header;
    (void)BaseData::CreateData(header.Put());
    header->SetDword(u"dwFromUin", from);
    CBuffer bytes(body.constData(), DWORD(body.size()));
    return sink->OnReceive(subCommand, header.get(), bytes.GetBuffer());
  }
  template <typename Sink>
  bool waitFor(const ComPtr<Sink>& sink, std::size_t count = 1) {
    // Asks for at least count outcomes, so a sink that is called too often has to be caught by a
    // separate check.
    return testing_support::runUntil([&] { return sink->outcomes.size() >= count; });
  }

  QTemporaryDir m_dir;
  std::unique_ptr<InfoCore> m_core;
  testing_net::FakeCsServer m_server{testing_net::FakeCsServer::Transport::Tcp};
  // Declared after m_server because it is built on it, and members are built in this order.
  testing_login::FakeContactInfoService m_service{m_server};
  ComPtr<InfoEvents> m_events;
};

}  // namespace info_test
