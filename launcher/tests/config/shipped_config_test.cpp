// The shipped configuration against the modules that are built: every declaration makes what
// it names, every class the modules serve is declared, every sink a component offers sits on
// its point, and everything the modules' code asks the platform core for resolves.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <QFileInfo>
#include <QTemporaryDir>

#include "interfaces/platform_core.h"
#include "look_up_scan.h"
#include "served_classes.h"
#include "shipped_config.h"
#include "source_modules.h"
#include "testing/unserved_services.h"

using namespace Qt::StringLiterals;
using namespace shipped;

namespace {

// The launcher creates the core centre itself, before any configuration exists.
const QStringList kMadeBeforeTheConfiguration{u"CCoreCenter"_s};

// Points the built modules announce on that no built module listens to: the send-key changes,
// the stock asset and news events, the own-stock rankings, and the others, which have no
// listener in the system.
const QStringList kUnheardPoints{u"IBuddyLevelEvt"_s,    u"IIMBlackListEvent"_s, u"IStkExpertEventSink"_s,
                                 u"IServerBannerSink"_s, u"IMiniBlogEvt"_s,      u"ISendModeEvt"_s,
                                 u"IStkAssetInfoSink"_s, u"IStkInfoMineSink"_s,  u"ISelfStkRankEvent"_s};

// Objects made one per conversation, each of which registers its own sink while it lives (the
// temporary chat session also offers Kernel an inert temporary-message extension).
const QStringList kRegisterThemselves{u"CBuddySession"_s, u"CTempChatSession"_s};

// Functions that hand an identifier on to the core. See look_up_scan.h.
constexpr Forwarder kForwarders[] = {
    {u"interfaces/include/interfaces/platform_core.h", u"CreateObject", Ask::Object, true},
    {u"interfaces/include/interfaces/platform_core.h", u"GetService", Ask::Service, true},
    {u"interfaces/include/interfaces/platform_core.h", u"QueryService", Ask::Service, true},
    {u"platform/include/common/vec_sink.h", u"CVecSink", Ask::Point, true},
    {u"platform/src/core/vec_sink.cpp", u"CollectExtensionObjects", Ask::Point, true},
    {u"platform/src/core/core_center.cpp", u"CreateObject", Ask::Object, false},
    {u"platform/src/core/core_center.cpp", u"GetService", Ask::Service, false},
    {u"platform/src/core/core_center.cpp", u"QueryService", Ask::Service, false},
    {u"platform/src/core/core_center.cpp", u"GetExtensionPoint", Ask::Point, false},
    {u"platform/src/core/core_center.cpp", u"RegisterExtension", Ask::Registration, false},
    {u"platform/src/core/platform_core_object.cpp", u"CreateObject", Ask::Object, false},
    {u"platform/src/core/platform_core_object.cpp", u"GetService", Ask::Service, false},
    {u"platform/src/core/platform_core_object.cpp", u"QueryService", Ask::Service, false},
    {u"platform/src/core/platform_core_object.cpp", u"GetExtensionPoint", Ask::Point, false},
    {u"platform/src/core/platform_core_object.cpp", u"RegisterExtension", Ask::Registration, false},
    {u"interfaces/include/interfaces/extension.h", u"GetProvider", Ask::Nothing, false},
    {u"interfaces/include/interfaces/msg_pack.h", u"AddElem", Ask::Nothing, false},
    {u"interfaces/include/interfaces/msg_pack.h", u"GetElem", Ask::Nothing, false},
    {u"shared/include/shared/cs_cmd.h", u"GetService", Ask::Service, true},
    {u"shared/include/shared/cs_cmd.h", u"Service", Ask::Service, true},
    {u"shared/include/shared/service_source.h", u"FindService", Ask::Service, true},
    {u"shared/src/util/cs_cmd.cpp", u"GetService", Ask::Service, true},
    {u"shared/src/util/cs_cmd.cpp", u"CoreService", Ask::Service, true},
    {u"shared/src/util/cs_cmd.cpp", u"GetExtensionPoint", Ask::Point, true},
    {u"shared/src/util/cs_cmd.cpp", u"RegisterExtension", Ask::Registration, true},
    {u"kernel/login/src/services/account_list.cpp", u"Announce", Ask::Point, true},
    {u"kernel/login/src/services/msg_chain.cpp", u"Announce", Ask::Point, true},
    {u"kernel/login/src/services/service_source.cpp", u"PlatformService", Ask::Service, true},
    {u"peer/setup/src/helpers/peer_identity.cpp", u"PlatformService", Ask::Service, true},
    {u"media/audio/push/src/push/audio_service.cpp", u"PlatformService", Ask::Service, true},
    {u"stock/frame/src/stock_services.cpp", u"PlatformService", Ask::Service, true},
    {u"media/video/push/src/push/video_service.cpp", u"PlatformService", Ask::Service, true},
    {u"media/tonejack/component/src/component/portion_sender.cpp", u"PlatformService", Ask::Service, true},
    {u"media/clipvault/recorder/src/recorder/clipvault_service.cpp", u"PlatformService", Ask::Service, true},
    {u"media/camera/component/src/component/camera_service.cpp", u"PlatformService", Ask::Service, true},
    {u"chat/sessions/src/module/talkpane_service.cpp", u"PlatformService", Ask::Service, true},
    {u"mainwindow/shell/src/manager/homedeck_service.cpp", u"PlatformService", Ask::Service, true},
    {u"controls/src/widgetry_service.cpp", u"PlatformService", Ask::Service, true},
    {u"kernel/login/src/session/session_events.h", u"ForEachEventSink", Ask::Point, true},
    {u"kernel/messages/src/c2cpic/c2c_environment.cpp", u"CreateObject", Ask::Object, true},
    {u"launcher/src/real_services.cpp", u"GetService", Ask::Service, true},
    {u"shared/include/shared/service_lookup.h", u"Service", Ask::Service, true},
    {u"launcher/src/real_services.cpp", u"registerExtension", Ask::Registration, true},
    {u"mainwindow/panels/src/buddy/contact_page.cpp", u"Point", Ask::Registration, true},
    {u"mainwindow/panels/src/buddy/contact_page.cpp", u"CContactPage", Ask::Registration, false},
    {u"mainwindow/panels/src/buddy/contact_page.cpp", u"Create", Ask::Registration, false},
    {u"mainwindow/panels/src/buddy/core_panel_services.cpp", u"RegisterExtension", Ask::Registration, true},
    {u"mainwindow/panels/src/cards/core_card_services.cpp", u"RegisterExtension", Ask::Registration, true},
    {u"mainwindow/panels/src/group/group_core.cpp", u"RegisterExtension", Ask::Registration, true},
    {u"mainwindow/shell/src/events/event_core.cpp", u"RegisterExtension", Ask::Registration, true},
    {u"mainwindow/shell/src/manager/homedeck_manager.h", u"Service", Ask::Service, true},
    {u"misc/agent/src/frame/module_services.cpp", u"LookUpService", Ask::Service, true},
    {u"misc/agent/src/frame/module_services.cpp", u"QueryModuleService", Ask::Service, true},
    {u"tray/icon/src/common/tray_services.cpp", u"LookUpService", Ask::Service, true},
    {u"misc/agent/src/agents/agent_context.h", u"Service", Ask::Service, true},
    {u"misc/dialogs/src/settings/config_page.h", u"Service", Ask::Service, true},
    {u"chat/sessions/src/kinds/session_sinks.h", u"RegisterAt", Ask::Registration, true},
    {u"chat/sessions/src/kinds/session_kind_base.h", u"SendThroughSessionOf", Ask::Service, true},
    {u"chat/sessions/src/window/talk_dlg.h", u"Service", Ask::Service, true},
    {u"mainwindow/stock/src/charts/view_links.cpp", u"registerSink", Ask::Registration, true},
    {u"mainwindow/stock/src/links/stock_links.cpp", u"services", Ask::Service, false},
    {u"mainwindow/stock/src/panel/stock_panel_core.cpp", u"RegisterExtension", Ask::Registration, true},
    {u"mainwindow/stock/src/panel/stock_panel_core.cpp", u"Extensions", Ask::Point, true},
    {u"mainwindow/panels/src/list/list_services.cpp", u"RecordText", Ask::Service, true},
    {u"mainwindow/records/src/common/conversation_title.cpp", u"InfoText", Ask::Service, true},
    {u"kernel/login/include/kernel/extension_provider.h", u"ProvideSelfAs", Ask::Nothing, false},
    {u"media/common/include/media/room_push_data_mgr.h", u"OnPushPacket", Ask::Service, false},
    {u"media/common/include/media/room_push_data_mgr.h", u"OnNetBroken", Ask::Service, false},
};

// Entries on these two points need more than a provider: EveryDeclarationMakesWhatItNames also
// wants commands for the first and applications for the second.
constexpr GUID kPushPoint = "{64A4DA25-56D4-4D44-9DB3-4895C36E260D}"_guid;         // ICSReceiverSink
constexpr GUID kPeerRequestPoint = "{8ABC4C94-C172-480F-8BB3-922532C83B28}"_guid;  // ILongCnnRequestHandler

const testing_config::UnservedLookUp* Unserved(const GUID& id) {
  for (const auto& entry : testing_config::kUnservedLookUps)
    if (entry.id == id) return &entry;
  return nullptr;
}

// Everything the checks share: the configuration, the built modules and their classes.
class ShippedConfiguration : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite; the tests then only read what it builds. The
  // order matters: the folders are redirected before a module is loaded or an object made, and the
  // identifiers are read before the class tables and the scan that resolve with them.
  static void SetUpTestSuite() {
    // Some classes prepare folders under the user's data and configuration when made.
    s_home = new QTemporaryDir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(s_home->filePath(u"data"_s)));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(s_home->filePath(u"config"_s)));
    s_modules = new Modules;
    s_config = new Configuration(ReadConfiguration(QStringLiteral(ZV_LAUNCHER_DATA_DIR)));
    const Identifiers ids = ReadIdentifiers(InterfaceSourceFiles());
    s_unreadable = new std::vector<Unexplained>;
    s_classes = new std::vector<ServedClass>(ReadClassTables(ModuleSourceFiles(), ids, *s_unreadable));
    s_scan = new LookUpScan(ScanLookUps(InterfaceTreeAndModuleFiles(), ids, kForwarders));
    s_built = new QStringList(BuiltModules());
  }
  // Frees in reverse order of creation. The tests keep their instances in local pointers, so these
  // are released before the modules go, and the modules go before the folder their classes were
  // pointed to.
  static void TearDownTestSuite() {
    delete s_built;
    delete s_scan;
    delete s_classes;
    delete s_unreadable;
    delete s_config;
    delete s_modules;
    delete s_home;
  }

  // A source file counts as built when the module it belongs to is among the built ones; a class
  // table or a look-up can be read from sources whose module is not.
  static bool Built(const QString& sourceFile) { return s_built->contains(ModuleOf(sourceFile)); }
  // Finds the first table entry with the identifier, whether or not its module is built or the
  // class is creatable; the caller tests Built() on its own. The pointer goes into s_classes.
  static const ServedClass* Served(const CLSID& clsid) {
    for (const ServedClass& c : *s_classes)
      if (c.clsid == clsid) return &c;
    return nullptr;
  }
  // A class of that name that a built module makes by identifier.
  static bool ServedByBuiltModule(const QString& name) {
    // Compares names because the list of unserved look-ups gives its serving class by name, not by
    // identifier.
    for (const ServedClass& c : *s_classes)
      if (c.name == name && c.creatable && Built(c.file)) return true;
    return false;
  }

  // A new instance of a declared component.
  static ComPtr<IUnknown> Make(const ComponentEntry& component, HRESULT* hr = nullptr) {
    // The configuration holds a path from the install root, while Modules takes a file name:
    // "bin/libKernel.so" is loaded as "libKernel.so".
    return s_modules->create(QFileInfo(component.module).fileName(), component.clsid, hr);
  }

  // Plain pointers, so that creation and destruction happen in the set-up and tear-down above, in
  // their order, and not at program start or exit.
  static inline QTemporaryDir* s_home = nullptr;
  static inline Modules* s_modules = nullptr;
  static inline Configuration* s_config = nullptr;
  static inline std::vector<ServedClass>* s_classes = nullptr;
  static inline std::vector<Unexplained>* s_unreadable = nullptr;
  static inline LookUpScan* s_scan = nullptr;
  static inline QStringList* s_built = nullptr;
};

// Checks the configuration against itself, without loading a module. Names are looked up only
// after the listed files have been read, so a service in one file may belong to a component of
// another.
TEST_F(ShippedConfiguration, EveryEntryIsReadableAndNamesADeclaredComponent) {
  EXPECT_TRUE(s_config->problems.isEmpty()) << Text(s_config->problems.join(u'\n'));
  // A platform file without a list of core configurations leaves the tables empty and records no
  // problem; this line is what catches it, as the loops below would pass on nothing.
  EXPECT_FALSE(s_config->components.empty());
  for (const ComponentEntry& c : s_config->components)
    EXPECT_TRUE(c.module.startsWith(u"bin/"_s)) << Text(c.file + u": "_s + c.name);
  // For objects this is the one check of the folder, since the next test cuts the path down to the
  // file name before loading.
  for (const ObjectEntry& o : s_config->objects) EXPECT_TRUE(o.module.startsWith(u"bin/"_s)) << Text(o.file);
  for (const ServiceEntry& s : s_config->services)
    EXPECT_TRUE(s_config->component(s.component)) << Text(s.file + u": service of "_s + s.component);
  for (const ExtensionEntry& e : s_config->extensions)
    EXPECT_TRUE(s_config->component(e.provider)) << Text(e.file + u": extension of "_s + e.provider);
}

// Goes from the configuration to the modules: each declared class is really made and asked for the
// interface or extension it is declared with. EveryClassTheModulesMakeIsDeclared goes the other
// way.
TEST_F(ShippedConfiguration, EveryDeclarationMakesWhatItNames) {
  for (const ComponentEntry& c : s_config->components) {
    const ServedClass* served = Served(c.clsid);
    // Stops the whole test on failure, because served is dereferenced below; the remaining
    // components and the other tables are then left unchecked.
    ASSERT_TRUE(served) << Text(c.name + u": no class table serves "_s + c.clsid.ToString());
    EXPECT_EQ(served->name, c.name) << Text(c.clsid.ToString());
    // Ties the table to the module named in the configuration: a table whose sources belong to
    // "libKernel.so" must be declared as "bin/libKernel.so".
    EXPECT_EQ(u"bin/"_s + ModuleOf(served->file), c.module) << Text(c.name);
    ASSERT_TRUE(Built(served->file)) << Text(c.name + u": its module is not built"_s);
    HRESULT hr = S_OK;
    // The cast to ULONG prints the code in its usual form: E_FAIL shows as 0x80004005 and not as a
    // negative number.
    EXPECT_TRUE(Make(c, &hr)) << Text(c.name + u": made with 0x"_s + QString::number(ULONG(hr), 16));
  }
  for (const ServiceEntry& s : s_config->services) {
    const ComponentEntry* c = s_config->component(s.component);
    if (!c) continue;  // reported above
    ComPtr<IUnknown> service;
    const auto instance = Make(*c);
    EXPECT_TRUE(instance && SUCCEEDED(instance->QueryInterface(s.id, service.PutVoid())))
        << Text(s.component + u" does not answer "_s + s.id.ToString());
    // The core makes a service as IIMObject: a component that does not answer it is never made.
    ComPtr<IUnknown> object;
    EXPECT_TRUE(instance && SUCCEEDED(instance->QueryInterface(uuidof<IIMObject>(), object.PutVoid())))
        << Text(s.component + u" does not answer IIMObject"_s);
  }
  for (const ObjectEntry& o : s_config->objects) {
    ComPtr<IUnknown> object;
    const auto instance = s_modules->create(QFileInfo(o.module).fileName(), o.clsid);
    EXPECT_TRUE(instance && SUCCEEDED(instance->QueryInterface(o.id, object.PutVoid()))) << Text(o.id.ToString());
  }
  // The last two expectations read as conditions: an entry on another point passes at once, and
  // one on the named point needs a list that is not empty.
  for (const ExtensionEntry& e : s_config->extensions) {
    const ComponentEntry* c = s_config->component(e.provider);
    if (!c) continue;
    // The new instance is a temporary that lives until the whole expression is evaluated, so the
    // raw pointer stays good during the call.
    EXPECT_TRUE(ExtensionOf(Make(*c).get(), e.point))
        << Text(e.provider + u" offers nothing for "_s + e.point.ToString());
    // A server-push agent without commands matches no push.
    EXPECT_TRUE(e.point != kPushPoint || !e.pushCommands.isEmpty()) << Text(e.provider + u" takes no push"_s);
    // Peers' connection requests are offered by application: a handler naming none gets none.
    EXPECT_TRUE(e.point != kPeerRequestPoint || !e.applications.isEmpty())
        << Text(e.provider + u" takes no peer's request"_s);
  }
}

// Goes from the class tables to the configuration, so a class that is added to a module but not to
// a configuration file fails here.
TEST_F(ShippedConfiguration, EveryClassTheModulesMakeIsDeclared) {
  // An entry that could not be read is missing from s_classes and would slip through the loop
  // below, so each one is a failure of its own.
  for (const Unexplained& u : *s_unreadable) ADD_FAILURE() << Text(u.file) << ": " << Text(u.text);
  ASSERT_FALSE(s_classes->empty());
  for (const ServedClass& served : *s_classes) {
    // Classes registered only to be made by other objects are never made by identifier.
    if (!Built(served.file) || !served.creatable || kMadeBeforeTheConfiguration.contains(served.name)) continue;
    HRESULT hr = S_OK;
    EXPECT_TRUE(s_modules->create(ModuleOf(served.file), served.clsid, &hr))
        << Text(served.name + u" is not made by its identifier: 0x"_s + QString::number(ULONG(hr), 16));
    bool declared = false;
    for (const ComponentEntry& c : s_config->components) declared = declared || c.clsid == served.clsid;
    for (const ObjectEntry& o : s_config->objects) declared = declared || o.clsid == served.clsid;
    EXPECT_TRUE(declared) << Text(served.name + u" of "_s + ModuleOf(served.file) + u" is not declared"_s);
  }
}

// Asks each component for the known points one by one and compares its answer with the
// configuration. If a component answers for points A and B but is configured on A alone, the
// failure names B: the sink exists but the configuration does not put it there.
TEST_F(ShippedConfiguration, EverySinkAComponentOffersIsOnItsPoint) {
  std::set<GUID> points;
  for (const LookUp& l : s_scan->lookUps)
    if (l.ask == Ask::Point || l.ask == Ask::Registration) points.insert(l.id);
  // Configured points are added as well, so a point that the scan did not meet is still tried on
  // the other components.
  for (const ExtensionEntry& e : s_config->extensions) points.insert(e.point);
  for (const ComponentEntry& c : s_config->components) {
    if (kRegisterThemselves.contains(c.name)) continue;
    const auto instance = Make(c);
    for (const GUID& point : points) {
      if (!ExtensionOf(instance.get(), point)) continue;
      EXPECT_TRUE(s_config->provides(c.name, point))
          << Text(c.name + u" offers a sink for "_s + point.ToString() + u" but is not configured on that point"_s);
    }
  }
}

// Works in three stages: the scan itself must be complete and its forwarder list current, then the
// look-ups of the built modules must resolve, and last the list of unserved look-ups must still be
// true.
TEST_F(ShippedConfiguration, EverythingTheBuiltModulesAskForResolves) {
  const LookUpScan& scan = *s_scan;
  // An identifier the scan could not follow would be a look-up that nobody checks, so it fails the
  // test.
  for (const Unexplained& u : scan.unexplained)
    ADD_FAILURE() << Text(u.file) << ':' << u.line << " in " << Text(u.function)
                  << ": an identifier reaches the core in a way the scan cannot read; name the interface, "
                     "or list the function as a forwarder: "
                  << Text(u.text);
  for (const Forwarder* f : scan.unusedForwarders)
    ADD_FAILURE() << "listed forwarder no longer found: " << Text(QString::fromUtf16(f->file)) << ' '
                  << Text(QString::fromUtf16(f->function));

  // Registrations are collected in a pass of their own, because a look-up may come before the file
  // that registers on its point.
  std::set<GUID> registeredAtRunTime, asked;
  for (const LookUp& l : scan.lookUps)
    if (l.ask == Ask::Registration && Built(l.file)) registeredAtRunTime.insert(l.id);
  for (const LookUp& l : scan.lookUps) {
    // Noted before the skip below: a look-up in sources that are not built still keeps its entry
    // in the unserved list from being called stale.
    asked.insert(l.id);
    if (!Built(l.file)) continue;
    const std::string where = Text(l.file) + ':' + std::to_string(l.line) + ' ' + Text(l.name);
    const auto* unserved = Unserved(l.id);
    // A look-up is excused while its identifier is listed and the class meant to serve it is not
    // made by a built module. An entry without a serving class is excused as it stands; once the
    // named class is creatable in a built module, the configuration has to declare it.
    const bool awaited =
        unserved && !(unserved->servingClass && ServedByBuiltModule(QString::fromUtf16(unserved->servingClass)));
    switch (l.ask) {
      case Ask::Service:
        EXPECT_TRUE(s_config->service(l.id) || awaited) << where << ": no service is configured";
        break;
      case Ask::Object:
        EXPECT_TRUE(s_config->object(l.id) || awaited) << where << ": no object is configured";
        break;
      case Ask::Point: {
        // Heard means configured in a file or registered by built code. Points do not use the
        // awaited excuse; their exceptions are kUnheardPoints, matched by interface name and
        // checked both ways, so a listed point that gains a listener fails too.
        const bool heard = s_config->hasProvider(l.id) || registeredAtRunTime.contains(l.id);
        if (kUnheardPoints.contains(l.name))
          EXPECT_FALSE(heard) << where << ": somebody listens now; drop the point from the unheard ones";
        else
          EXPECT_TRUE(heard) << where << ": nobody is configured or registered on this point";
        break;
      }
      case Ask::Registration:
      case Ask::Nothing:
        break;
    }
  }
  // The list of what no built module serves stays true.
  for (const auto& entry : testing_config::kUnservedLookUps) {
    const QString name = QString::fromUtf16(entry.interfaceName);
    // Both checks run over the list and not over the look-ups, so an entry that nobody uses any
    // more is found as well.
    EXPECT_TRUE(asked.contains(entry.id)) << Text(name) << " is no longer asked for; drop it from the list";
    EXPECT_FALSE(entry.servingClass && ServedByBuiltModule(QString::fromUtf16(entry.servingClass)))
        << Text(name) << " is served now; declare it and drop it from the list";
  }
}

// Guards the lists that decide which sources are read: a new source folder that is in neither list
// fails here instead of going unchecked in the other tests.
TEST_F(ShippedConfiguration, EverySourceFolderBelongsToAModule) {
  const QStringList known = ModuleFolders() + NoModuleFolders();
  for (const QString& folder : SourceFolders(QStringLiteral(ZV_SOURCE_DIR))) {
    // A folder of several modules (media/) is checked one level down.
    const bool holdsModules =
        std::any_of(known.begin(), known.end(), [&](const QString& k) { return k.startsWith(folder + u'/'); });
    // The slash in the prefix keeps whole names apart: "media/audio" makes "media" a folder of
    // modules, but would not do so for "med". Such a folder need not be listed itself; its inner
    // folders must be, and the check goes no deeper.
    if (!holdsModules) {
      EXPECT_TRUE(known.contains(folder)) << Text(folder) << ": add it to the modules the check reads";
      continue;
    }
    for (const QString& inner : SourceFolders(QStringLiteral(ZV_SOURCE_DIR) + u'/' + folder))
      EXPECT_TRUE(known.contains(folder + u'/' + inner))
          << Text(folder + u'/' + inner) << ": add it to the modules the check reads";
  }
}

}  // namespace
