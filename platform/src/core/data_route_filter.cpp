/*
 * Decides whether an agent receives a data object by checking the comma-separated lists in the
 * agent's configuration against the route and the object's string fields; the first condition that
 * fails ends the check.
 */
#include "data_route_filter.h"

#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace core {

CIMDataRouteFilterMatch::CIMDataRouteFilterMatch(QString route, IBaseData* data)
    : m_route(std::move(route)), m_data(data) {}

HRESULT CIMDataRouteFilterMatch::Match(IIMExtensionAgent* agent) {
  if (!agent || !m_data) return E_FAIL;
  ComPtr<IBaseData> config;
  if (FAILED(agent->GetConfig(config.Put())) || !config) return E_FAIL;
  QString routes;
  if (!BaseData::GetStr(config.get(), u"route", routes) || routes.isEmpty()) return E_FAIL;
  // Whole items are compared, with case and blanks counting: the list "a,b" contains "b", while
  // "a, b" does not.
  if (!routes.split(u',').contains(m_route)) return E_FAIL;

  INT count = 0;
  if (FAILED(config->GetCount(&count))) return E_FAIL;
  for (INT i = 0; i < count; ++i) {
    BStr nameBstr;
    if (FAILED(config->GetName(i, nameBstr.Put()))) return E_FAIL;
    const QString name = nameBstr.ToQString();
    if (name == u"route"_s || name == u"level"_s) continue;
    // Only string fields filter; other configuration values belong to the receiver.
    QString allowed;
    if (!BaseData::GetStr(config.get(), BaseData::Wide(name), allowed)) continue;
    QString value;
    // A field that the data object lacks, or holds as something other than a string, refuses the
    // match instead of being ignored.
    if (!BaseData::GetStr(m_data.get(), BaseData::Wide(name), value)) return E_FAIL;
    if (!allowed.split(u',').contains(value)) return E_FAIL;
  }
  return S_OK;
}

}  // namespace core
