// Small helpers of the group code over data objects, logging and the group list manager.
#pragma once

#include <initializer_list>
#include <span>

#include <QString>

#include "port/com.h"
#include "presence/presence_util.h"
#include "shared/service_source.h"

struct IBaseArray;
struct IBaseData;
struct IGroupRequestCallback;
struct IGroupMgrInternal;

namespace groups {

// Typed reads that answer `fallback` when the key is absent or of another type.
using presence::ReadArray;
using presence::ReadByte;
using presence::ReadDword;
using presence::ReadStr;
using presence::ReadWord;
bool ReadBool(IBaseData* data, const char16_t* key, bool fallback = false);
bool HasKey(IBaseData* data, const char16_t* key);
// "dwRetCode" of a reply; 0xFFFFFFFF when absent.
DWORD RetCodeOf(IBaseData* reply);

using presence::NewArray;
using presence::NewData;
// A new data object holding a copy of every key of `source` (empty for a null source).
ComPtr<IBaseData> CopyOf(IBaseData* source);
// Copies each listed key that `source` holds, keeping its type.
void CopyKeys(IBaseData* source, IBaseData* target, std::span<const char16_t* const> keys);
inline void CopyKeys(IBaseData* source, IBaseData* target, std::initializer_list<const char16_t*> keys) {
  CopyKeys(source, target, std::span<const char16_t* const>(keys.begin(), keys.size()));
}

// The result code of a reply routine: -2 for "dwRetCode" 0, -3 otherwise; with `prompt`, a
// non-empty "strRetMsg" of a failure is copied into `result` as the fail prompt and the code
// becomes -4.
LONG ResultCode(IBaseData* reply, IBaseData* result, bool prompt);

// One log line at `level` under `tag`.
void Log(LONG level, const char16_t* tag, const QString& text);

// The group list manager's Kernel-internal interface; null without the service.
ComPtr<IGroupMgrInternal> GroupListManager(const ServiceSource& services);
// Asks the group list manager to drop the group and save its list; false without one.
bool RemoveGroupFromList(const ServiceSource& services, DWORD group);

}  // namespace groups
