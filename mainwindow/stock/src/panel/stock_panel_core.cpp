/*
 * Connects the stock panel to the running platform by passing each call on to the service source,
 * CsCmd, PlatformCore, ContactUtil or DOR. The service source is the only state held, so a request
 * does its own lookup and keeps no service from an earlier one.
 */
#include "panel/stock_panel_core.h"

#include <utility>

#include "common/vec_sink.h"
#include "interfaces/homedeck.h"
#include "kernel/contacts/contact_util.h"
#include "shared/cs_cmd.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace homedeck::stock {

namespace {

class PlatformStockPanelCore final : public StockPanelCore {
 public:
  explicit PlatformStockPanelCore(ServiceSource services) : m_services(std::move(services)) {}

  HRESULT GetService(REFIID riid, void** service) override { return m_services(riid, service); }
  bool RegisterExtension(REFGUID point, IBaseData* filter, IUnknown* sink) override {
    // Compared with FALSE, so that a non-zero BOOL of whatever value counts as success.
    return CsCmd::RegisterExtension(point, filter, sink) != FALSE;
  }
  bool UnregisterExtension(REFGUID point, IUnknown* sink) override {
    return CsCmd::UnregisterExtension(point, sink) != FALSE;
  }
  std::vector<ComPtr<IUnknown>> Extensions(REFGUID point, REFIID riid) override {
    return PlatformCore::CollectExtensionObjects(point, riid);
  }
  bool SelfOnline() override { return ContactUtil::IsContactOnline(m_services, ContactUtil::GetSelfUin(m_services)); }
  QString Text(const QString& key) override { return DOR::LoadStringW(key); }
  HRESULT MessageBox(const QString& text, UINT kind) override {
    const auto manager = Service<IHomedeckMgr>();
    // A caller that tests the answer against S_OK takes a missing manager as a refusal.
    if (!manager) return E_FAIL;
    return manager->ShowMessageBox(u"提示"_s, text, kind, nullptr);
  }

 private:
  ServiceSource m_services;
};

}  // namespace

std::shared_ptr<StockPanelCore> NewPlatformStockPanelCore(ServiceSource services) {
  return std::make_shared<PlatformStockPanelCore>(std::move(services));
}

}  // namespace homedeck::stock
