// The place the settings live: the key "Homedeck" of the all-user registry domain
// "Homedeck_Setting", and the records inside it that belong to one account or one group (the
// shared SettingRecords find those of one user).
#pragma once

#include <QString>

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IIMRegistry;
struct IIMRegistryKey;

namespace homedeck::settings_store {

// The key, created with "bIsTopMost" = false and "bAutoHide" = true when it is missing; null
// when the domain or the key cannot be had.
ComPtr<IIMRegistryKey> OpenKey(IIMRegistry* registry);

// The first record whose "strAccount" equals `account` (case-sensitive); records without an
// account are passed over.
ComPtr<IBaseData> FindByAccount(IBaseArray* records, const QString& account);
// The first record whose "dwGroupID" is `group`.
ComPtr<IBaseData> FindByGroup(IBaseArray* records, DWORD group);
// True when the array holds the 32-bit number `value`.
bool ContainsDword(IBaseArray* values, DWORD value);

// Makes the database file readable and writable by its owner only, and its folder open to
// its owner only. Nothing happens when the file does not exist.
void KeepPrivate(const QString& file);

}  // namespace homedeck::settings_store
