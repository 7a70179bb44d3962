// The chat settings' place in the local registry (the key "Talkpane" of the domain
// "Talkpane_Setting") and the per-Uin records kept in its arrays.
#pragma once

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IIMRegistry;
struct IIMRegistryKey;

namespace talkpane::settings_records {

// The key, created when missing; null when the registry, the domain or the key cannot be had.
ComPtr<IIMRegistryKey> OpenKey(IIMRegistry* registry);
// The record array `name` of the key, created empty when missing; null when the name holds
// something else.
ComPtr<IBaseArray> OpenArray(IIMRegistryKey* key, const char16_t* name);
// The first record of the array whose "dwUin" is `uin`; null when there is none.
ComPtr<IBaseData> FindByUin(IBaseArray* records, DWORD uin);
// A new record holding "dwUin", appended to the records (the stored record itself, so what
// is written into it is kept); null when it cannot be made.
ComPtr<IBaseData> AppendRecord(IBaseArray* records, DWORD uin);

}  // namespace talkpane::settings_records
