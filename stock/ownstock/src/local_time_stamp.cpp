/*
 * Keeps one DWORD per named domain in the current user's registry database, opening the domain
 * afresh on each call. Neither function reports a failure to its caller.
 */
#include "local_time_stamp.h"

#include "interfaces/storage_registry.h"
#include "port/bstr.h"

namespace stock {
namespace {

constexpr const char16_t* kTimeStampValue = u"Local_TimeStamp";

// The user's registry domain; null without one.
ComPtr<IIMRegistryKey> UserDomain(const ServiceSource& services, const char16_t* name) {
  const ComPtr<IIMRegistry> registry = FindService<IIMRegistry>(services);
  ComPtr<IIMRegistryKey> domain;
  if (!registry ||
      FAILED(registry->RegisterDomain(BStr(name).get(), REG_FILE_TYPE_DB, REG_SCOPE_CURRENTUSER, domain.Put())))
    return {};
  return domain;
}

}  // namespace

DWORD ReadLocalTimeStamp(const ServiceSource& services, const char16_t* domain) {
  const ComPtr<IIMRegistryKey> key = UserDomain(services, domain);
  DWORD stamp = 0;
  // Returns a plain 0 instead of `stamp`, so the result does not depend on what a failed read left
  // in it.
  if (!key || FAILED(key->GetDWord(BStr(kTimeStampValue).get(), &stamp))) return 0;
  return stamp;
}

// When the write does not succeed, the older stamp stays and the next update asks from there.
void WriteLocalTimeStamp(const ServiceSource& services, const char16_t* domain, DWORD stamp) {
  if (const ComPtr<IIMRegistryKey> key = UserDomain(services, domain))
    (void)key->SetDWord(BStr(kTimeStampValue).get(), stamp);
}

}  // namespace stock
