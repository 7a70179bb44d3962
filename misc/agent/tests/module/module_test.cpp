// Sundrix as a component server: every area's classes made by identifier with their
// interfaces, aggregation, the unload answer and self-registration; and the configured route
// receivers of its message filters, with scripted receivers standing in for the filters.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "agents/buddy_msg_agent.h"
#include "agents/group_msg_agent.h"
#include "agents/group_sys_msg.h"
#include "frame/exit_flow.h"
#include "frame/post_login_flow.h"
#include "frame/sundrix_classes.h"
#include "interfaces/data_route.h"
#include "interfaces/msg_behavior.h"
#include "misc/hot_key_mgr.h"
#include "misc/misc_app.h"
#include "notices/msg_filters.h"
#include "notices/pop_tip_mgr.h"
#include "notices/sys_msg_tips.h"
#include "port/module.h"
#include "port/registry.h"
#include "shared/base_data.h"
#include "shared/xml_util.h"
#include "testing/core/test_core.h"

namespace {

using namespace Qt::StringLiterals;
namespace reg = port::registry;

// The module as the platform core loads it, so that its own entry points answer.
struct ModuleFixture : ::testing::Test {
  // A load that yields no module is not reported here, which is why the tests assert module before
  // they use it.
  ModuleFixture() : module(port::Module::Load(port::ProgramFolder() + u"/libSundrix.so"_s)) {}

  template <typename Fn>
  Fn entry(const char* name) const {
    // The cast is unchecked, so Fn must match the exported function's real signature. Without a
    // module the result is a null pointer, which must not be called.
    return reinterpret_cast<Fn>(module ? module->Symbol(name) : nullptr);
  }
  // ASSERT macros need a void function, so a failure is recorded with EXPECT and the pointer may
  // come back empty; the caller has to test it. The module itself must be loaded, as it is used
  // here without a check.
  ComPtr<IClassFactory> factory(REFCLSID clsid) const {
    ComPtr<IClassFactory> made;
    EXPECT_EQ(module->GetClassObject(clsid, uuidof<IClassFactory>(), made.PutVoid()), S_OK)
        << clsid.ToString().toStdString();
    return made;
  }
  HRESULT canUnload() const { return entry<DllCanUnloadNowFn>("DllCanUnloadNow")(); }

  // Each test gets its own fixture. Pointers held in a test's body are released before this member
  // is destroyed, so no object outlives the module through them.
  std::unique_ptr<port::Module> module;
};

// Every class of the areas' tables.
std::vector<sundrix::ServedClass> AllClasses() {
  // The tables are read by direct calls, not through the loaded module, so they serve as the list
  // that the module's answers are compared with.
  std::vector<sundrix::ServedClass> all;
  for (auto table : {sundrix::FrameClasses, sundrix::NoticeClasses, sundrix::AgentClasses, sundrix::MiscClasses})
    for (const auto& served : table()) all.push_back(served);
  return all;
}

// An outer object that aggregates one Sundrix class and hands out its interfaces.
class Outer final : public ComObject<Outer, SingleThreadCount, IUnknown> {
 public:
  // Only IUnknown is answered by the outer object itself, which keeps the identity of the pair
  // with it. Other requests go to the inner object, and are refused while there is none.
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == uuidof<IUnknown>()) return ComObject::QueryInterface(riid, object);
    return inner ? inner->QueryInterface(riid, object) : E_NOINTERFACE;
  }
  // Holds the inner object's own IUnknown, the one that does not delegate to the outer. Releasing
  // it ends the inner object, while references to its other interfaces are counted on the outer.
  ComPtr<IUnknown> inner;

 private:
  ~Outer() = default;
};

TEST_F(ModuleFixture, EveryClassAnswersItsInterfacesAndNoOthers) {
  ASSERT_TRUE(module);
  using namespace sundrix;
  using namespace sundrix::notices;
  using namespace sundrix::agents;
  // One row for each served class. The two lists name just what is particular to the class; the
  // interfaces that all classes answer or refuse are added in the loop.
  struct Expected {
    CLSID clsid;
    IID primary;  // the interface whose pointer is the object's identity
    std::vector<IID> others;
    std::vector<IID> refused;
  };
  const IID unknown = uuidof<IUnknown>();
  const IID receiver = uuidof<IIMDataRouteReceiver>();
  const Expected classes[] = {
      {CLSID_CPostLoginFlow, uuidof<IIMComponent>(), {uuidof<IIMObject>(), uuidof<IIMLoginEventSink>()}, {}},
      {CLSID_CExitFlow, uuidof<IIMObject>(), {uuidof<IExitFlow>()}, {}},
      {CLSID_CSysMsgTip, uuidof<ISysMsgTip>(), {}, {uuidof<IIMObject>(), uuidof<IPopTipMgr>()}},
      {CLSID_CSysMsgPrompt, uuidof<ISysMsgTip>(), {}, {uuidof<IIMObject>()}},
      {CLSID_CDORPopTipMgr, uuidof<IPopTipMgr>(), {uuidof<IIMObject>()}, {uuidof<IIMComponent>()}},
      {CLSID_CMsgChainFilter,
       uuidof<IMsgChainFilter>(),
       {uuidof<IMsgBehaviorQuery>(), uuidof<IIMComponent>(), uuidof<IIMObject>()},
       {uuidof<ISoundFilter>(), receiver}},
      {CLSID_CSoundFilter,
       uuidof<ISoundFilter>(),
       {uuidof<IMsgBehaviorQuery>(), uuidof<IIMComponent>(), uuidof<IIMObject>()},
       {uuidof<IMsgChainFilter>(), receiver}},
      {CLSID_CBuddyMsgAgent, uuidof<IBuddyMsgAgent>(), {uuidof<IIMComponent>(), uuidof<IIMObject>()}, {}},
      {CLSID_CGroupMsgAgent, uuidof<IGroupMsgAgent>(), {uuidof<IIMComponent>(), uuidof<IIMObject>()}, {}},
      {CLSID_CDORGroupSysMsg, uuidof<IGroupSysMsg>(), {uuidof<IIMObject>()}, {}},
      {CLSID_CDORIMiscApp, uuidof<IMiscApp>(), {uuidof<IIMObject>()}, {}},
      {CLSID_CHotKeyMgr, uuidof<IIMObject>(), {uuidof<IHotKeyMgr>()}, {}},
  };
  // The twelve rows must equal the tables in number, so a class added to a table without a row
  // here fails the test. The identifiers themselves are not compared.
  ASSERT_EQ(std::size(classes), AllClasses().size());
  for (const Expected& expected : classes) {
    SCOPED_TRACE(expected.clsid.ToString().toStdString());
    ComPtr<IUnknown> object;
    ASSERT_EQ(module->CreateInstance(expected.clsid, unknown, object.PutVoid()), S_OK);
    ComPtr<IUnknown> primary;
    ASSERT_EQ(object->QueryInterface(expected.primary, primary.PutVoid()), S_OK);
    // The object was created through IUnknown, so equal pointers mean that the primary interface
    // is the one standing for its identity.
    EXPECT_EQ(object.get(), primary.get());
    // With these two additions even a row with an empty list, such as CSysMsgTip, has two
    // interfaces to answer.
    std::vector<IID> answered = expected.others;
    answered.push_back(uuidof<IDispatch>());
    answered.push_back(uuidof<IProvideClassInfo>());
    for (const IID& iid : answered) {
      ComPtr<IUnknown> answer;
      EXPECT_EQ(object->QueryInterface(iid, answer.PutVoid()), S_OK) << iid.ToString().toStdString();
    }
    // A class factory is a separate object, so no instance may answer IClassFactory; this gives
    // rows with an empty refused list one check as well.
    std::vector<IID> refused = expected.refused;
    refused.push_back(uuidof<IClassFactory>());
    for (const IID& iid : refused) {
      ComPtr<IUnknown> answer;
      EXPECT_EQ(object->QueryInterface(iid, answer.PutVoid()), E_NOINTERFACE) << iid.ToString().toStdString();
    }
    ComPtr<IProvideClassInfo> info;
    ASSERT_EQ(object->QueryInterface(uuidof<IProvideClassInfo>(), info.PutVoid()), S_OK);
    // Starts as a non-null marker, so that the null check below proves GetClassInfo clears its
    // output even though it answers E_NOTIMPL. The marker must never be dereferenced.
    ITypeInfo* typeInfo = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(info->GetClassInfo(&typeInfo), E_NOTIMPL);
    EXPECT_EQ(typeInfo, nullptr);
    // The tip and the prompt refuse IIMObject, so start and stop are tried only where the query
    // succeeds. Both must work on a newly made object.
    if (ComPtr<IIMObject> component; SUCCEEDED(object->QueryInterface(uuidof<IIMObject>(), component.PutVoid()))) {
      EXPECT_EQ(component->OnStart(), S_OK);
      EXPECT_EQ(component->OnStop(), S_OK);
    }
  }
  ComPtr<IClassFactory> unknownClass;
  // An identifier in none of the tables must be turned down when the factory is requested, before
  // any instance could be made.
  EXPECT_EQ(module->GetClassObject("{0A1B2C3D-0000-4000-8000-00000000ABCD}"_guid, uuidof<IClassFactory>(),
                                   unknownClass.PutVoid()),
            CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(ModuleFixture, EveryClassCanBeAggregatedAndHoldsTheModuleWhileItLives) {
  ASSERT_TRUE(module);
  // The starting point has to be unloadable, or the changes checked in the loop would prove
  // nothing.
  ASSERT_EQ(canUnload(), S_OK);
  for (const sundrix::ServedClass& served : AllClasses()) {
    SCOPED_TRACE(QString::fromUtf16(served.name).toStdString());
    const auto classFactory = factory(*served.clsid);
    ASSERT_TRUE(classFactory);

    ComPtr<IUnknown> plain;
    ASSERT_EQ(classFactory->CreateInstance(nullptr, uuidof<IUnknown>(), plain.PutVoid()), S_OK);
    // The factory is held through the whole round, yet the answer returns to S_OK once the object
    // goes: a living object holds the module, a factory reference alone does not.
    EXPECT_EQ(canUnload(), S_FALSE);
    plain.reset();
    EXPECT_EQ(canUnload(), S_OK);

    auto outer = Outer::Make();
    ComPtr<IUnknown> refused;
    // Under aggregation the creator may ask only for IUnknown, since the outer object needs the
    // inner one's own IUnknown to control its lifetime. A request for IDispatch is therefore
    // refused.
    EXPECT_EQ(classFactory->CreateInstance(outer.get(), uuidof<IDispatch>(), refused.PutVoid()), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(classFactory->CreateInstance(outer.get(), uuidof<IUnknown>(), outer->inner.PutVoid()), S_OK);
    ComPtr<IProvideClassInfo> info;
    ASSERT_EQ(outer->QueryInterface(uuidof<IProvideClassInfo>(), info.PutVoid()), S_OK);
    ComPtr<IUnknown> identity;
    ASSERT_EQ(info->QueryInterface(uuidof<IUnknown>(), identity.PutVoid()), S_OK);
    // The interface came from the inner object, but asking it for IUnknown must lead back to the
    // outer one; otherwise a client could tell the two apart.
    EXPECT_EQ(identity.get(), static_cast<IUnknown*>(outer.get()));
    // Both references go before the inner object does, since info points into it. The S_FALSE that
    // follows is then due to the inner object alone.
    identity.reset();
    info.reset();
    EXPECT_EQ(canUnload(), S_FALSE);
    outer->inner.reset();
    EXPECT_EQ(canUnload(), S_OK);

    // A server lock holds the module with no object alive. Each TRUE needs its FALSE, or the next
    // round would start with a module that cannot be unloaded.
    ASSERT_EQ(classFactory->LockServer(TRUE), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    ASSERT_EQ(classFactory->LockServer(FALSE), S_OK);
    EXPECT_EQ(canUnload(), S_OK);
  }
}

TEST_F(ModuleFixture, RegistrationWritesTheClassesAndKeepsTheApplicationKey) {
  ASSERT_TRUE(module);
  QTemporaryDir folder;
  // Set before the first registration, so that the entries land in a file that goes away with the
  // temporary folder.
  reg::SetStorePathForTesting(folder.filePath(u"registry.json"_s));
  const auto registerServer = entry<HRESULT (*)()>("DllRegisterServer");
  const auto unregisterServer = entry<HRESULT (*)()>("DllUnregisterServer");
  const QString appKey = u"AppID\\{96390FB7-A853-42D8-B233-660FCF0028D3}"_s;
  const QString classKey = u"CLSID\\{00882554-0D57-4F52-BCAB-E9EEE77F58F3}"_s;

  // The second round registers over entries that already exist and must succeed with the same
  // values.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(reg::Value(reg::Root::ClassesRoot, appKey, QString()), u"IMSundrix"_s);
    EXPECT_EQ(reg::Value(reg::Root::ClassesRoot, u"AppID\\IMSundrix.DLL"_s, u"AppID"_s),
              u"{96390FB7-A853-42D8-B233-660FCF0028D3}"_s);
    EXPECT_EQ(reg::Value(reg::Root::ClassesRoot, classKey, QString()), u"CPostLoginFlow Object"_s);
    EXPECT_EQ(reg::Value(reg::Root::ClassesRoot, classKey + u"\\ProgID"_s, QString()),
              u"CPostLoginFlow.CPostLoginFlow.1"_s);
    EXPECT_EQ(reg::Value(reg::Root::ClassesRoot, classKey, u"AppID"_s), u"{96390FB7-A853-42D8-B233-660FCF0028D3}"_s);
    EXPECT_EQ(reg::Value(reg::Root::ClassesRoot, classKey + u"\\TypeLib"_s, QString()),
              u"{7A84E061-8C28-41CD-8EEA-8183EAC67BB8}"_s);
    EXPECT_EQ(reg::Value(reg::Root::ClassesRoot, classKey + u"\\InprocServer32"_s, u"ThreadingModel"_s),
              u"apartment"_s);
    // The folder depends on the build, so only the end of the path is compared. A missing value
    // becomes an empty string, which fails the check.
    EXPECT_TRUE(reg::Value(reg::Root::ClassesRoot, classKey + u"\\InprocServer32"_s, QString())
                    .value_or(QString())
                    .endsWith(u"/libSundrix.so"_s));
    EXPECT_EQ(reg::Value(reg::Root::ClassesRoot, u"CExitFlow.CExitFlow\\CurVer"_s, QString()),
              u"CExitFlow.CExitFlow.1"_s);
    // The checks above follow single classes in detail; this loop covers the rest by two values
    // each. For CExitFlow the key CExitFlow.CExitFlow\CurVer must hold CExitFlow.CExitFlow.1.
    for (const sundrix::ServedClass& served : AllClasses()) {
      const QString name = QString::fromUtf16(served.name);
      EXPECT_EQ(reg::Value(reg::Root::ClassesRoot, u"CLSID\\"_s + served.clsid->ToString(), QString()),
                name + u" Object"_s);
      EXPECT_EQ(reg::Value(reg::Root::ClassesRoot, name + u'.' + name + u"\\CurVer"_s, QString()),
                name + u'.' + name + u".1"_s);
    }
  }
  // The second round finds the classes already removed and must still answer S_OK. The application
  // key survives both rounds, while the key named after the DLL goes.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(unregisterServer(), S_OK);
    EXPECT_TRUE(reg::KeyExists(reg::Root::ClassesRoot, appKey));
    EXPECT_FALSE(reg::KeyExists(reg::Root::ClassesRoot, u"AppID\\IMSundrix.DLL"_s));
    for (const sundrix::ServedClass& served : AllClasses()) {
      const QString name = QString::fromUtf16(served.name);
      EXPECT_FALSE(reg::KeyExists(reg::Root::ClassesRoot, u"CLSID\\"_s + served.clsid->ToString()))
          << name.toStdString();
      EXPECT_FALSE(reg::KeyExists(reg::Root::ClassesRoot, name + u'.' + name)) << name.toStdString();
    }
  }
  reg::SetStorePathForTesting(QString());
}

// The extension point of the route receivers: it selects the records read from the configuration
// and is the point under which the scripted receivers are registered.
constexpr GUID kRouteReceivers = "{D5362940-C114-4911-8EDF-40884CB33B25}"_guid;

// This is the launcher's own configuration and no copy made for the test, so editing its receiver
// records can change the outcome below.
QString ConfigFile() { return QStringLiteral(ZV_LAUNCHER_DATA_DIR) + u"/sundrix.xml"_s; }

// Records the items it is offered and lets them pass on.
class ScriptedReceiver final : public ComObject<ScriptedReceiver, SingleThreadCount, IIMDataRouteReceiver> {
 public:
  // The list is borrowed and shared by the receivers, so it must outlive every routed item; the
  // order of its entries is the order of the calls.
  ScriptedReceiver(QString name, QStringList* seen) : m_name(std::move(name)), m_seen(seen) {}
  HRESULT OnRouteData(LPCWSTR, IBaseData*, IUnknown*) override {
    m_seen->append(m_name);
    // The failure code leaves the item to the next receiver; without it the second name would be
    // missing from the cases that expect both.
    return E_FAIL;
  }

 private:
  QString m_name;
  QStringList* m_seen;
  ~ScriptedReceiver() = default;
};

// The main type and subtype vary by case, while the key is the same throughout. The check is an
// EXPECT because a function returning a value cannot use ASSERT.
ComPtr<IBaseData> Item(const QString& mainType, const QString& subType) {
  ComPtr<IBaseData> item;
  EXPECT_TRUE(BaseData::CreateData(item.Put()));
  item->SetStr(u"key", u"10001");
  item->SetStr(u"maintype", BaseData::Wide(mainType));
  item->SetStr(u"subtype", BaseData::Wide(subType));
  return item;
}

TEST(RouteConfiguration, ItemsMeetTheSoundFilterBeforeTheChainFilter) {
  testing_core::TestCore core({{u"Route"_s, CLSID_DataRouteCenter, u"libCommon.so"_s, {uuidof<IIMDataRouteCenter>()}}});
  ASSERT_TRUE(core.started());

  // The filters' extension records as the launcher's configuration gives them.
  XmlUtil::XmlDocument document;
  ASSERT_TRUE(XmlUtil::LoadDocument(ConfigFile(), &document)) << ConfigFile().toStdString();
  QStringList seen;
  QStringList receivers;
  for (const XmlUtil::XmlNode& section : document.root.children) {
    if (section.name != u"extensions"_s) continue;
    for (const XmlUtil::XmlNode& extension : section.children) {
      QString point, provider;
      // Both attributes are collected before either is used, so their order in the file does not
      // matter.
      for (const auto& [name, value] : extension.attributes) {
        if (name == u"point-id"_s) point = value;
        if (name == u"provider"_s) provider = value;
      }
      // Compared as parsed identifiers, so differences in how the text is written do not count.
      // Records of other extension points are skipped.
      if (GUID::FromString(point) != kRouteReceivers) continue;
      ComPtr<IBaseData> config;
      ASSERT_TRUE(BaseData::CreateData(config.Put()));
      // The attributes of the config children are gathered into one data item, which goes to the
      // route centre as the receiver's settings.
      for (const XmlUtil::XmlNode& child : extension.children)
        if (child.name == u"config"_s)
          for (const auto& [name, value] : child.attributes)
            config->SetStr(BaseData::Wide(name), BaseData::Wide(value));
      // Registration follows the order of the file and the test imposes none of its own. The
      // pointer made here lasts only for this statement, so later calls rely on a reference kept
      // by the core.
      core.registerExtension(kRouteReceivers, ScriptedReceiver::Make(provider, &seen).get(), config.get());
      receivers.append(provider);
    }
  }
  // The cases below name exactly two providers, so a configuration with more or fewer stops the
  // test here.
  ASSERT_EQ(receivers.size(), 2);

  const auto centre = core.service<IIMDataRouteCenter>();
  ASSERT_TRUE(centre);
  struct Case {
    QString route;
    QString subType;
    QStringList expected;
  };
  // List equality includes order, so the chain filter answering first would fail just as a missing
  // filter would.
  const QStringList both = {u"CSoundFilter"_s, u"CMsgChainFilter"_s};
  const Case cases[] = {
      {u"buddy"_s, u"ccmsg"_s, both},
      {u"buddy"_s, u"tempmsg"_s, both},
      {u"group"_s, u"groupmsg"_s, both},
      {u"discuss"_s, u"discussmsg"_s, both},
      {u"system"_s, u"3"_s, both},
      {u"system"_s, u"4"_s, both},
      {u"system"_s, u"imsysmsg"_s, both},
      {u"system"_s, u"PresentGiftMsg"_s, both},
      {u"system"_s, u"DepositMsg"_s, both},
      {u"kwp"_s, u"AskMsg"_s, both},
      // A file offer to a closed chat is queued and put in the tray by the chain filter; its sound
      // is the file-transfer window manager's.
      {u"buddy"_s, u"fileTransfer"_s, {u"CMsgChainFilter"_s}},
      {u"mobile"_s, u"ccmsg"_s, {}},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that names from the previous item cannot count towards this one.
    seen.clear();
    const auto item = Item(c.route, c.subType);
    (void)centre->Route(BaseData::Wide(c.route), item.get(), nullptr, nullptr);
    // The route's own result is ignored, as only who was called matters. The subtype alone does
    // not decide: ccmsg reaches both receivers under buddy and neither under mobile.
    EXPECT_EQ(seen, c.expected) << c.route.toStdString() << "/" << c.subType.toStdString();
  }
}

}  // namespace
