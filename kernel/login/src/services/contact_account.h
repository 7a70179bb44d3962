// The per-contact account values in the user's info storage.
#pragma once

#include "interfaces/contact_account.h"
#include "interfaces/platform_core.h"
#include "port/visibility.h"
#include "services/service_source.h"

struct IIMInfoAspect;

namespace kernel {

class ZV_TEST_API CContactAccountMgr final
    : public ComObject<CContactAccountMgr, SingleThreadCount, IContactAccountMgr, IdleIMObject> {
 public:
  HRESULT UpdateSelfUin() override;
  HRESULT GetAccountItem(DWORD uin, IBaseData** item) override;
  HRESULT FindByAccountValue(BSTR value, IBaseData** item) override;
  HRESULT Reserved1(void*, void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved2(void*, void*) override { return E_NOTIMPL; }
  HRESULT MergeAccountValues(IBaseArray* entries) override;
  HRESULT SetCrashReportAccount() override;
  HRESULT EnumAccountValues() override;

  // The new source serves the next lookup, as no service is cached, but m_selfUin stays until
  // UpdateSelfUin runs again.
  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }

 private:
  // Empty when the storage or its aspect cannot be had, so callers have to check it before use.
  ComPtr<IIMInfoAspect> Aspect() const;

  // 0 until UpdateSelfUin has succeeded.
  DWORD m_selfUin = 0;
  ServiceSource m_services = PlatformService;
  // Private, so the object cannot live on the stack or be deleted from outside.
  ~CContactAccountMgr() = default;
};

}  // namespace kernel
