#include "group/group_store.h"

#include "interfaces/info_storage.h"
#include "port/bstr.h"
#include "shared/cs_cmd.h"

namespace groups {

ComPtr<IIMInfoAspect> OpenAspect(const QString& domain, const QString& aspect) {
  ComPtr<IIMInfoStorage> storage;
  ComPtr<IIMInfoAspect> opened;
  if (!CsCmd::GetService(storage.put()) || !storage) return {};
  const BStr domainName(domain);
  const BStr aspectName(aspect);
  if (FAILED(storage->GetAspect(domainName.get(), aspectName.get(), opened.put()))) return {};
  return opened;
}

}  // namespace groups
