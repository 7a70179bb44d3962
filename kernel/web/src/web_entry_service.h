// The web entry service component: builds web entry addresses from the base address
// "WebEntryInterface" and opens them.
#pragma once

#include <utility>

#include "info/info_common.h"
#include "kernel/web/web_entry.h"
#include "port/visibility.h"
#include "services/service_source.h"

namespace web_entry {

class ZV_TEST_API CIWebEntryService final
    : public contacts::CComponentObject<CIWebEntryService, IWebEntryService, DispatchStub<IIMComponent>> {
 public:
  explicit CIWebEntryService(ServiceSource services = kernel::PlatformService) : m_services(std::move(services)) {}

  // Reads and checks the base address; E_FAIL when it is missing or not a plain http(s) address.
  HRESULT OnStart() override;
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown**) override { return E_NOTIMPL; }

  HRESULT GetEntryUrl(BSTR type, IBaseData* params, BSTR* url) override;
  HRESULT OpenEntry(BSTR type, IBaseData* params) override;

  // Tests: a base address as OnStart would accept it.
  [[nodiscard]] bool SetBaseUrl(const QString& base);

 private:
  ServiceSource m_services;  // where the service ticket is found
  QString m_base;
  ~CIWebEntryService() = default;
};

}  // namespace web_entry
