// A platform core for the contact and presence tests: NetWork's client-server sender talking
// to a fake service on 127.0.0.1, Storage's registry and info storage in a temporary folder,
// a stand-in IM centre for the own Uin, and Kernel's contact and presence components.
#pragma once

#include <memory>
#include <vector>

#include <QTemporaryDir>

#include "interfaces/account_list.h"
#include "interfaces/black_list.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/contact_finder.h"
#include "interfaces/contact_folders.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_relation.h"
#include "interfaces/contact_searcher.h"
#include "interfaces/contact_status.h"
#include "interfaces/cross_module.h"
#include "interfaces/cs_processor.h"
#include "interfaces/info_storage.h"
#include "interfaces/platform_core.h"
#include "interfaces/recent_contacts.h"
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
#include "testing/login/fake_presence_service.h"
#include "testing/net/fake_cs_server.h"
#include "testing/stubs/recording_sink.h"

namespace presence_test {

using namespace Qt::StringLiterals;

inline constexpr DWORD kSelfUin = 10001;
// The length is given explicitly, and the fake server and the sender must both be given this same
// key.
inline const QByteArray kSessionKey("PRESENCE-KEY-016", 16);

using testing_stubs::RecordingSink;

// Owns the whole environment of one test. The constructor builds it step by step and gives up at
// the first required step that fails, leaving ready() false, so a test must check ready() before
// relying on the services or the sender.
class PresenceCore {
 public:
  // `folder`: the user's files; a fresh temporary folder when empty (a second core on the same
  // folder is a restart).
  explicit PresenceCore(DWORD selfUin = kSelfUin, const QString& folder = QString())
      : m_folder(folder.isEmpty() ? m_dir.path() : folder), m_fake(m_server) {
    // InfoWorld is shared state outside this object: resetting it clears what an earlier core left
    // there, and would equally disturb another core still in use.
    testing_login::InfoWorld() = {};
    testing_login::InfoWorld().center->uin = selfUin;
    m_server.setKey(kSessionKey);
    if (!m_server.listen()) return;
    // The OSRoot view is created once and kept for later cores, while UserDataRoot depends on this
    // core's folder and is therefore dropped and created anew each time.
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    (void)StorageBase::FileView::DeleteFileView(u"UserDataRoot:"_s);
    if (!StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, m_folder + u"/user"_s, u"UserDataRoot:"_s, 0, 0))
      return;
    // Created only once the server listens and the user's file view exists; each return before
    // this line leaves m_core null, which the accessors below allow for.
    m_core = std::make_unique<testing_core::TestCore>(Components());
    if (!m_core->started()) return;
    const auto registry = service<IIMRegistry>();
    const auto storage = service<IIMInfoStorage>();
    if (!registry || !storage) return;
    (void)registry->SetAllUserPath(BStr(m_folder + u"/global.db"_s).get());
    (void)registry->SetCurrentUserPath(BStr(m_folder + u"/user.db"_s).get());
    // Runs after the registry has been given its two database paths. They lie in m_folder, so a
    // second core on the same folder opens the same files.
    if (FAILED(storage->Init(selfUin, 0))) return;
    // Comes last because the sender needs the started core, the listening port and the own Uin set
    // above.
    m_ready = startSender();
  }
  ~PresenceCore() {
    // The processor is null if the constructor gave up early. It is stopped and released before
    // the core it came from goes away, and the user's file view is removed after that.
    if (m_processor) (void)m_processor->Stop();
    m_processor = nullptr;
    m_core.reset();
    (void)StorageBase::FileView::DeleteFileView(u"UserDataRoot:"_s);
  }

  bool ready() const { return m_ready; }
  testing_net::FakeCsServer& server() { return m_server; }
  testing_login::FakePresenceService& fake() { return m_fake; }

  template <typename I>
  ComPtr<I> service() const {
    // Null when the core was never created, so callers have to test the pointer.
    return m_core ? m_core->service<I>() : ComPtr<I>();
  }
  void registerSink(REFGUID pointId, IUnknown* provider) {
    if (m_core) m_core->registerExtension(pointId, provider);
  }
  // The sign-in's buddy list, as the relation manager hears it.
  void setBuddies(std::initializer_list<std::pair<DWORD, DWORD>> uinsAndFolders) {
    // A failure to create the list ends the call silently, and the managers then hear nothing.
    ComPtr<IBaseArray> list;
    if (!BaseData::CreateArray(list.Put())) return;
    for (const auto& [uin, folder] : uinsAndFolders) {
      // The item is created by the list itself, so filling in its fields is enough and no separate
      // add follows.
      ComPtr<IBaseData> item;
      (void)list->CreateData(item.Put());
      item->SetDword(u"dwUin", uin);
      item->SetDword(u"dwFolderID", folder);
    }
    // The three managers are asked through IUnknown whether they take list updates; one that is
    // missing or has no such sink is passed over. They receive the same array object one after
    // another, before setBuddies returns.
    for (const auto& unknown : {service<IIMContactRelationMgr>().template As<IUnknown>(),
                                service<IContactFolderMgr>().template As<IUnknown>(),
                                service<IIMContactPresentationMgr>().template As<IUnknown>()}) {
      ComPtr<IIMListUpdateSink> sink;
      if (unknown && SUCCEEDED(unknown.As(sink))) (void)sink->OnListUpdate(AccountListKind::kBuddies, list.get());
    }
  }
  // Every request still waiting times out now (the sender's own retries would take seconds).
  void timeOutWaiting() {
    (void)m_processor->Stop();
    (void)m_processor->Start();
  }
  // Runs the event loop until `count` requests of (command, sub-command) arrived.
  bool waitRequests(WORD command, WORD subCommand, std::size_t count) {
    // The count is a total, not the number of new arrivals: a test that has already seen one
    // request waits for the next with 2. False means the loop gave up first.
    return testing_support::runUntil([&] { return m_fake.requests(command, subCommand).size() >= count; });
  }

 private:
  // Reads the own Uin from InfoWorld rather than from a parameter, so the constructor must have
  // set it before this call.
  bool startSender() {
    return testing_core::StartSender(*m_core, kSessionKey, testing_login::InfoWorld().center->uin, m_server.port(),
                                     &m_processor);
  }

  // Builds the component table: network first, then storage, then the contact and presence
  // classes. Each entry names the class, the module it is loaded from and the interfaces it is
  // registered for.
  static std::vector<testing_core::CoreComponent> Components() {
    const testing_core::ClassModule kernel = testing_core::kLinkedModule;
    std::vector<testing_core::CoreComponent> components = testing_core::NetworkComponents();
    for (testing_core::CoreComponent& c : testing_core::StorageComponents()) components.push_back(c);
    // The IM centre comes from a library of fakes, while the other entries use the linked module,
    // so the tests run the real managers. A manager that a test wants through service() needs an
    // entry here.
    const std::vector<testing_core::CoreComponent> presence = {
        {u"ImCenter"_s,
         testing_login::CLSID_FakeInfoImCenter,
         u"libzv_contact_info_fakes.so"_s,
         {"{968C75BB-CD9C-447C-99E0-609F0C03172D}"_guid}},
        {u"Status"_s, CLSID_CContactStatusMgr, kernel, {uuidof<IContactStatusMgr>()}},
        {u"Relations"_s, CLSID_CIMContactRelationMgr, kernel, {uuidof<IIMContactRelationMgr>()}},
        {u"Folders"_s, CLSID_CContactFolderMgr, kernel, {uuidof<IContactFolderMgr>()}},
        {u"Presentation"_s, CLSID_CIMContactPresentationMgr, kernel, {uuidof<IIMContactPresentationMgr>()}},
        {u"Info"_s, CLSID_CContactInfoMgr, kernel, {uuidof<IContactInfoCore>()}},
        {u"Rights"_s, CLSID_CRightInfoMgr, kernel, {uuidof<IRightInfoMgr>()}},
        {u"Finder"_s, CLSID_CContactFingerMgr, kernel, {uuidof<IContactFingerMgr>()}},
        {u"Searcher"_s, CLSID_CContactSearcher, kernel, {uuidof<IContactSearcher>()}},
        {u"Recent"_s, CLSID_CRecentCommMgr, kernel, {uuidof<IRecentCommMgr>()}},
        {u"CrossModule"_s, CLSID_CCrossModuleLogic, kernel, {uuidof<ICrossModuleLogic>()}},
    };
    components.insert(components.end(), presence.begin(), presence.end());
    return components;
  }

  // The order of these members matters, since they are initialised from top to bottom: m_folder
  // may take its path from m_dir, and m_fake is built on m_server. Destruction runs the other way,
  // so the temporary folder is deleted last. A folder passed in by the caller is not deleted,
  // which is what makes a restart possible.
  QTemporaryDir m_dir;
  QString m_folder;
  testing_net::FakeCsServer m_server{testing_net::FakeCsServer::Transport::Tcp};
  testing_login::FakePresenceService m_fake;
  std::unique_ptr<testing_core::TestCore> m_core;
  // Filled by startSender and kept so that timeOutWaiting can stop and restart it. That method
  // uses the pointer unchecked, so it needs a core that is ready.
  ComPtr<IIMCSProcessorForLogin> m_processor;
  bool m_ready = false;
};

// An array of Uins, as the managers take lists of users.
inline ComPtr<IBaseArray> UinArray(std::initializer_list<DWORD> uins) {
  // Stays null if the array can't be created; otherwise the Uins are added in the order given,
  // repeats included.
  ComPtr<IBaseArray> array;
  if (BaseData::CreateArray(array.Put()))
    for (DWORD uin : uins) (void)array->AddDword(uin);
  return array;
}

// The implementation object behind a service interface (tests reach its test hooks).
template <typename Impl, typename I>
Impl* Implementation(const ComPtr<I>& service) {
  // An unchecked cast: Impl must be the class that really implements the service. The result is
  // borrowed, so the caller has to keep `service` alive while using it; a null service gives null.
  return static_cast<Impl*>(service.get());
}

}  // namespace presence_test
