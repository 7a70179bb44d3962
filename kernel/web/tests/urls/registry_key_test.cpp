// Opening a key of the local registry database: created on first use, found again later,
// and refused without the registry service.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "interfaces/storage_registry.h"
#include "kernel/web/misc_util_kernel.h"
#include "port/bstr.h"
#include "services/service_source.h"
#include "storage/file_view.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"

using namespace Qt::StringLiterals;

namespace {

TEST(RegistryKey, CreatedOnceAndFoundAgain) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The registry finds its database files under the root alias.
  if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
    (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
  testing_core::TestCore core(testing_core::StorageComponents());
  ASSERT_TRUE(core.started());
  const auto registry = core.service<IIMRegistry>();
  ASSERT_TRUE(registry);
  ASSERT_EQ(registry->SetCurrentUserPath(BStr(folder.filePath(u"user.db"_s)).get()), S_OK);

  ComPtr<IIMRegistryKey> key;
  ASSERT_TRUE(MiscUtilKernel::OpenRegistryKey(kernel::PlatformService, u"HotKey_Config"_s, u"HotKey"_s, key.Put()));
  ASSERT_TRUE(key);
  ASSERT_EQ(key->SetDWord(BStr(u"dwValue").get(), 42), S_OK);

  ComPtr<IIMRegistryKey> again;
  ASSERT_TRUE(MiscUtilKernel::OpenRegistryKey(kernel::PlatformService, u"HotKey_Config"_s, u"HotKey"_s, again.Put()));
  DWORD value = 0;
  ASSERT_EQ(again->GetDWord(BStr(u"dwValue").get(), &value), S_OK);
  EXPECT_EQ(value, 42u);
}

TEST(RegistryKey, NoRegistryNoKey) {
  ComPtr<IIMRegistryKey> key;
  EXPECT_FALSE(MiscUtilKernel::OpenRegistryKey(kernel::PlatformService, u"HotKey_Config"_s, u"HotKey"_s, key.Put()));
  EXPECT_FALSE(key);
}

}  // namespace
