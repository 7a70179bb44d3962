/*
 * Wraps a notice in an item that can be routed by type and key, then sends the item through the
 * route centre. The notice travels inside the item, where the handlers of taken items read it
 * back.
 */
#include "events/queued_notice.h"

#include "events/event_core.h"
#include "interfaces/data_route.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace homedeck::events {

ComPtr<IBaseData> NewSystemItem(DWORD key, const QString& subType, IBaseData* notice) {
  ComPtr<IBaseData> item;
  if (!BaseData::CreateData(item.Put())) return {};
  (void)item->SetStr(u"key", BaseData::Wide(QString::number(key)));
  (void)item->SetStr(u"maintype", u"system");
  (void)item->SetStr(u"subtype", BaseData::Wide(subType));
  (void)item->SetData(u"iMsgData", notice);
  return item;
}

bool RouteSystemItem(EventCore& core, IBaseData* item) {
  const ComPtr<IIMDataRouteCenter> route = core.Service<IIMDataRouteCenter>();
  ComPtr<IBaseData> behaviour;
  if (!route || !item || !BaseData::CreateData(behaviour.Put())) return false;
  for (const char16_t* flag :
       {u"bMsgBehavior_ShowTip", u"bMsgBehavior_PlaySound", u"bMsgBehavior_AddTray", u"bMsgBehavior_Dispose"})
    (void)behaviour->SetBool(flag, FALSE);
  (void)route->Route(u"system", item, behaviour.get(), nullptr);
  // True means only that the item was handed over; the result of Route itself is not reported.
  return true;
}

}  // namespace homedeck::events
