// What the notice and command handlers ask of the platform: services and event registrations
// through the core object, the signed-in user, names and statuses of groups and contacts, and
// display texts. The core-backed
// implementation looks everything up at each use and holds nothing; tests hand in their own.
#pragma once

#include <memory>

#include <QString>

#include "manager/homedeck_service.h"
#include "port/com.h"
#include "shared/service_lookup.h"

struct IBaseData;

namespace homedeck::events {

class EventCore : public ServiceLookup {
 public:
  ~EventCore() override = default;

  // Adds / removes `sink` at the event point `point`; `config` is read by the firing side.
  virtual bool RegisterExtension(REFGUID point, IBaseData* config, IUnknown* sink) = 0;
  virtual bool UnregisterExtension(REFGUID point, IUnknown* sink) = 0;

  virtual DWORD SelfUin() = 0;
  // The group's name, else its number as text.
  virtual QString GroupName(DWORD group) = 0;
  // The contact's display name, else its Uin as text.
  virtual QString ContactName(DWORD uin) = 0;
  // 255 when nothing is known; 0 offline.
  virtual WORD ContactStatus(DWORD uin) = 0;
  // Whether the user is a member of the group.
  virtual bool IsGroupMember(DWORD group) = 0;
  // The display text of a key; empty when the key is missing.
  virtual QString Text(const QString& key) = 0;
  // Opens a web address in the browser (http and https only).
  virtual void OpenUrl(const QString& url) = 0;
  // The create-group web page of the signed-in user.
  virtual void OpenCreateGroupPage() = 0;
};

// Over `services`, the platform core's when none is given.
std::unique_ptr<EventCore> NewPlatformEventCore(ServiceSource services = PlatformService);

}  // namespace homedeck::events
