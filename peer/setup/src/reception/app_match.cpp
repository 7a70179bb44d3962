/*
 * Builds a filter for extension agents: MakeAppMatch stores one application GUID as text in a
 * match object, and Match compares that text with the items of an agent's configuration.
 */
#include "reception/app_match.h"

#include "port/bstr.h"
#include "shared/base_data.h"

namespace {

constexpr char16_t kInfo[] = u"info";
constexpr char16_t kGuidApp[] = u"strGuidApp";

}  // namespace

HRESULT CLongCnnAppPassiveStartupExtensionObjectMatch::Match(IIMExtensionAgent* agent) {
  if (!agent) return E_FAIL;
  ComPtr<IBaseData> config;
  if (FAILED(agent->GetConfig(config.Put())) || !config) return 1;
  ComPtr<IBaseArray> items;
  UINT count = 0;
  if (FAILED(config->GetArray(kInfo, items.Put())) || !items || FAILED(items->GetCount(&count))) return 1;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    QString listed;
    if (FAILED(items->GetData(i, item.Put())) || !BaseData::GetStr(item.get(), kGuidApp, listed)) continue;
    if (listed.compare(m_application, Qt::CaseInsensitive) == 0) return 0;
  }
  // 0 and 1 are both success codes, so a caller has to compare the value.
  return 1;
}

void CLongCnnAppPassiveStartupExtensionObjectMatch::SetApplication(const GUID& application) {
  // Cuts the braces off: "{78418DE1-4726-47BD-BB23-56429C4ADFA1}" has 38 characters, and 36 from
  // index 1 leave the bare GUID.
  m_application = application.ToString().mid(1, 36);
}

namespace peerway {

HRESULT MakeAppMatch(const GUID* application, IIMExtensionAgentMatch** match) {
  if (!application || !match) return E_INVALIDARG;
  const auto made = CLongCnnAppPassiveStartupExtensionObjectMatch::Make();
  made->SetApplication(*application);
  *match = made.get();
  // The caller gets a reference of its own, because `made` gives up its one on return.
  made->AddRef();
  return S_OK;
}

}  // namespace peerway
