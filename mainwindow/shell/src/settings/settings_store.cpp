/*
 * Opens the settings key and searches the arrays of records kept in it, leaving the walking and
 * matching to SettingRecords and BaseData. It also narrows the access rights of the database file.
 */
#include "settings/settings_store.h"

#include <algorithm>
#include <vector>

#include <QFile>
#include <QFileInfo>

#include "interfaces/storage_registry.h"
#include "shared/base_data.h"
#include "shared/setting_records.h"

namespace homedeck::settings_store {

namespace {

constexpr char16_t kDomain[] = u"Homedeck_Setting";
constexpr char16_t kKey[] = u"Homedeck";

}  // namespace

ComPtr<IIMRegistryKey> OpenKey(IIMRegistry* registry) {
  bool created = false;
  ComPtr<IIMRegistryKey> key = SettingRecords::OpenKey(registry, kDomain, REG_SCOPE_ALLUSER, kKey, &created);
  // Defaults go only into a key that was just created; writing them at every opening would
  // overwrite the user's choices.
  if (!created) return key;
  (void)key->SetBool(BStr(u"bIsTopMost").get(), FALSE);
  (void)key->SetBool(BStr(u"bAutoHide").get(), TRUE);
  return key;
}

ComPtr<IBaseData> FindByGroup(IBaseArray* records, DWORD group) {
  return SettingRecords::FindByDword(records, u"dwGroupID", group);
}

ComPtr<IBaseData> FindByAccount(IBaseArray* records, const QString& account) {
  return SettingRecords::FindRecord(records, [&](IBaseData* record) {
    QString stored;
    // A record without the field fails here before the comparison, so even an empty `account` does
    // not match it.
    return BaseData::GetStr(record, u"strAccount", stored) && stored == account;
  });
}

bool ContainsDword(IBaseArray* values, DWORD wanted) {
  const std::vector<DWORD> stored = BaseData::DwordsOf(values);
  return std::ranges::find(stored, wanted) != stored.end();
}

void KeepPrivate(const QString& file) {
  const QFileInfo info(file);
  // Leaving early also protects the folder: without a real file, its permissions are not touched.
  if (file.isEmpty() || !info.isFile()) return;
  (void)QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  (void)QFile::setPermissions(info.absolutePath(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace homedeck::settings_store
