// A platform core for the group list, room and stock-question tests: NetWork's client-server
// sender talking to a scripted fake service on 127.0.0.1, Storage's registry and info storage
// in a temporary folder, stand-ins for the IM centre (the own Uin) and the relation service,
// Kernel's contact-information service and its group list manager, stock-question and
// stock-expert services. Records the
// group, room and stock-question events.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "common/platform_core.h"
#include "kernel/callback_sinks.h"
#include "kernel/contacts/contact_info.h"
#include "kernel/contacts/contact_relation.h"
#include "kernel/groups/group.h"
#include "kernel/groups/group_callbacks.h"
#include "kernel/groups/group_events.h"
#include "kernel/groups/group_managers.h"
#include "kernel/groups/group_mgr.h"
#include "kernel/groups/room_events.h"
#include "kernel/groups/room_state.h"
#include "kernel/groups/stk_expert.h"
#include "kernel/groups/stock_question.h"
#include "network/cs_processor.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/file_view.h"
#include "storage/info_storage.h"
#include "storage/registry.h"
#include "testing/event_loop.h"
#include "testing/login/contact_info_fakes.h"
#include "testing/login/fake_scripted_service.h"
#include "testing/net/fake_cs_server.h"

namespace groups_test {

using namespace Qt::StringLiterals;
using testing_login::FakeScriptedService;

// Loads the platform from a configuration written on the spot and points its sender at a fake
// server in the same process. A test builds one GroupsCore, checks ready(), queues replies on
// fake(), calls the services and then runs the event loop until requests or results show up.
// Events gathers what the services announce and Results what a single caller is told, both in
// order of arrival. The platform core is reached through static calls and the fakes share
// InfoWorld(), so the constructor resets what an earlier core left and the destructor takes its
// own core down.
inline constexpr CLSID kRegistryClass = "{F957EA40-0CE4-4E1A-8C47-D3FD61EA4408}"_guid;
inline constexpr CLSID kInfoStorageClass = "{5D902234-EF97-4DAA-863D-B4288680FF84}"_guid;
inline constexpr IID kImCenter = "{968C75BB-CD9C-447C-99E0-609F0C03172D}"_guid;
inline constexpr DWORD kSelf = 10001;
// The server and the sender are both given this key, since the two ends must agree on it to read
// each other's packets. The explicit length of 16 leaves out the literal's terminating zero.
inline const QByteArray kSessionKey("GROUPS-KEY-00016", 16);

// A null object reads as 0, so tests may pass event data that is missing; an expected 0 therefore
// does not prove that the field was there.
inline DWORD Dword(IBaseData* data, const char16_t* key) {
  DWORD value = 0;
  if (data) (void)data->GetDword(key, &value);
  return value;
}
inline QString Str(IBaseData* data, const char16_t* key) {
  QString text;
  if (data) (void)BaseData::GetStr(data, key, text);
  return text;
}

// Every outcome a caller hears, through either call-back kind.
class Results final : public ComObject<Results, SingleThreadCount, ISinkHelper, IGroupRequestCallback> {
 public:
  // Keeps a pointer to the data object and not a copy of its fields, so a test reads the fields as
  // they are when it looks.
  struct Result {
    LONG code;
    DWORD key;
    ComPtr<IBaseData> data;
  };
  HRESULT OnResult(LONG code, IBaseData* data) override {
    results.push_back({code, 0, data});
    return S_OK;
  }
  // The call-back without a key stores 0 as its key, so tests of both kinds can read one list.
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    results.push_back({code, key, data});
    return S_OK;
  }
  // The object implements two call-back interfaces; naming the wanted one here spares the tests a
  // cast at each call.
  ISinkHelper* plain() { return static_cast<ISinkHelper*>(this); }
  IGroupRequestCallback* keyed() { return static_cast<IGroupRequestCallback*>(this); }
  std::vector<LONG> codes() const {
    std::vector<LONG> out;
    for (const Result& r : results) out.push_back(r.code);
    return out;
  }
  std::vector<Result> results;
};

// The group and room events in the order they were raised.
class Events final
    : public ComObject<Events, SingleThreadCount, IGroupEventSink, IGroupRoomEventSink, IStockQuestionEventSink> {
 public:
  struct Event {
    char kind;  // 'g' group event, 's' system message, 'r' room event
    DWORD id;
    DWORD group;
    ComPtr<IBaseData> data;
    // Taken as text when the event is raised, because data is kept as a pointer and the field
    // could have changed by the time a test looks.
    QString prompt;  // "@CallbackResult_strFailPrompt" at the time of the call
  };
  HRESULT OnGroupEvent(LONG event, DWORD group, std::uintptr_t) override {
    return record('g', DWORD(event), group, nullptr);
  }
  HRESULT OnGroupSysMsgEvent(LONG kind, DWORD group, IBaseData* data) override {
    return record('s', DWORD(kind), group, data);
  }
  // Accepted but not recorded, so incoming group messages do not disturb the event lists that
  // tests compare.
  HRESULT OnGroupMessages(DWORD, IBaseArray*) override { return S_OK; }
  HRESULT OnGroupRoomEvent(DWORD id, DWORD group, IBaseData* data) override { return record('r', id, group, data); }
  HRESULT OnQuestionCountChanged(DWORD user, IBaseArray*, DWORD admin, IBaseArray*) override {
    // Keeps the two totals only; a test that needs the entries per group asks the stock-question
    // manager for them.
    counts.emplace_back(user, admin);
    return S_OK;
  }
  HRESULT OnNewStockQuestion(DWORD index, IBaseData*) override {
    newQuestions.push_back(index);
    return S_OK;
  }
  HRESULT OnStockQuestionAnswered(DWORD index, IBaseData*) override {
    answered.push_back(index);
    return S_OK;
  }
  HRESULT OnStockQuestionsReloaded() override {
    ++reloaded;
    return S_OK;
  }
  // Reduces the events to (kind, id) pairs, so that one comparison shows a missing, an extra and a
  // misplaced event alike.
  std::vector<std::pair<char, DWORD>> ids() const {
    std::vector<std::pair<char, DWORD>> out;
    for (const Event& e : events) out.emplace_back(e.kind, e.id);
    return out;
  }
  // Called at each event, before it is recorded (to look at the model at that moment).
  std::function<void(const Event&)> onEvent;
  std::vector<Event> events;
  std::vector<std::pair<DWORD, DWORD>> counts;
  std::vector<DWORD> newQuestions;
  std::vector<DWORD> answered;
  int reloaded = 0;

 private:
  HRESULT record(char kind, DWORD id, DWORD group, IBaseData* data) {
    // Group events pass a null data object, for which Str gives an empty prompt.
    Event event{kind, id, group, data, Str(data, u"@CallbackResult_strFailPrompt")};
    // The event is added after the hook returns, so inside the hook the events list holds just the
    // earlier ones.
    if (onEvent) onEvent(event);
    events.push_back(std::move(event));
    return S_OK;
  }
};

class GroupsCore {
 public:
  // Every step that fails returns early and leaves m_ready false, which is why tests must check
  // ready() before anything else: events() dereferences a pointer that is set only near the end.
  // The order matters. The files and the core centre come before the configuration is loaded, the
  // services can be looked up only after that, and the sender starts last.
  GroupsCore() : m_fake(m_server) {
    // The fakes' shared state outlives a single core, so it is emptied before the own number is
    // set; otherwise one test would see what another had left.
    testing_login::InfoWorld() = {};
    testing_login::InfoWorld().selfUin = kSelf;
    m_server.setKey(kSessionKey);
    if (!m_server.listen()) return;
    // The OSRoot view is created once and kept for later cores, while the user view is made anew
    // each time because its folder is this core's temporary one.
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    (void)StorageBase::FileView::DeleteFileView(u"UserDataRoot:"_s);
    if (!StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, m_dir.path() + u"/user"_s, u"UserDataRoot:"_s, 0, 0))
      return;
    writeConfig();
    m_common = port::Module::load(port::programFolder() + u"/libCommon.so"_s);
    if (!m_common || FAILED(m_common->createInstance(CLSID_CoreCenter, uuidof<IIMCoreCenter>(), m_center.putVoid())))
      return;
    if (!PlatformCore::LoadConfigFile(BStr(m_dir.filePath(u"ZV.xml"_s)).get()) || !PlatformCore::LoadCoreConfigs())
      return;
    const auto registry = service<IIMRegistry>();
    const auto storage = service<IIMInfoStorage>();
    // Both database paths are set before Init opens the storage for the user, so the data lands in
    // the temporary folder.
    if (!registry || !storage) return;
    (void)registry->SetAllUserPath(BStr(m_dir.path() + u"/global.db"_s).get());
    (void)registry->SetCurrentUserPath(BStr(m_dir.path() + u"/user.db"_s).get());
    if (FAILED(storage->Init(kSelf, 0))) return;
    // The sinks are registered before the sender starts, so no event caused by network traffic can
    // slip past them.
    m_events = Events::create();
    registerSink(uuidof<IGroupEventSink>(), static_cast<IGroupEventSink*>(m_events.get()));
    registerSink(uuidof<IGroupRoomEventSink>(), static_cast<IGroupRoomEventSink*>(m_events.get()));
    registerSink(uuidof<IStockQuestionEventSink>(), static_cast<IStockQuestionEventSink*>(m_events.get()));
    m_ready = startSender();
  }
  // Stopping the sender first ends the requests still waiting while the group manager can still
  // hear of it. The manager stops next, then the centre exits, and the user view goes last. The
  // checks are needed because construction may have stopped halfway.
  ~GroupsCore() {
    if (m_processor) (void)m_processor->Stop();
    if (const auto groups = service<IGroupMgr>()) (void)groups.as<IIMObject>()->OnStop();
    if (m_center) (void)m_center->Exit();
    (void)StorageBase::FileView::DeleteFileView(u"UserDataRoot:"_s);
  }

  bool ready() const { return m_ready; }
  FakeScriptedService& fake() { return m_fake; }
  Events& events() const { return *m_events; }

  template <typename I>
  ComPtr<I> service() const {
    ComPtr<IIMPlatformCore> core;
    ComPtr<I> result;
    if (PlatformCore::GetCore(core.put())) (void)core->GetService(result.put());
    return result;
  }
  ComPtr<IGroupMgrInternal> groups() const { return service<IGroupMgr>().template as<IGroupMgrInternal>(); }
  ComPtr<IIMInfoAspect> aspect(const QString& domain, const QString& name) const {
    ComPtr<IIMInfoAspect> result;
    if (const auto storage = service<IIMInfoStorage>())
      (void)storage->GetAspect(BStr(domain).get(), BStr(name).get(), result.put());
    return result;
  }
  // Registers the provider for the extension point with no filter and no extra argument; tests use
  // it to add sinks of their own after the core is up.
  void registerSink(REFGUID pointId, IUnknown* provider) {
    ComPtr<IIMPlatformCore> core;
    if (PlatformCore::GetCore(core.put())) (void)core->RegisterExtension(pointId, GUID_NULL, nullptr, provider);
  }
  // Every request still waiting times out now, and later sends fail until restart().
  void timeOutWaiting() { (void)m_processor->Stop(); }
  void restart() { (void)m_processor->Start(); }
  // Succeeds at count or more, and the fake's count goes on growing through the test. To prove
  // that exactly one request was sent, a test compares the count or the list of requests as well.
  bool waitRequests(WORD command, WORD subCommand, int count) {
    return testing_support::runUntil([&] { return m_fake.count(command, subCommand) >= count; });
  }

  // The account list's entry of a group.
  static ComPtr<IBaseData> Entry(DWORD group, const QString& name, DWORD seq, std::vector<DWORD> channels = {}) {
    ComPtr<IBaseData> entry;
    if (!BaseData::CreateData(entry.put())) return {};
    entry->SetDword(u"dwGroupUin", group);
    entry->SetStr(u"strGroupName", BaseData::Wide(name));
    entry->SetDword(u"dwGroupInfoSeq", seq);
    entry->SetByte(u"btGroupMemberFlg", 1);
    entry->SetByte(u"cIsOwner", 0);
    ComPtr<IBaseArray> list;
    (void)entry->CreateArray(u"arrChnlAndPrio", list.put());
    for (DWORD channel : channels) {
      ComPtr<IBaseData> element;
      (void)list->CreateData(element.put());
      element->SetDword(u"dwChannelUin", channel);
    }
    return entry;
  }
  static ComPtr<IBaseArray> List(const std::vector<ComPtr<IBaseData>>& entries) {
    ComPtr<IBaseArray> list;
    if (!BaseData::CreateArray(list.put())) return {};
    for (const ComPtr<IBaseData>& entry : entries) (void)list->AddData(entry.get());
    return list;
  }
  // Returns the group numbers in the manager's own order. A failed call also gives an empty
  // vector.
  std::vector<DWORD> groupList() const {
    ComPtr<IBaseArray> list;
    std::vector<DWORD> out;
    UINT count = 0;
    if (FAILED(groups()->GetGroupList(list.put())) || FAILED(list->GetCount(&count))) return out;
    for (UINT i = 0; i < count; ++i) {
      DWORD number = 0;
      (void)list->GetDword(i, &number);
      out.push_back(number);
    }
    return out;
  }

 private:
  // The user number, the session key and the server address are all set before Start, since the
  // sender needs them for its first packet. The port is the one the fake server got when it began
  // to listen, and kConnectTcp matches that server's transport.
  bool startSender() {
    const auto sender = service<ICSSender>();
    if (!sender || FAILED(sender.as(m_processor))) return false;
    ComPtr<IBaseData> options;
    if (!BaseData::CreateData(options.put())) return false;
    CBuffer key(kSessionKey.constData(), DWORD(kSessionKey.size()));
    options->SetDword(u"dwUin", kSelf);
    options->SetMem(u"buf16SessionKey", key.GetBuffer());
    (void)m_processor->SetOption(options.get());
    return SUCCEEDED(m_processor->SetServer(BStr(u"127.0.0.1"_s).get(), m_server.port(), kConnectTcp)) &&
           SUCCEEDED(m_processor->Start());
  }

  // Each entry yields two elements: a component that ties the class to its library, and a service
  // that ties the interface to the component's name. The name is the link between them, so it must
  // be unique in the table.
  void writeConfig() {
    struct Entry {
      QString name;
      CLSID clsid;
      QString module;
      IID iid;
    };
    const QString kernel = u"libKernel.so"_s;
    const std::vector<Entry> entries = {
        {u"ConnectionMgr"_s, CLSID_CIMConnectionMgr, u"libNetWork.so"_s, uuidof<IIMConnectionMgr>()},
        {u"CsSender"_s, CLSID_CIMCSProcessorForLogin, u"libNetWork.so"_s, uuidof<ICSSender>()},
        {u"Registry"_s, kRegistryClass, u"libStorage.so"_s, uuidof<IIMRegistry>()},
        {u"InfoStorage"_s, kInfoStorageClass, u"libStorage.so"_s, uuidof<IIMInfoStorage>()},
        {u"ImCenter"_s, testing_login::CLSID_FakeInfoImCenter, u"libzv_contact_info_fakes.so"_s, kImCenter},
        {u"Relations"_s, testing_login::CLSID_FakeInfoRelations, u"libzv_contact_info_fakes.so"_s,
         uuidof<IIMContactRelationMgr>()},
        {u"Info"_s, CLSID_CContactInfoMgr, kernel, uuidof<IContactInfoCore>()},
        {u"Groups"_s, CLSID_CGroupMgr, kernel, uuidof<IGroupMgr>()},
        {u"Questions"_s, CLSID_CStockQuestionMgr, kernel, uuidof<IStockQuestionMgr>()},
        {u"Experts"_s, CLSID_CStkExpertMgr, kernel, uuidof<IStkExpertMgr>()},
    };
    QString components;
    QString services;
    for (const Entry& e : entries) {
      components += u"<component clsname=\"%1\" clsid=\"%2\" dllname=\"%3\" exit-order=\"0\"/>"_s.arg(
          e.name, e.clsid.toString(), e.module);
      services += u"<service id=\"%1\" clsname=\"%2\"/>"_s.arg(e.iid.toString(), e.name);
    }
    // The path attribute takes just the last part of the program folder, so /a/bin gives "bin".
    // Passing the three strings in one arg() call fills all the places at once, so a percent sign
    // in one of them is not taken for a place marker.
    write(u"groups.xml"_s, u"<config><components path=\"%1\">%2</components><services>%3</services></config>"_s
                               .arg(QFileInfo(port::programFolder()).fileName(), components, services)
                               .toUtf8());
    write(u"ZV.xml"_s, "<tpc><core-configs><core-config file=\"groups.xml\"/></core-configs></tpc>");
  }
  void write(const QString& name, const QByteArray& content) {
    QFile file(m_dir.filePath(name));
    // The QFile closes at the end of the scope, so the content is on disk before the constructor
    // loads the configuration.
    if (file.open(QIODevice::WriteOnly)) file.write(content);
  }

  // Declared first and so destroyed last: the folder with the databases is removed after
  // everything that uses it is gone. Likewise m_server has to exist before m_fake is built on it,
  // and the interface pointers are released before m_common.
  QTemporaryDir m_dir;
  testing_net::FakeCsServer m_server{testing_net::FakeCsServer::Transport::Tcp};
  FakeScriptedService m_fake;
  std::unique_ptr<port::Module> m_common;
  ComPtr<IIMCoreCenter> m_center;
  ComPtr<IIMCSProcessorForLogin> m_processor;
  ComPtr<Events> m_events;
  bool m_ready = false;
};

}  // namespace groups_test
