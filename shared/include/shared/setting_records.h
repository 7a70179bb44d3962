// Settings kept in the local registry: a key of a settings domain, and the records of the
// key's arrays that belong to one user or one object.
#pragma once

#include <functional>

#include "port/com.h"

struct IBaseArray;
struct IBaseData;
struct IIMRegistry;
struct IIMRegistryKey;

namespace SettingRecords {

// The key `name` of the database domain `domain` in registry scope `scope`, created when
// missing (then `created`, when given, is set); null when the registry, the domain or the key
// cannot be had.
ComPtr<IIMRegistryKey> OpenKey(IIMRegistry* registry, const char16_t* domain, LONG scope, const char16_t* name,
                               bool* created = nullptr);
// The record array `name` of the key, created empty when missing; null when the name holds
// something else.
ComPtr<IBaseArray> OpenArray(IIMRegistryKey* key, const char16_t* name);
// The first record of the array that `match` answers true for; null when there is none.
ComPtr<IBaseData> FindRecord(IBaseArray* records, const std::function<bool(IBaseData*)>& match);
// The first record whose 32-bit `field` is `value`.
ComPtr<IBaseData> FindByDword(IBaseArray* records, const char16_t* field, DWORD value);
// The first record whose "dwUin" is `uin`.
ComPtr<IBaseData> FindByUin(IBaseArray* records, DWORD uin);
// A new record holding "dwUin", appended to the records: the stored record itself, so what
// is written into it is kept; null when it cannot be made.
ComPtr<IBaseData> AppendUinRecord(IBaseArray* records, DWORD uin);

}  // namespace SettingRecords
