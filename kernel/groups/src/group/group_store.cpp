/*
 * Finds the storage service through the caller's source and asks it for the named aspect; a
 * missing service and a failed lookup both give a null pointer.
 */
#include "group/group_store.h"

#include "interfaces/info_storage.h"
#include "port/bstr.h"

namespace groups {

ComPtr<IIMInfoAspect> OpenAspect(const ServiceSource& services, const QString& domain, const QString& aspect) {
  const auto storage = FindService<IIMInfoStorage>(services);
  ComPtr<IIMInfoAspect> opened;
  if (!storage) return {};
  const BStr domainName(domain);
  const BStr aspectName(aspect);
  if (FAILED(storage->GetAspect(domainName.get(), aspectName.get(), opened.Put()))) return {};
  return opened;
}

}  // namespace groups
