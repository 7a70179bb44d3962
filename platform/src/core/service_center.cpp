/*
 * Keeps a table from interface identifier to component name and creates each service when it is
 * first asked for. LoadServices fills the table with names only; GetService has the component
 * manager make the component and stores the interface, which QueryService can then find. The
 * manager must be set before the first creation. ClearServices empties the table for good measure
 * of shutdown: later look-ups fail without being logged.
 */
#include "service_center.h"

#include "config_file.h"
#include "core_log.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {
const SectionTexts kServiceSectionTexts{u"CServiceCenter", u"services结点最多有1个", u"取services结点失败",
                                        u"没有找到service结点", u"取组件注册信息出错"};
}  // namespace

HRESULT CServiceCenter::SetComponentMgr(IIMComponentMgr* manager) {
  m_componentMgr = manager;
  return S_OK;
}

// Only a refused section or one without entries fails the call. Faulty entries are logged and
// skipped, since a return inside the lambda leaves just that entry, and the result is still S_OK.
HRESULT CServiceCenter::LoadServices(IBaseData* config) {
  if (!config) return E_INVALIDARG;
  const SectionResult result =
      ReadSection(config, u"services", u"service", kServiceSectionTexts, nullptr, [&](IBaseData* entry) {
        const QString idText = ReadText(entry, u"id").value_or(QString());
        const auto id = ParseIdentifier(idText);
        if (!id) return LogLine(kServiceSectionTexts.tag, u"取组件注册%1的信息iid字段出错"_s.arg(idText));
        const auto name = ReadText(entry, u"clsname");
        if (!name) return LogLine(kServiceSectionTexts.tag, u"取组件%1的信息clsname字段出错"_s.arg(idText));
        // The first entry for an identifier wins, also across several loads, because loading does
        // not empty the table.
        if (m_services.contains(*id)) return LogLine(kServiceSectionTexts.tag, u"组件%1已经存在"_s.arg(idText));
        m_services.emplace(*id, Record{*name, nullptr});
      });
  return result == SectionResult::Refused || result == SectionResult::NoEntries ? E_FAIL : S_OK;
}

HRESULT CServiceCenter::ClearServices() {
  // Released outside the table: a service's destructor may still call the core.
  auto services = std::move(m_services);
  // A moved-from map is valid but its content is unspecified, so it is emptied explicitly. The
  // flag is set before the services are released, so that look-ups from their destructors fail
  // quietly.
  m_services.clear();
  m_cleared = true;
  services.clear();
  return S_OK;
}

HRESULT CServiceCenter::GetService(REFIID riid, void** service) {
  if (!service) {
    LogLine(u"Core", u"invalid arg"_s);
    return E_POINTER;
  }
  *service = nullptr;
  auto it = m_services.find(riid);
  if (it == m_services.end()) {
    if (!m_cleared) LogFailedLookUp(LookUpKind::Service, riid, LookUpFailure::NotConfigured);
    return E_NOTFOUND;
  }
  if (it->second.service) {
    *service = it->second.service.get();
    // This reference belongs to the caller; the table keeps its own.
    it->second.service->AddRef();
    return S_OK;
  }

  // Copied, because the record may disappear while the component starts.
  const QString name = it->second.componentName;
  if (m_componentMgr) {
    // Kept before the call: the start of the component may clear the core's tables.
    ComPtr<IIMComponentMgr> manager = m_componentMgr;
    const HRESULT hr = manager->CreateComponent(BaseData::Wide(name), riid, service);
    if (SUCCEEDED(hr) && *service) {
      // The component may have reached this service while it started; the table can
      // have changed since the look-up above.
      it = m_services.find(riid);
      // The slot may have been removed by a clear or filled by a nested request; an interface
      // already stored is kept, and the caller still gets the one just created.
      if (it != m_services.end() && !it->second.service) it->second.service = static_cast<IUnknown*>(*service);
      return S_OK;
    }
    // A pointer delivered along with a failure code is released, so the caller never receives
    // both.
    if (*service) {
      static_cast<IUnknown*>(*service)->Release();
      *service = nullptr;
    }
  }
  LogLine(u"Core", u"创建组件失败"_s);
  LogFailedLookUp(LookUpKind::Service, riid, LookUpFailure::NotMade);
  return E_FAIL;
}

HRESULT CServiceCenter::QueryService(REFIID riid, void** service) {
  if (!service) return E_INVALIDARG;
  *service = nullptr;
  const auto it = m_services.find(riid);
  if (it == m_services.end()) {
    if (!m_cleared) LogFailedLookUp(LookUpKind::Service, riid, LookUpFailure::NotConfigured);
    return E_NOTFOUND;
  }
  // Configured but not made yet: an ordinary answer, not a failure.
  if (!it->second.service) return E_NOTFOUND;
  *service = it->second.service.get();
  it->second.service->AddRef();
  return S_OK;
}

}  // namespace core
