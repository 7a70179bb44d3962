/*
 * Exercises an extension point through its whole life: agents arrive from a configuration file or
 * by run-time registration, listeners hear of changes, and agents hand out their providers. Each
 * test starts its own core and works on the same point id. Listener records the events, while
 * providerLabels asks the listed agents for their providers, which for configured extensions is
 * also what creates them. Checks of the journal therefore depend on whether providerLabels has
 * already run.
 */
#include "core_fixture.h"
#include "shared/base_data.h"

namespace {

// No configuration declares this point beforehand; a listener can be added to it before any
// extension names it.
const GUID kPoint = "{6B1A5C00-0000-4000-8000-00000000E001}"_guid;

class Sink : public ComObject<Sink, SingleThreadCount, ITestLabel> {
 public:
  explicit Sink(QString label) : m_label(std::move(label)) {}
  QString Label() override { return m_label; }

 private:
  QString m_label;

 private:
  ~Sink() = default;
};

// Records what it hears, and how many agents the point listed at each addition.
class Listener : public ComObject<Listener, SingleThreadCount, DispatchStub<IIMExtensionListener>> {
 public:
  explicit Listener(IIMPlatformCore* core) : m_core(core) {}
  HRESULT OnAgentAdded(IIMExtensionAgent*) override {
    ComPtr<IIMExtensionPoint> point;
    ComPtr<IBaseArray> agents;
    UINT count = 0;
    // The count is taken during the announcement, which shows whether agents are announced one by
    // one or after all are listed. If the point cannot be read it stays 0, and the event reads
    // "added(0)".
    if (SUCCEEDED(m_core->GetExtensionPoint(kPoint, point.Put())) && SUCCEEDED(point->GetAgents(nullptr, agents.Put())))
      (void)agents->GetCount(&count);
    events << u"added(%1)"_s.arg(count);
    return S_OK;
  }
  HRESULT OnAgentRemoved(IIMExtensionAgent*) override {
    events << u"removed"_s;
    return S_OK;
  }
  HRESULT OnAgentNotify(IIMExtensionAgent*, DWORD value) override {
    events << u"notify(%1)"_s.arg(value);
    return S_OK;
  }
  QStringList events;

 private:
  // Not counted, so the core must outlive the listener's use; the tests declare their core pointer
  // before the listener.
  IIMPlatformCore* m_core;

 private:
  ~Listener() = default;
};

// The providers of the point's agents that `match` selects, as the owner of an event
// collects its sinks.
QStringList providerLabels(IIMPlatformCore* core, IIMExtensionAgentMatch* match = nullptr) {
  ComPtr<IIMExtensionPoint> point;
  ComPtr<IBaseArray> agents;
  UINT count = 0;
  EXPECT_EQ(core->GetExtensionPoint(kPoint, point.Put()), S_OK);
  // A null match selects every agent of the point.
  EXPECT_EQ(point->GetAgents(match, agents.Put()), S_OK);
  EXPECT_EQ(agents->GetCount(&count), S_OK);
  QStringList labels;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IIMExtensionAgent> agent;
    ComPtr<ITestLabel> sink;
    EXPECT_EQ(agents->GetUnknown(i, uuidof<IIMExtensionAgent>(), agent.PutVoid()), S_OK);
    // A failed provider leaves "-" in its place, so the labels still line up with the agents.
    labels << (SUCCEEDED(agent->GetProvider(sink.Put())) ? sink->Label() : u"-"_s);
  }
  return labels;
}

TEST_F(CoreFixture, ConfiguredExtensionsAreAnnouncedAfterTheSectionAndMadeOnFirstUse) {
  // The last two ids are not valid identifiers, yet their extensions must still be registered.
  writeCoreConfig(u"ext.xml"_s,
                  u"<components path=\"%1\">%2%3</components><extensions>"
                  "<extension point-id=\"%4\" provider=\"B\"/>"
                  "<extension point-id=\"%4\" provider=\"A\" id=\"not-an-identifier\"/>"
                  "<extension point-id=\"%4\" provider=\"B\" id=\"also-not\"/>"
                  "</extensions>"_s.arg(moduleFolder(), component(u"A"_s, CLSID_TestA), component(u"B"_s, CLSID_TestB),
                                        kPoint.ToString()));
  // Starts with no core configuration, so the listener is in place before the extensions are
  // loaded.
  startCore({});
  auto platform = core();
  auto listener = Listener::Make(platform.get());
  ASSERT_EQ(platform->AddExtensionListener(kPoint, listener.get()), S_OK);
  ASSERT_EQ(platform->LoadConfig(BStr(path(u"ext.xml"_s)).get()), S_OK);
  // Three times 3, not 1, 2, 3: the whole section is listed before the first announcement.
  EXPECT_EQ(listener->events, QStringList({u"added(3)"_s, u"added(3)"_s, u"added(3)"_s}));
  EXPECT_TRUE(journal().isEmpty());  // providers are made on first demand

  EXPECT_EQ(providerLabels(platform.get()), QStringList({u"B-extension"_s, u"A-extension"_s, u"B-extension"_s}));
  // Component B is created and started once but asked for an extension twice, once for each of its
  // two agents.
  EXPECT_EQ(journal(), QStringList({u"create:B"_s, u"start:B"_s, u"extension:B"_s, u"create:A"_s, u"start:A"_s,
                                    u"extension:A"_s, u"extension:B"_s}));
  journal().clear();
  providerLabels(platform.get());
  EXPECT_TRUE(journal().isEmpty());  // each agent keeps the provider it was given
}

TEST_F(CoreFixture, RunTimeSinksAreKeptInRegistrationOrderAndWithdrawnByProvider) {
  startCore({});
  auto platform = core();
  auto listener = Listener::Make(platform.get());
  auto first = Sink::Make(u"first"_s);
  auto second = Sink::Make(u"second"_s);
  const GUID named = testServiceId(77);

  ASSERT_EQ(platform->RegisterExtension(kPoint, GUID_NULL, nullptr, first.get()), S_OK);
  ASSERT_EQ(platform->RegisterExtension(kPoint, GUID_NULL, nullptr, second.get()), S_OK);
  // Added after two registrations, which are not replayed: the listener's first event is the third
  // agent, "added(3)".
  ASSERT_EQ(platform->AddExtensionListener(kPoint, listener.get()), S_OK);
  ASSERT_EQ(platform->AddExtensionListener(kPoint, listener.get()), S_OK);  // kept once
  ASSERT_EQ(platform->RegisterExtension(kPoint, named, nullptr, first.get()), S_OK);
  // A named id is unique within the point, even for a different provider, whereas unnamed agents
  // may repeat.
  EXPECT_EQ(platform->RegisterExtension(kPoint, named, nullptr, second.get()), E_INVALIDARG);
  EXPECT_EQ(platform->RegisterExtension(kPoint, GUID_NULL, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(platform->RegisterExtension(GUID_NULL, GUID_NULL, nullptr, first.get()), E_FAIL);
  EXPECT_EQ(providerLabels(platform.get()), QStringList({u"first"_s, u"second"_s, u"first"_s}));

  // Notification finds its agent by id, so an unnamed agent cannot be addressed and the null id is
  // refused.
  EXPECT_EQ(platform->NotifyExtension(kPoint, named, 5), S_OK);
  EXPECT_EQ(platform->NotifyExtension(kPoint, GUID_NULL, 5), E_INVALIDARG);
  ComPtr<IIMExtensionAgent> held;
  ComPtr<IIMExtensionPoint> point;
  ASSERT_EQ(platform->GetExtensionPoint(kPoint, point.Put()), S_OK);
  ASSERT_EQ(point->GetAgent(named, held.Put()), S_OK);

  // Withdraws both agents that share this provider, the unnamed and the named one, hence two
  // "removed" events.
  EXPECT_EQ(platform->UnregisterExtensionByProvider(kPoint, first.get()), S_OK);
  EXPECT_EQ(listener->events, QStringList({u"added(3)"_s, u"notify(5)"_s, u"removed"_s, u"removed"_s}));
  EXPECT_EQ(providerLabels(platform.get()), QStringList({u"second"_s}));
  // An agent held past its removal refuses further use.
  ComPtr<ITestLabel> sink;
  EXPECT_EQ(held->GetProvider(sink.Put()), E_FAIL);
  EXPECT_EQ(held->SetConfig(nullptr), E_FAIL);
  ComPtr<IIMExtensionAgent> gone;
  EXPECT_EQ(point->GetAgent(named, gone.Put()), E_NOTFOUND);
}

TEST_F(CoreFixture, TypedMatchSelectsAgentsByTheTypeOfTheirInfo) {
  startCore({});
  auto platform = core();
  const GUID typeId = "{1D2C3B4A-0000-4000-8000-0000000000AA}"_guid;
  const struct {
    const char16_t* label;
    const char16_t* type;
  } agents[] = {{u"seven", u"7"},
                {u"braced", u"{1D2C3B4A-0000-4000-8000-0000000000AA}"},
                {u"bare", u"1d2c3b4a-0000-4000-8000-0000000000aa"},
                {u"other", u"8"}};
  for (const auto& a : agents) {
    // Fresh pointers on each pass give every agent its own configuration, with the type held in
    // the first element of its "info" array.
    ComPtr<IBaseData> config, info;
    ComPtr<IBaseArray> infos;
    ASSERT_TRUE(BaseData::CreateData(config.Put()));
    (void)config->CreateArray(u"info", infos.Put());
    (void)infos->CreateData(info.Put());
    (void)info->SetStr(u"type", a.type);
    // The temporary pointer to the sink ends with this statement; from then on the registration
    // keeps the sink alive.
    ASSERT_EQ(
        platform->RegisterExtension(kPoint, GUID_NULL, config.get(), Sink::Make(QString::fromUtf16(a.label)).get()),
        S_OK);
  }
  ComPtr<IIMExtensionAgentMatch> byNumber, byGuid, byText;
  PlatformCore::CreateTypeMatch(7, byNumber.Put());
  PlatformCore::CreateTypeMatch(&typeId, byGuid.Put());
  PlatformCore::CreateTypeMatch(u"8"_s, byText.Put());
  EXPECT_EQ(providerLabels(platform.get(), byNumber.get()), QStringList({u"seven"_s}));
  // The GUID match compares values, not text: braces and letter case make no difference.
  EXPECT_EQ(providerLabels(platform.get(), byGuid.get()), QStringList({u"braced"_s, u"bare"_s}));
  EXPECT_EQ(providerLabels(platform.get(), byText.get()), QStringList({u"other"_s}));
  EXPECT_EQ(byNumber->Match(nullptr), E_FAIL);
}

}  // namespace
