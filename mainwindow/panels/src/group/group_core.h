// What the group panel asks of the platform: services and event registrations through the
// core object, the signed-in user and their status, the shared group receive setting,
// discussion settings and names, texts by key and the group-creation page. The platform-backed
// core looks everything up at each use; tests hand in their own.
#pragma once

#include <memory>

#include <QString>

#include "manager/homedeck_service.h"
#include "port/com.h"
#include "shared/service_lookup.h"

struct IBaseData;

namespace homedeck::events {
class EventCore;
}

namespace homedeck::group {

class GroupCore : public ServiceLookup {
 public:
  ~GroupCore() override = default;

  virtual bool RegisterExtension(REFGUID point, IBaseData* config, IUnknown* sink) = 0;
  virtual bool UnregisterExtension(REFGUID point, IUnknown* sink) = 0;
  virtual DWORD SelfUin() = 0;
  // The signed-in user's status; 0 (offline) when unknown.
  virtual WORD SelfStatus() = 0;
  // The receive setting common to all groups (5: each group follows its own).
  virtual BYTE CommonPriorRecvMsgType() = 0;
  // The discussion's own receive setting; 0 when unknown.
  virtual DWORD DiscussRecvMsgType(DWORD discussion) = 0;
  virtual QString DiscussName(DWORD discussion) = 0;
  // A user text by resource key.
  virtual QString Text(const QString& key) = 0;
  // Opens the group-creation page for the user.
  virtual void GotoCreateGroup() = 0;
  // The core of the main window's notice handlers, for taken group notices and lesson events;
  // null when they are not handled.
  virtual events::EventCore* Notices() = 0;

  bool SelfOffline() { return SelfStatus() == 0; }
};

// Over `services`, the platform core's when none is given.
std::unique_ptr<GroupCore> NewPlatformGroupCore(ServiceSource services = PlatformService);

}  // namespace homedeck::group
