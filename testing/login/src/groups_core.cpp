/*
 * Brings up a platform core for group tests against a fake server on the local machine. The
 * constructor writes a configuration into a temporary directory, loads the core from it, prepares
 * storage, registers the event sinks and starts the sender last. Later steps use what earlier ones
 * set up, so their order matters. The remaining methods reach the core's services, wait for
 * requests, push group notices and build or read group data. The destructor stops the sender and
 * the group manager before it shuts the core down.
 */
#include "testing/login/groups_core.h"

#include "common/platform_core.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_relation.h"
#include "interfaces/cs_processor.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/group_managers.h"
#include "interfaces/info_storage.h"
#include "interfaces/msg_pack.h"
#include "interfaces/stk_expert.h"
#include "interfaces/storage_registry.h"
#include "port/module.h"
#include "shared/buffer.h"
#include "storage/file_view.h"
#include "testing/core/test_core.h"
#include "testing/event_loop.h"
#include "testing/login/contact_info_fakes.h"
#include "testing/login/kernel_classes.h"

using namespace Qt::StringLiterals;

namespace testing_login::groups {

namespace {

constexpr CLSID kRegistryClass = "{F957EA40-0CE4-4E1A-8C47-D3FD61EA4408}"_guid;
constexpr CLSID kInfoStorageClass = "{5D902234-EF97-4DAA-863D-B4288680FF84}"_guid;
constexpr IID kImCenter = "{968C75BB-CD9C-447C-99E0-609F0C03172D}"_guid;
// Kernel's group message router: turns the group pushes into calls of the group manager.
constexpr CLSID kGroupRouterClass = "{C19C8868-9FD5-4C31-B8E0-1FF33E836DBA}"_guid;
// The group notices the router hands to the group manager.
constexpr const char16_t* kGroupNoticePushes[] = {u"0xFF07", u"0xFF08", u"0xFF09", u"0xFF0A",
                                                  u"0xFF0B", u"0xFF0D", u"0xFF0E", u"0xFF16"};

}  // namespace

// Each failing step returns early and m_ready is assigned only by the last one, so it has to be
// checked before the other methods are used.
GroupsCore::GroupsCore(Pushes pushes) : m_fake(m_server) {
  // The fakes share this state beyond one GroupsCore, so it is reset first; the user number has to
  // be set after that, or the reset would wipe it.
  InfoWorld() = {};
  InfoWorld().center->uin = kSelf;
  m_server.setKey(kSessionKey);
  if (!m_server.listen()) return;
  // This view is created only when missing and is left in place by the destructor. UserDataRoot is
  // different: a leftover one is deleted and made anew, because it has to point into this object's
  // own directory.
  if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
    (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
  (void)StorageBase::FileView::DeleteFileView(u"UserDataRoot:"_s);
  if (!StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, m_dir.path() + u"/user"_s, u"UserDataRoot:"_s, 0, 0))
    return;
  // The files have to be on disk before the core is told to load them below.
  if (!writeConfig(pushes)) return;
  m_common = port::Module::Load(port::ProgramFolder() + u"/libCommon.so"_s);
  if (!m_common || FAILED(m_common->CreateInstance(CLSID_CoreCenter, uuidof<IIMCoreCenter>(), m_center.PutVoid())))
    return;
  if (!PlatformCore::LoadConfigFile(BStr(m_dir.filePath(u"ZV.xml"_s)).get()) || !PlatformCore::LoadCoreConfigs())
    return;
  // These services can be found only after the configuration that lists them has been loaded.
  const auto registry = service<IIMRegistry>();
  const auto storage = service<IIMInfoStorage>();
  // Both database paths lie in the temporary directory and are given to the registry before
  // storage is initialised for the test user.
  if (!registry || !storage) return;
  (void)registry->SetAllUserPath(BStr(m_dir.path() + u"/global.db"_s).get());
  (void)registry->SetCurrentUserPath(BStr(m_dir.path() + u"/user.db"_s).get());
  if (FAILED(storage->Init(kSelf, 0))) return;
  // The sinks are registered before the sender starts, so events caused by the first traffic are
  // not missed. One object serves all three points, and the casts pick the interface that each
  // point expects.
  m_events = Events::Make();
  registerSink(uuidof<IGroupEventSink>(), static_cast<IGroupEventSink*>(m_events.get()));
  registerSink(uuidof<IGroupRoomEventSink>(), static_cast<IGroupRoomEventSink*>(m_events.get()));
  registerSink(uuidof<IStockQuestionEventSink>(), static_cast<IStockQuestionEventSink*>(m_events.get()));
  // The push receiver listens from its start; nothing else here asks for it.
  if (pushes == Pushes::Received && !service<ICSReceiver>()) return;
  // Comes last because traffic can begin as soon as the sender runs.
  m_ready = startSender();
}

// Construction may have stopped at any step, so each part is checked before it is stopped. Traffic
// ends first, then the group manager, and the core center exits after both.
GroupsCore::~GroupsCore() {
  if (m_processor) (void)m_processor->Stop();
  if (const auto groups = service<IGroupMgr>()) (void)groups.As<IIMObject>()->OnStop();
  if (m_center) (void)m_center->Exit();
  (void)StorageBase::FileView::DeleteFileView(u"UserDataRoot:"_s);
}

// The output is cleared first, so the caller sees null rather than a stale pointer when there is
// no core and E_FAIL is returned.
HRESULT GroupsCore::coreService(REFIID riid, void** out) const {
  *out = nullptr;
  ComPtr<IIMPlatformCore> core;
  if (!PlatformCore::GetCore(core.Put())) return E_FAIL;
  return core->GetService(riid, out);
}

ComPtr<IGroupMgrInternal> GroupsCore::groups() const { return service<IGroupMgr>().template As<IGroupMgrInternal>(); }

// The result is an empty pointer when the storage service is not available.
ComPtr<IIMInfoAspect> GroupsCore::aspect(const QString& domain, const QString& name) const {
  ComPtr<IIMInfoAspect> result;
  if (const auto storage = service<IIMInfoStorage>())
    (void)storage->GetAspect(BStr(domain).get(), BStr(name).get(), result.Put());
  return result;
}

void GroupsCore::registerSink(REFGUID pointId, IUnknown* provider) {
  ComPtr<IIMPlatformCore> core;
  // Without a core the registration is skipped silently, and the sink would then receive nothing.
  if (PlatformCore::GetCore(core.Put())) (void)core->RegisterExtension(pointId, GUID_NULL, nullptr, provider);
}

// Stops the sender that startSender set up, so this needs a successful construction; restart
// starts the same object again with its options kept by it.
void GroupsCore::timeOutWaiting() { (void)m_processor->Stop(); }
void GroupsCore::restart() { (void)m_processor->Start(); }

bool GroupsCore::waitRequests(WORD command, WORD subCommand, int count) {
  // Runs the event loop while waiting, so the client can go on working. More requests than asked
  // for also satisfy the wait.
  return testing_support::runUntil([&] { return m_fake.count(command, subCommand) >= count; });
}

// The group travels as the sender of the push and the test user as its receiver. True means only
// that the packet was handed to the server, not that the client has processed it.
bool GroupsCore::pushGroupNotice(WORD pushCode, DWORD group, WORD seq, const QByteArray& body) {
  const std::vector<testing_net::CsRequest>& seen = m_server.requests();
  // The push needs a connection to go to, and that is taken from the latest request, so the client
  // must have sent something before.
  if (seen.empty()) return false;
  CsPacket::Header header;
  header.cmd = testing_net::FakeCsServer::kPushCommand;
  header.subCmd = pushCode;
  header.seq = seq;
  header.fromUin = group;
  header.toUin = kSelf;
  m_server.sendPacket(seen.back().client, header, body, true);
  return true;
}

// Builds one group record in the form of a data object. The channels become a nested array with
// one element per channel; with none given, that array stays empty. An empty pointer is returned
// if the object cannot be created.
ComPtr<IBaseData> GroupsCore::Entry(DWORD group, const QString& name, DWORD seq, std::vector<DWORD> channels) {
  ComPtr<IBaseData> entry;
  if (!BaseData::CreateData(entry.Put())) return {};
  entry->SetDword(u"dwGroupUin", group);
  entry->SetStr(u"strGroupName", BaseData::Wide(name));
  entry->SetDword(u"dwGroupInfoSeq", seq);
  entry->SetByte(u"btGroupMemberFlg", 1);
  entry->SetByte(u"cIsOwner", 0);
  ComPtr<IBaseArray> list;
  (void)entry->CreateArray(u"arrChnlAndPrio", list.Put());
  for (DWORD channel : channels) {
    ComPtr<IBaseData> element;
    (void)list->CreateData(element.Put());
    element->SetDword(u"dwChannelUin", channel);
  }
  return entry;
}

ComPtr<IBaseArray> GroupsCore::List(const std::vector<ComPtr<IBaseData>>& entries) {
  ComPtr<IBaseArray> list;
  if (!BaseData::CreateArray(list.Put())) return {};
  for (const ComPtr<IBaseData>& entry : entries) (void)list->AddData(entry.get());
  return list;
}

std::vector<DWORD> GroupsCore::groupList() const {
  ComPtr<IBaseArray> list;
  std::vector<DWORD> out;
  UINT count = 0;
  // The count is asked for only when the list was obtained. A failure returns an empty vector,
  // which callers cannot tell from having no groups.
  if (FAILED(groups()->GetGroupList(list.Put())) || FAILED(list->GetCount(&count))) return out;
  for (UINT i = 0; i < count; ++i) {
    // Starts at 0 so that an unreadable entry shows up as 0 and the result still has one number
    // per list entry.
    DWORD number = 0;
    (void)list->GetDword(i, &number);
    out.push_back(number);
  }
  return out;
}

bool GroupsCore::startSender() {
  const auto sender = service<ICSSender>();
  // The sender service is also the processor; keeping that second interface in m_processor is what
  // lets the other methods stop and restart it.
  if (!sender || FAILED(sender.As(m_processor))) return false;
  ComPtr<IBaseData> options;
  if (!BaseData::CreateData(options.Put())) return false;
  // This is the key the constructor gave to the server; the two ends have to agree for packets to
  // be readable.
  CBuffer key(kSessionKey.constData(), DWORD(kSessionKey.size()));
  options->SetDword(u"dwUin", kSelf);
  options->SetMem(u"buf16SessionKey", key.GetBuffer());
  (void)m_processor->SetOption(options.get());
  // The port is known only once the server is listening, which the constructor has made sure of.
  // Start is not attempted if the address is refused.
  return SUCCEEDED(m_processor->SetServer(BStr(u"127.0.0.1"_s).get(), m_server.port(), kConnectTcp)) &&
         SUCCEEDED(m_processor->Start());
}

// Lists the classes the core should create, with the module and the service interfaces of each,
// and writes that as its configuration. Storage and network classes are named by library, while
// those of the kernel use the module returned by KernelClasses.
bool GroupsCore::writeConfig(Pushes pushes) {
  const testing_core::ClassModule kernel = KernelClasses();
  std::vector<testing_core::CoreComponent> components = {
      {u"ConnectionMgr"_s, CLSID_CIMConnectionMgr, u"libNetWork.so"_s, {uuidof<IIMConnectionMgr>()}},
      {u"CsSender"_s, CLSID_CIMCSProcessorForLogin, u"libNetWork.so"_s, {uuidof<ICSSender>()}},
      {u"Registry"_s, kRegistryClass, u"libStorage.so"_s, {uuidof<IIMRegistry>()}},
      {u"InfoStorage"_s, kInfoStorageClass, u"libStorage.so"_s, {uuidof<IIMInfoStorage>()}},
      {u"ImCenter"_s, CLSID_FakeInfoImCenter, u"libzv_contact_info_fakes.so"_s, {kImCenter}},
      {u"Relations"_s, CLSID_FakeInfoRelations, u"libzv_contact_info_fakes.so"_s, {uuidof<IIMContactRelationMgr>()}},
      {u"Info"_s, CLSID_CContactInfoMgr, kernel, {uuidof<IContactInfoCore>()}},
      {u"Groups"_s, CLSID_CGroupMgr, kernel, {uuidof<IGroupMgr>()}},
      {u"Questions"_s, CLSID_CStockQuestionMgr, kernel, {uuidof<IStockQuestionMgr>()}},
      {u"Experts"_s, CLSID_CStkExpertMgr, kernel, {uuidof<IStkExpertMgr>()}},
  };
  std::vector<testing_core::CoreObject> objects;
  QString extensions;
  // The receiver and the router are added only when the test wants pushes, together with the
  // message pack class.
  if (pushes == Pushes::Received) {
    components.push_back({u"Receiver"_s, CLSID_CCSReceiver, kernel, {uuidof<ICSReceiver>()}});
    components.push_back({u"GroupRouter"_s, kGroupRouterClass, kernel, {}});
    objects.push_back({uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s});
    QString commands;
    // Adds one element per notice, such as <info cmd="0xFF07"/>, so the router is registered for
    // exactly the listed pushes.
    for (const char16_t* command : kGroupNoticePushes)
      commands += u"<info cmd=\"%1\"/>"_s.arg(QString::fromUtf16(command));
    extensions =
        u"<extensions><extension point-id=\"%1\" provider=\"GroupRouter\"><config candelay=\"false\">%2"
        u"</config></extension></extensions>"_s.arg(uuidof<ICSReceiverSink>().ToString(), commands);
  }
  testing_core::LinkedClasses::Entries linked;
  // Must run after the optional components are added, or their classes would be left out of the
  // linking.
  testing_core::LinkedClasses::Collect(components, linked);
  // The configuration is written only if linking succeeded.
  return m_linked.Link(linked) && testing_core::WriteCoreConfig(m_dir.path(), components, objects, extensions);
}

}  // namespace testing_login::groups
