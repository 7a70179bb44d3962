// The global hot keys: defaults for a fresh user, the user's choice stored and announced,
// restoring defaults, the grabs a combination asks for, and a key press routed as an item.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "interfaces/storage_registry.h"
#include "misc/hot_key_mgr.h"
#include "misc_fakes.h"
#include "storage/file_view.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"

namespace misc_test {
namespace {

using sundrix::CHotKeyMgr;
using sundrix::MOD_ALT;
using sundrix::MOD_CONTROL;
using sundrix::MOD_SHIFT;

// Runs the hot key manager against a registry kept in a temporary folder, a fake grabber that
// records the held combinations, and fakes that record routed items and announced changes. A test
// usually stores or sets a key, calls RegisterHotKeys, then compares the manager's memory, the
// grabs and the stored value. Two modifier encodings meet here: the manager and the registry use 1
// for Shift, 2 for Control and 4 for Alt, so 3 is Control with Shift, while the grabber is given
// MOD_ flags. RegisterHotKeys has to run before the defaults or stored keys are grabbed.
constexpr DWORD kControlShift = 3;

struct HotKey {
  BOOL usesDefault;
  DWORD modifiers;
  DWORD virtualKey;
  bool operator==(const HotKey&) const = default;
};

// With no components the core offers no registry, so SetUp leaves that service out of the table
// and the manager runs unsaved.
std::vector<testing_core::CoreComponent> Components(bool withRegistry) {
  if (withRegistry) return testing_core::StorageComponents();
  return {};
}

class HotKeyTest : public ::testing::Test {
 protected:
  explicit HotKeyTest(bool withRegistry = true) : m_core(Components(withRegistry)) {}

  void SetUp() override {
    ASSERT_TRUE(m_core.started());
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    // The user path is set before the manager is made, so that everything it stores lands in this
    // test's own folder.
    if (const auto registry = m_core.service<IIMRegistry>()) {
      ASSERT_EQ(registry->SetCurrentUserPath(BStr(m_dir.filePath(u"user.db"_s)).get()), S_OK);
      services.add(uuidof<IIMRegistry>(), registry.get());
    }
    services.add(uuidof<IIMDataRouteCenter>(), static_cast<IIMDataRouteCenter*>(route.get()));
    m_core.registerExtension(uuidof<IHotKeySink>(), listener.get());
    manager = makeManager();
  }

  // Every manager made here shares the fixture's services and grabber, so a second one loads what
  // the first one stored. Both are handed over before OnStart.
  ComPtr<CHotKeyMgr> makeManager() {
    auto made = CHotKeyMgr::Make();
    made->SetServiceSource(services.source());
    made->SetGrabber(grabber);
    EXPECT_EQ(made->OnStart(), S_OK);
    return made;
  }

  HotKey get(CHotKeyMgr* from, const char16_t* name) {
    // The starting values match no expected key, so a field that GetHotKey leaves unwritten makes
    // the comparison fail.
    HotKey key{-1, 0xFFFF, 0xFFFF};
    EXPECT_EQ(from->GetHotKey(BStr(name).get(), &key.usesDefault, &key.modifiers, &key.virtualKey), S_OK);
    return key;
  }
  HotKey get(const char16_t* name) { return get(manager.get(), name); }

  // The stored value of one hot key, or null.
  ComPtr<IBaseData> stored(const char16_t* name) {
    const auto registry = m_core.service<IIMRegistry>();
    ComPtr<IIMRegistryKey> domain, key;
    ComPtr<IBaseData> value;
    // Each open runs only if the one before it succeeded, so a missing registry, key or value all
    // end in the same null.
    if (registry && SUCCEEDED(registry->RegisterDomain(BStr(u"HotKey_Config").get(), 0, 0, domain.Put())) &&
        SUCCEEDED(domain->OpenKey(BStr(u"HotKey").get(), key.Put())))
      (void)key->OpenKeyData(BStr(name).get(), value.Put());
    return value;
  }
  // Writes behind the manager's back, so the manager's copy stays as it was until the next
  // RegisterHotKeys reads the registry.
  void store(const char16_t* name, BOOL usesDefault, DWORD modifiers, DWORD virtualKey) {
    const auto registry = m_core.service<IIMRegistry>();
    ComPtr<IIMRegistryKey> domain, key;
    ComPtr<IBaseData> value;
    ASSERT_EQ(registry->RegisterDomain(BStr(u"HotKey_Config").get(), 0, 0, domain.Put()), S_OK);
    ASSERT_EQ(domain->CreateKey(BStr(u"HotKey").get(), key.Put()), S_OK);
    ASSERT_EQ(key->CreateKeyData(BStr(name).get(), value.Put()), S_OK);
    value->SetBool(u"bDefault", usesDefault);
    value->SetDword(u"dwModifiers", modifiers);
    value->SetDword(u"dwVKey", virtualKey);
  }

  // Null means the named key is not grabbed. The lookup goes through the manager's own identifier
  // for the name, which keeps the two keys apart.
  const FakeGrabber::Held* held(const char16_t* name) const {
    return grabber->find(manager->IdOf(QString::fromUtf16(name)));
  }

  // Members are destroyed in reverse order: the folder outlives the core whose registry file lies
  // in it, and the manager, declared last, lets go of its services first.
  QTemporaryDir m_dir;
  testing_core::TestCore m_core;
  ServiceTable services;
  std::shared_ptr<FakeGrabber> grabber = std::make_shared<FakeGrabber>();
  ComPtr<FakeRoute> route = FakeRoute::Make();
  ComPtr<FakeHotKeySink> listener = FakeHotKeySink::Make();
  ComPtr<CHotKeyMgr> manager;
};

TEST_F(HotKeyTest, AFreshUserGetsControlShiftZAndDGrabbedOnTheHotKeyWindow) {
  EXPECT_EQ(get(u"PickUpMsg"), (HotKey{TRUE, kControlShift, 'Z'}));
  EXPECT_EQ(get(u"Camera"), (HotKey{TRUE, kControlShift, 'D'}));
  EXPECT_TRUE(grabber->held.empty()) << "nothing is grabbed before RegisterHotKeys";

  ASSERT_EQ(manager->RegisterHotKeys(), S_OK);
  ASSERT_EQ(grabber->held.size(), 2u);
  const auto* pickUp = held(u"PickUpMsg");
  const auto* camera = held(u"Camera");
  ASSERT_TRUE(pickUp && camera);
  // The identifier is what tells the two keys apart when a press arrives, so they must differ.
  EXPECT_NE(pickUp->id, camera->id);
  EXPECT_EQ(pickUp->window, manager->Window());
  EXPECT_EQ(pickUp->modifiers, MOD_CONTROL | MOD_SHIFT);
  EXPECT_EQ(pickUp->virtualKey, UINT('Z'));
  EXPECT_EQ(camera->virtualKey, UINT('D'));
  EXPECT_TRUE(listener->changes.empty());
}

TEST_F(HotKeyTest, AChosenKeyIsRegrabbedStoredAnnouncedAndLoadedByTheNextManager) {
  ASSERT_EQ(manager->RegisterHotKeys(), S_OK);
  // 4 | 2 is Alt with Control, read back as 6 and grabbed as MOD_ALT | MOD_CONTROL.
  ASSERT_EQ(manager->SetHotKey(BStr(u"PickUpMsg").get(), FALSE, 4 | 2, 'Q'), S_OK);

  EXPECT_EQ(get(u"PickUpMsg"), (HotKey{FALSE, 6, 'Q'}));
  ASSERT_EQ(grabber->held.size(), 2u) << "the old combination is released";
  const auto* pickUp = held(u"PickUpMsg");
  ASSERT_TRUE(pickUp);
  EXPECT_EQ(pickUp->modifiers, MOD_ALT | MOD_CONTROL);
  EXPECT_EQ(pickUp->virtualKey, UINT('Q'));

  const auto value = stored(u"PickUpMsg");
  ASSERT_TRUE(value);
  // The variables start with values other than the expected ones, so a read that writes nothing
  // cannot pass.
  BOOL usesDefault = TRUE;
  DWORD modifiers = 0, virtualKey = 0;
  EXPECT_EQ(value->GetBool(u"bDefault", &usesDefault), S_OK);
  EXPECT_EQ(value->GetDword(u"dwModifiers", &modifiers), S_OK);
  EXPECT_EQ(value->GetDword(u"dwVKey", &virtualKey), S_OK);
  EXPECT_EQ((HotKey{usesDefault, modifiers, virtualKey}), (HotKey{FALSE, 6, 'Q'}));
  // The announcement carries the stored encoding, 6, and not the flags given to the grabber.
  EXPECT_EQ(listener->changes, (std::vector<HotKeyChange>{{u"PickUpMsg"_s, FALSE, 6, 'Q'}}));

  // Stopping ends the first manager's grabs before the next manager asks the same grabber for its
  // own.
  manager->OnStop();
  const auto next = makeManager();
  ASSERT_EQ(next->RegisterHotKeys(), S_OK);
  EXPECT_EQ(get(next.get(), u"PickUpMsg"), (HotKey{FALSE, 6, 'Q'}));
  EXPECT_EQ(get(next.get(), u"Camera"), (HotKey{TRUE, kControlShift, 'D'}));
}

TEST_F(HotKeyTest, RestoringTheDefaultTakesTheDefaultCombinationAndStoresOnlyTheFlag) {
  ASSERT_EQ(manager->RegisterHotKeys(), S_OK);
  // The 4 and 'Q' passed along with TRUE are dropped: the key ends up as 3 and 'D', in memory, in
  // the grab and in the announcement.
  ASSERT_EQ(manager->SetHotKey(BStr(u"Camera").get(), TRUE, 4, 'Q'), S_OK);

  EXPECT_EQ(get(u"Camera"), (HotKey{TRUE, kControlShift, 'D'}));
  const auto* camera = held(u"Camera");
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->virtualKey, UINT('D'));
  const auto value = stored(u"Camera");
  ASSERT_TRUE(value);
  // Starts at a value other than 0, so the 0 for an absent entry must have been written by
  // GetType.
  BYTE type = 0xFF;
  (void)value->GetType(u"dwModifiers", &type);
  EXPECT_EQ(type, 0) << "a default key stores only \"bDefault\"";
  EXPECT_EQ(listener->changes, (std::vector<HotKeyChange>{{u"Camera"_s, TRUE, kControlShift, 'D'}}));
}

// With the default flag set, the 4 and 'Q' stored beside it are not loaded, and the key keeps 3
// and 'Z'.
TEST_F(HotKeyTest, AStoredDefaultFlagLeavesTheCombinationInMemoryAsItIs) {
  store(u"PickUpMsg", TRUE, 4, 'Q');
  ASSERT_EQ(manager->RegisterHotKeys(), S_OK);
  EXPECT_EQ(get(u"PickUpMsg"), (HotKey{TRUE, kControlShift, 'Z'}));
}

// What each stored combination grabs: the extended flag has no grab flag, and a combination
// without grab flags or without a key is not grabbed at all.
TEST_F(HotKeyTest, StoredCombinationsGrabTheMatchingFlagsOrNothing) {
  struct Case {
    DWORD modifiers;
    DWORD virtualKey;
    UINT grabbed;  // 0: not grabbed
  };
  const Case cases[] = {
      {1, 'A', MOD_SHIFT},       {2, 'A', MOD_CONTROL}, {4, 'A', MOD_ALT}, {7, 'A', MOD_ALT | MOD_CONTROL | MOD_SHIFT},
      {8 | 2, 'A', MOD_CONTROL}, {8, 'A', 0},           {0, 'A', 0},       {kControlShift, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "modifiers " << c.modifiers << ", key " << c.virtualKey);
    // One manager goes through all the rows, so each RegisterHotKeys must also replace or release
    // the Camera grab left by the row before.
    store(u"Camera", FALSE, c.modifiers, c.virtualKey);
    ASSERT_EQ(manager->RegisterHotKeys(), S_OK);
    // The combination is loaded as stored even when it grabs nothing: 8 with 'A' reads back as 8
    // with 'A'.
    EXPECT_EQ(get(u"Camera"), (HotKey{FALSE, c.modifiers, c.virtualKey}));
    const auto* camera = held(u"Camera");
    if (c.grabbed == 0) {
      EXPECT_FALSE(camera);
      continue;
    }
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->modifiers, c.grabbed);
    EXPECT_EQ(camera->virtualKey, c.virtualKey);
  }
  EXPECT_EQ(grabber->held.size(), 1u) << "only PickUpMsg is left";
}

TEST_F(HotKeyTest, UnknownOrMissingNamesAreRefusedAndChangeNothing) {
  ASSERT_EQ(manager->RegisterHotKeys(), S_OK);
  BOOL usesDefault = 0;
  DWORD modifiers = 0, virtualKey = 0;
  // Names are matched by case, so "pickupmsg" is as unknown as "Screen" or an empty name.
  for (const char16_t* name : {u"pickupmsg", u"Screen", u""}) {
    SCOPED_TRACE(QString::fromUtf16(name).toStdString());
    EXPECT_EQ(manager->GetHotKey(BStr(name).get(), &usesDefault, &modifiers, &virtualKey), E_INVALIDARG);
    EXPECT_EQ(manager->SetHotKey(BStr(name).get(), FALSE, 2, 'Q'), E_INVALIDARG);
  }
  EXPECT_EQ(manager->GetHotKey(nullptr, &usesDefault, &modifiers, &virtualKey), E_INVALIDARG);
  EXPECT_EQ(manager->GetHotKey(BStr(u"Camera").get(), nullptr, &modifiers, &virtualKey), E_INVALIDARG);
  EXPECT_EQ(manager->SetHotKey(nullptr, FALSE, 2, 'Q'), E_INVALIDARG);

  EXPECT_EQ(get(u"PickUpMsg"), (HotKey{TRUE, kControlShift, 'Z'}));
  EXPECT_EQ(get(u"Camera"), (HotKey{TRUE, kControlShift, 'D'}));
  EXPECT_EQ(grabber->held.size(), 2u);
  EXPECT_TRUE(listener->changes.empty());
  EXPECT_FALSE(stored(u"Screen"));
}

TEST_F(HotKeyTest, APressedKeyRoutesOneItemNamedAfterIt) {
  ASSERT_EQ(manager->RegisterHotKeys(), S_OK);
  // Camera's combination is pressed first, which is why its item is expected at index 0.
  ASSERT_TRUE(grabber->press(MOD_CONTROL | MOD_SHIFT, 'D'));
  ASSERT_TRUE(grabber->press(MOD_CONTROL | MOD_SHIFT, 'Z'));
  // An identifier that is not one of the two keys is ignored.
  (void)SendMessage(manager->Window(), sundrix::WM_HOTKEY, 0x1234, 0);

  // Three messages reached the window, but only the two from real presses became items.
  ASSERT_EQ(route->routed.size(), 2u);
  EXPECT_EQ(route->routed[0].route, u"hotkey"_s);
  EXPECT_EQ(Str(route->routed[0].item.get(), u"type"), u"Camera"_s);
  EXPECT_FALSE(route->routed[0].withExtra) << "a key press has no behaviour object";
  EXPECT_EQ(Str(route->routed[1].item.get(), u"type"), u"PickUpMsg"_s);
}

TEST_F(HotKeyTest, StoppingDestroysTheWindowAndEndsItsGrabs) {
  ASSERT_EQ(manager->RegisterHotKeys(), S_OK);
  const HWND window = manager->Window();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(manager->OnStop(), S_OK);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(grabber->held.empty());
  EXPECT_FALSE(grabber->press(MOD_CONTROL | MOD_SHIFT, 'Z'));
  EXPECT_EQ(manager->OnStop(), S_OK) << "a second stop finds no window";
}

// The grabber refuses throughout, yet both calls return S_OK: the outcome of a grab does not
// decide whether a choice is kept, stored and announced.
TEST_F(HotKeyTest, ARefusedGrabStillChangesAndStoresTheKey) {
  grabber->refuse = true;
  ASSERT_EQ(manager->RegisterHotKeys(), S_OK);
  ASSERT_EQ(manager->SetHotKey(BStr(u"Camera").get(), FALSE, 2, 'K'), S_OK);
  EXPECT_EQ(get(u"Camera"), (HotKey{FALSE, 2, 'K'}));
  EXPECT_TRUE(stored(u"Camera"));
  EXPECT_EQ(listener->changes.size(), 1u);
}

class HotKeysWithoutRegistryTest : public HotKeyTest {
 protected:
  HotKeysWithoutRegistryTest() : HotKeyTest(false) {}
};

// Loading needs the registry and fails without it, while a change is applied in memory and grabbed
// before its storing matters to the caller. The announcement depends on the storing, so the
// listener hears nothing.
TEST_F(HotKeysWithoutRegistryTest, NothingIsRegisteredButAChangeStillTakesEffectUnsaved) {
  EXPECT_EQ(manager->RegisterHotKeys(), E_FAIL);
  EXPECT_TRUE(grabber->held.empty());

  ASSERT_EQ(manager->SetHotKey(BStr(u"PickUpMsg").get(), FALSE, 2, 'M'), S_OK);
  EXPECT_EQ(get(u"PickUpMsg"), (HotKey{FALSE, 2, 'M'}));
  const auto* pickUp = held(u"PickUpMsg");
  ASSERT_TRUE(pickUp);
  EXPECT_EQ(pickUp->virtualKey, UINT('M'));
  EXPECT_TRUE(listener->changes.empty()) << "unsaved changes are not announced";
}

}  // namespace
}  // namespace misc_test
