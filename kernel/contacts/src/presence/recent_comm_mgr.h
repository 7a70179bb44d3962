// The recent contacts, groups and discussions, kept per kind in the user's info storage.
#pragma once

#include "interfaces/recent_contacts.h"
#include "presence/component_base.h"
#include "services/service_source.h"

struct IIMInfoAspect;
struct IBaseData;

namespace presence {

class CRecentCommMgr final : public CComponentObject<CRecentCommMgr, IRecentCommMgr> {
 public:
  static constexpr DWORD kMaxEntries = 200;

  explicit CRecentCommMgr(ServiceSource services = kernel::PlatformService) : m_services(std::move(services)) {}

  HRESULT AddRecent(DWORD key, BYTE kind, DWORD time) override;
  HRESULT GetRecentKeys(BYTE kind, IBaseArray** keys) override;
  HRESULT GetRecentTime(DWORD key, BYTE kind, DWORD* time) override;
  HRESULT RemoveRecent(DWORD key, BYTE kind) override;
  HRESULT ClearRecent() override;

  HRESULT OnStart() override;
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown**) override { return E_NOINTERFACE; }

 private:
  ~CRecentCommMgr() override = default;

  ServiceSource m_services;

  // The kind's list; with `create` the record and list are made when missing.
  ComPtr<IBaseArray> List(IIMInfoAspect* aspect, BYTE kind, bool create);
  bool RemoveOldest(IIMInfoAspect* aspect);
  static void TellChanged(DWORD key, BYTE kind);
};

}  // namespace presence
