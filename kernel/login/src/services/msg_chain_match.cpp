/*
 * Decides whether a listener's configuration accepts a chain, by comparing the three texts with
 * each entry it lists. One fitting entry is enough, but all three texts must fit within that same
 * entry.
 */
#include "services/msg_chain_impl.h"
#include "shared/base_data.h"

namespace kernel {

namespace {
// A missing text counts as empty; an empty text in the filter accepts anything.
bool Fits(IBaseData* element, LPCWSTR name, const QString& value) {
  QString text;
  (void)BaseData::GetStr(element, name, text);
  return text.isEmpty() || text == value;
}
}  // namespace

HRESULT CIMMsgChainMatch::Match(IIMExtensionAgent* agent) {
  if (!agent) return E_FAIL;
  ComPtr<IBaseData> config;
  if (FAILED(agent->GetConfig(config.Put())) || !config) return S_OK;
  ComPtr<IBaseArray> info;
  if (FAILED(config->GetArray(u"info", info.Put())) || !info) return S_OK;
  UINT count = 0;
  (void)info->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    // An unreadable entry is passed over. An "info" array that exists but yields no fitting entry,
    // even an empty one, rejects the agent.
    if (FAILED(info->GetData(i, element.Put())) || !element) continue;
    if (Fits(element.get(), u"maintype", m_mainType) && Fits(element.get(), u"subtype", m_subType) &&
        Fits(element.get(), u"key", m_key))
      return S_OK;
  }
  return S_FALSE;
}

}  // namespace kernel
