// Route items: the data objects the agents hand to the data route centre, with the behaviour
// object whose true flags mark actions as settled for the later receivers of the route.
#pragma once

#include <QString>

#include "port/com.h"

struct IBaseData;

namespace sundrix::agents {

class AgentContext;

struct Behaviour {
  bool showTip = false;
  bool playSound = false;
  bool addTray = false;
  bool dispose = false;
};

// A new data object holding a copy of every value of `source`.
ComPtr<IBaseData> CopyOf(IBaseData* source);
// The behaviour object of the flags.
ComPtr<IBaseData> BehaviourObject(const Behaviour& flags);
// Sets the item's "maintype" and "subtype" and routes it with the behaviour object; nothing
// when the route centre is missing.
void RouteItem(const AgentContext& context, const QString& route, IBaseData* item, const QString& mainType,
               const QString& subType, const Behaviour& flags = {});

}  // namespace sundrix::agents
