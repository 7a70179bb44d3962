// The receiver of every server push about groups and discussions: decodes it, hands group
// messages to the group session manager, discussion messages to the discussion session
// manager and notices to the group manager; passes the account's group list on to the group
// manager. Holds no state between calls.
#pragma once

#include <utility>

#include "interfaces/account_list.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/platform_core.h"
#include "port/visibility.h"
#include "services/service_source.h"

namespace groupsession {

inline constexpr CLSID CLSID_CGroupTOCProtocolCenter = "{C19C8868-9FD5-4C31-B8E0-1FF33E836DBA}"_guid;

// The router's own identifier; no operations.
struct ZV_INTERFACE IGroupTOCProtocolCenter : IUnknown {
  static constexpr IID iid = "{CDBFD805-0F48-4836-9EA0-E7E4F553B050}"_guid;

 protected:
  ~IGroupTOCProtocolCenter() = default;
};

class ZV_TEST_API CGroupTOCProtocolCenter final
    : public ComObject<CGroupTOCProtocolCenter, SingleThreadCount, IIMListUpdateSink, DispatchStub<IIMComponent>,
                       ICSReceiverSink, IGroupTOCProtocolCenter> {
 public:
  // The account list's kind of the group list.
  static constexpr LONG kGroupListKind = 2;

  explicit CGroupTOCProtocolCenter(ServiceSource services = kernel::PlatformService)
      : m_services(std::move(services)) {}

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT OnListUpdate(LONG kind, IBaseArray* list) override;
  HRESULT OnListUpdateEnd(LONG) override { return 1; }

  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  HRESULT OnReceive(DWORD subCommand, IBaseData* header, IBuffer* body) override;

 private:
  ~CGroupTOCProtocolCenter() override = default;

  HRESULT RouteMessage(WORD subCommand, IBaseData* header, IBaseData* body);
  HRESULT RouteNotice(WORD subCommand, IBaseData* header, IBaseData* body);

  ServiceSource m_services;  // where the session managers and the group and discussion managers are found
};

}  // namespace groupsession
