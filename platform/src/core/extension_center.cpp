/*
 * Keeps one extension point for each identifier and forwards registration, look-up, listener and
 * notification calls to it. A point is made at its first mention, so a listener can be added
 * before there is an agent to hear of. LoadExtensions adds the configured agents with their
 * announcements held back and lets these go once the section has been walked. The component
 * manager is not kept here but passed on to the state that the agents share.
 */
#include "extension_center.h"

#include <vector>

#include "config_file.h"
#include "core_log.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {
const SectionTexts kExtensionSectionTexts{u"CExtensionCenter", u"extensions结点最多有1个", u"取extensions结点失败",
                                          u"没有找到extension结点", u"取注册信息extension出错"};
}  // namespace

ComPtr<CExtensionPoint> CExtensionCenter::Point(const GUID& pointId) {
  auto it = m_points.find(pointId);
  if (it == m_points.end()) it = m_points.emplace(pointId, CExtensionPoint::Make(pointId)).first;
  return it->second;
}

HRESULT CExtensionCenter::SetComponentMgr(IIMComponentMgr* manager) {
  SetAgentComponentMgr(manager);
  return S_OK;
}

HRESULT CExtensionCenter::LoadExtensions(IBaseData* config) {
  if (!config) return E_INVALIDARG;
  // The points that gained entries in this load, each listed once, so that they can be flushed
  // after the walk.
  std::vector<ComPtr<CExtensionPoint>> touched;
  const SectionResult result =
      ReadSection(config, u"extensions", u"extension", kExtensionSectionTexts, nullptr, [&](IBaseData* entry) {
        const QString pointText = ReadText(entry, u"point-id").value_or(QString());
        const auto pointId = ParseIdentifier(pointText);
        // Returning here gives up this entry alone; the walk goes on with the next one.
        if (!pointId) return LogLine(kExtensionSectionTexts.tag, u"取注册信息point-id字段出错"_s);
        const auto provider = ReadText(entry, u"provider");
        if (!provider) return LogLine(kExtensionSectionTexts.tag, u"取%1的provider字段出错"_s.arg(pointText));
        // A missing or unreadable id is no error: the agent gets GUID_NULL, cannot be looked up by
        // id and is exempt from the duplicate check.
        const GUID agentId = ParseIdentifier(ReadText(entry, u"id").value_or(QString())).value_or(GUID_NULL);
        ComPtr<IBaseArray> configs;
        UINT configCount = 0;
        // The configuration is optional; when its array is missing or cannot be counted, the count
        // is 0 and the agent is added without one.
        if (SUCCEEDED(entry->GetArray(u"config", configs.Put())) && configs && FAILED(configs->GetCount(&configCount)))
          configCount = 0;
        // The entry is dropped rather than one configuration picked: a count of 1 is used, a count
        // of 2 skips the agent.
        if (configCount > 1) return LogLine(kExtensionSectionTexts.tag, u"%1 config最多只能1项"_s.arg(pointText));
        ComPtr<IBaseData> agentConfig;
        if (configCount == 1) (void)configs->GetData(0, agentConfig.Put());

        auto target = Point(*pointId);
        if (std::find(touched.begin(), touched.end(), target) == touched.end()) touched.push_back(target);
        // Must come before the agent is added, or Announce would call the listeners in the middle
        // of the walk.
        target->SetDeferring();
        target->AddConfiguredAgent(agentId, *provider, agentConfig.get());
      });
  // Listeners hear of the new agents only now, so one that asks a point for its agents already
  // sees those of the whole section.
  for (const auto& target : touched) target->Flush();
  // A missing or empty section is a success, as a configuration need not define extensions.
  return result == SectionResult::Refused ? E_FAIL : S_OK;
}

HRESULT CExtensionCenter::ClearExtensions() {
  // Released outside the table: a provider's destructor may still call the core.
  auto points = std::move(m_points);
  // A moved-from map is valid but not guaranteed to be empty.
  m_points.clear();
  points.clear();
  return S_OK;
}

// An unknown identifier is not an error but yields a new, empty point. Detach passes the reference
// to the caller, who must release it.
HRESULT CExtensionCenter::GetExtensionPoint(REFGUID pointId, IIMExtensionPoint** result) {
  if (!result) return E_FAIL;
  *result = Point(pointId).Detach();
  return S_OK;
}

HRESULT CExtensionCenter::RegisterExtension(LPCWSTR source, REFGUID pointId, REFGUID agentId, IBaseData* config,
                                            IUnknown* provider) {
  // The temporary pointer returned by Point keeps the point alive to the end of the call, even if
  // a listener clears the table meanwhile.
  return Point(pointId)->RegisterAgent(QString::fromUtf16(source ? source : u""), agentId, config, provider);
}

HRESULT CExtensionCenter::UnregisterExtension(REFGUID pointId, REFGUID agentId) {
  return Point(pointId)->UnregisterById(agentId);
}

HRESULT CExtensionCenter::UnregisterExtensionByProvider(REFGUID pointId, IUnknown* provider) {
  return Point(pointId)->UnregisterByProvider(provider);
}

HRESULT CExtensionCenter::AddListener(REFGUID pointId, IIMExtensionListener* listener) {
  return Point(pointId)->AddListener(listener);
}

HRESULT CExtensionCenter::RemoveListener(REFGUID pointId, IIMExtensionListener* listener) {
  return Point(pointId)->RemoveListener(listener);
}

HRESULT CExtensionCenter::NotifyAgent(REFGUID pointId, REFGUID agentId, DWORD value) {
  return Point(pointId)->Notify(agentId, value);
}

}  // namespace core
