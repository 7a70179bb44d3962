/*
 * Prepares data objects and sends them to the data route centre. RouteItem stamps an item with its
 * types, turns the flags into a behaviour object and passes both on, while CopyOf gives callers a
 * separate object to change.
 */
#include "agents/route_item.h"

#include "agents/agent_context.h"
#include "interfaces/data_route.h"
#include "shared/base_data.h"

namespace sundrix::agents {

ComPtr<IBaseData> CopyOf(IBaseData* source) {
  ComPtr<IBaseData> copy = NewData();
  // A null source gives an empty object, and a failed copy is not reported.
  if (copy && source) (void)source->CopyTo(copy.get());
  return copy;
}

ComPtr<IBaseData> BehaviourObject(const Behaviour& flags) {
  ComPtr<IBaseData> behaviour = NewData();
  if (!behaviour) return nullptr;
  // False flags are written too, so a receiver finds all four keys.
  behaviour->SetBool(u"bMsgBehavior_AddTray", flags.addTray);
  behaviour->SetBool(u"bMsgBehavior_Dispose", flags.dispose);
  behaviour->SetBool(u"bMsgBehavior_PlaySound", flags.playSound);
  behaviour->SetBool(u"bMsgBehavior_ShowTip", flags.showTip);
  return behaviour;
}

void RouteItem(const AgentContext& context, const QString& route, IBaseData* item, const QString& mainType,
               const QString& subType, const Behaviour& flags) {
  const ComPtr<IIMDataRouteCenter> center = context.Service<IIMDataRouteCenter>();
  if (!center || !item) return;
  // This is the caller's item, not a copy, so both type keys remain on it after the call.
  const ComPtr<IBaseData> kept(item);
  kept->SetStr(u"maintype", BaseData::Wide(mainType));
  kept->SetStr(u"subtype", BaseData::Wide(subType));
  const ComPtr<IBaseData> behaviour = BehaviourObject(flags);
  (void)center->Route(BaseData::Wide(route), kept.get(), behaviour.get(), nullptr);
}

}  // namespace sundrix::agents
