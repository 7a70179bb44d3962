// A settings component over a real registry (Storage's, loaded by a test core) whose all-user
// database lies in a temporary folder, a recording main-window manager, and automatic-start
// files of its own.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include <QDir>
#include <QTemporaryDir>

#include "interfaces/storage_registry.h"
#include "settings/homedeck_setting.h"
#include "shared/base_data.h"
#include "storage/file_view.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"
#include "testing/stubs/fake_homedeck.h"

namespace homedeck_test {

// Builds the surroundings the settings tests run in: a started test core supplies the real
// registry, SetAllUserPath points it at a database in a temporary folder, and a component is made
// over both. The component reaches the registry and the recording manager through the callbacks of
// environment(), while tests look past it with storedKey() and storedArray(). Calling reload() and
// then make() shows what reached the database rather than what one component remembers.
inline BStr b(const QString& text) { return BStr(text); }

using Corners = std::array<LONG, 4>;
inline Corners corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

inline ComPtr<IBaseData> newData() {
  ComPtr<IBaseData> data;
  (void)BaseData::CreateData(data.Put());
  return data;
}
inline ComPtr<IBaseArray> newArray() {
  ComPtr<IBaseArray> array;
  (void)BaseData::CreateArray(array.Put());
  return array;
}

class SettingsTest : public ::testing::Test {
 protected:
  static constexpr DWORD kSelf = 10001;
  static constexpr int kScreenWidth = 1280;

  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // The registry finds its database files under the root alias.
    if (!StorageBase::FileView::IsFileViewExist(QStringLiteral("OSRoot:")))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), QStringLiteral("OSRoot:"), 0, 0);
    m_core = std::make_unique<testing_core::TestCore>(testing_core::StorageComponents());
    ASSERT_TRUE(m_core->started());
    m_registry = m_core->service<IIMRegistry>();
    ASSERT_TRUE(m_registry);
    // The folder has to exist before the registry is given a database path inside it.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("config"))));
    ASSERT_EQ(m_registry->SetAllUserPath(b(databaseFile()).get()), S_OK);
    m_settings = make();
  }

  void TearDown() override {
    // A looping sound would otherwise play on past the test, so it is stopped before the component
    // is released. The pointer is null when an assertion in SetUp failed, because TearDown runs
    // even then.
    if (m_settings) (void)m_settings->PlaySoundFile(nullptr, 0, 1, 0);
    m_settings = nullptr;
  }

  QString databaseFile() const { return m_dir.filePath(QStringLiteral("config/global.db")); }
  QString launcher() const { return m_dir.filePath(QStringLiteral("bin/zv")); }
  QString autostartEntry() const { return m_dir.filePath(QStringLiteral("home/.config/autostart/zv.desktop")); }

  homedeck::SettingEnvironment environment() {
    homedeck::SettingEnvironment env;
    // The callbacks hold this and read the members when called, so a test may change m_selfUin or
    // m_withRegistry after the component is made. In return the component must not outlive the
    // fixture.
    env.services = [this](REFIID riid, void** service) -> HRESULT {
      if (riid == uuidof<IHomedeckMgr>()) return m_manager->QueryInterface(riid, service);
      if (riid == uuidof<IIMRegistry>() && m_withRegistry) return m_registry->QueryInterface(riid, service);
      return E_NOINTERFACE;
    };
    env.selfUin = [this] { return m_selfUin; };
    env.screenWidth = [] { return kScreenWidth; };
    env.launcher = launcher();
    env.autostartEntry = autostartEntry();
    env.registryFile = databaseFile();
    return env;
  }
  ComPtr<homedeck::CHomedeckSetting> make() { return homedeck::CHomedeckSetting::Make(environment()); }

  // The key "Homedeck" as the registry holds it.
  ComPtr<IIMRegistryKey> storedKey() {
    ComPtr<IIMRegistryKey> domain, key;
    // Opens without creating, so an empty pointer tells a test that nothing has made the key yet.
    if (FAILED(m_registry->OpenDomain(b(QStringLiteral("Homedeck_Setting")).get(), domain.Put())) ||
        FAILED(domain->OpenKey(b(QStringLiteral("Homedeck")).get(), key.Put())))
      return {};
    return key;
  }
  // A record array of the key as stored.
  ComPtr<IBaseArray> storedArray(const char16_t* name) {
    ComPtr<IBaseArray> array;
    if (const auto key = storedKey()) (void)key->OpenArrayData(BStr(name).get(), array.Put());
    return array;
  }
  static UINT countOf(IBaseArray* array) {
    UINT count = 0;
    // A null array counts as 0, so an absent record array and an empty one look the same to the
    // tests.
    if (!array || FAILED(array->GetCount(&count))) return 0;
    return count;
  }
  // Writes every domain to the database and reads the settings domain back from it.
  void reload() {
    ASSERT_EQ(m_registry->SaveAllDomains(), S_OK);
    ComPtr<IIMRegistryKey> domain;
    ASSERT_EQ(m_registry->RegisterDomainEx(b(QStringLiteral("Homedeck_Setting")).get(), REG_FILE_TYPE_DB,
                                           REG_SCOPE_ALLUSER, 1, domain.Put()),
              S_OK);
  }

  // Members are destroyed in reverse order: the component goes first, then the manager and the
  // registry, then the core, and the folder with the database last.
  QTemporaryDir m_dir;
  std::unique_ptr<testing_core::TestCore> m_core;
  ComPtr<IIMRegistry> m_registry;
  ComPtr<testing_stubs::FakeHomedeck> m_manager = testing_stubs::FakeHomedeck::Make();
  DWORD m_selfUin = kSelf;
  bool m_withRegistry = true;
  ComPtr<homedeck::CHomedeckSetting> m_settings;
};

}  // namespace homedeck_test
