// The helper through which a module takes part in deciding how a routed message is
// presented: whether it is sounded, tipped, already disposed of, and added to the tray.
#pragma once

#include "interfaces/msg_behavior.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseData;
struct IIMDataRouteReceiver;

class CMsgBehaviorReceiver;

class ZV_API CMsgBehaviorHelper {
 public:
  // Over the platform core's services.
  CMsgBehaviorHelper();
  // The route centre is found through `services`.
  ZV_LOCAL explicit CMsgBehaviorHelper(ServiceSource services);
  ~CMsgBehaviorHelper();
  CMsgBehaviorHelper(const CMsgBehaviorHelper&) = delete;
  CMsgBehaviorHelper& operator=(const CMsgBehaviorHelper&) = delete;

  // Drops the behaviour source and cuts the query object loose, so that late calls do nothing.
  void Clear();
  // The route receiver to register; no reference is added. Null after Clear.
  IIMDataRouteReceiver* GetQueryObject() const;
  void SetConfig(IMsgBehaviorQuery* source);
  // Asks the source for each behaviour the answer does not yet hold as TRUE; always 0.
  ZV_LOCAL HRESULT ReadBehavior(LPCWSTR mainType, LPCWSTR subType, LPCWSTR key, IBaseData* item, IBaseData* answer);
  // Fills the answer for one routed item, then hands the item to the next receiver.
  [[nodiscard]] ZV_LOCAL HRESULT QueryMsgBehavior(LPCWSTR mainType, IBaseData* item, IBaseData* answer);

 private:
  ServiceSource m_services;
  CMsgBehaviorReceiver* m_queryObject = nullptr;
  IMsgBehaviorQuery* m_source = nullptr;
};
