/*
 * Gives the group code forgiving access to data objects, turns replies into result codes and
 * reaches the group list manager. The readers accept null objects, so reply routines can chain
 * them without checks of their own.
 */
#include "group/group_data.h"

#include "interfaces/group_callbacks.h"
#include "interfaces/group_mgr.h"
#include "shared/base_data.h"
#include "shared/text_log.h"

namespace groups {

bool ReadBool(IBaseData* data, const char16_t* key, bool fallback) {
  BOOL value = fallback;
  if (!data || FAILED(data->GetBool(key, &value))) return fallback;
  return value != 0;
}

// A key whose type is 0 counts as absent even when GetType succeeds.
bool HasKey(IBaseData* data, const char16_t* key) {
  BYTE type = 0;
  return data && SUCCEEDED(data->GetType(key, &type)) && type != 0;
}

DWORD RetCodeOf(IBaseData* reply) { return ReadDword(reply, u"dwRetCode", 0xFFFFFFFF); }

ComPtr<IBaseData> CopyOf(IBaseData* source) {
  ComPtr<IBaseData> copy = NewData();
  if (copy && source) (void)source->CopyTo(copy.get());
  return copy;
}

void CopyKeys(IBaseData* source, IBaseData* target, std::span<const char16_t* const> keys) {
  if (!source || !target) return;
  for (const char16_t* key : keys)
    if (HasKey(source, key)) (void)BaseData::CopyValue(source, target, key, key);
}

// A reply without "dwRetCode" reads as 0xFFFFFFFF and so counts as a failure. A null `result` is
// allowed; the prompt is then dropped and the code stays Failed.
LONG ResultCode(IBaseData* reply, IBaseData* result, bool prompt) {
  const DWORD code = RetCodeOf(reply);
  if (code == 0) return GroupResult::Success;
  if (prompt && result) {
    const QString message = ReadStr(reply, u"strRetMsg");
    if (!message.isEmpty()) {
      (void)result->SetStr(kFailPromptKey, BaseData::Wide(message));
      return GroupResult::FailedWithPrompt;
    }
  }
  return GroupResult::Failed;
}

void Log(LONG level, const char16_t* tag, const QString& text) { TextLog::Write(level, tag, text); }

ComPtr<IGroupMgrInternal> GroupListManager(const ServiceSource& services) {
  const auto manager = FindService<IGroupMgr>(services);
  ComPtr<IGroupMgrInternal> internal;
  if (!manager ||
      FAILED(manager->QueryInterface(uuidof<IGroupMgrInternal>(), reinterpret_cast<void**>(internal.Put()))))
    return {};
  return internal;
}

bool RemoveGroupFromList(const ServiceSource& services, DWORD group) {
  const ComPtr<IGroupMgrInternal> manager = GroupListManager(services);
  // True means that the manager was found and asked; the outcome of RemoveGroup itself is not
  // reported.
  if (!manager) return false;
  (void)manager->RemoveGroup(group, TRUE);
  return true;
}

}  // namespace groups
