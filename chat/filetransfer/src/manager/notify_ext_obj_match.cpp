/*
 * Reads the agent's configured application type and answers by a comparison that ignores case:
 * S_OK for a match, S_FALSE otherwise, E_FAIL for a null agent.
 */
#include "manager/notify_ext_obj_match.h"

#include "shared/base_data.h"

namespace talkpane {

HRESULT CTXFileTransferNotifyExtObjMatch::Match(IIMExtensionAgent* agent) {
  if (!agent) return E_FAIL;
  ComPtr<IBaseData> config;
  QString type;
  if (SUCCEEDED(agent->GetConfig(config.Put())) && config) (void)BaseData::GetStr(config.get(), u"strAppType", type);
  // The matcher's own application type is empty.
  return type.compare(QString(), Qt::CaseInsensitive) == 0 ? S_OK : S_FALSE;
}

}  // namespace talkpane
