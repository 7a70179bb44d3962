/*
 * Provides the two service look-ups, the default environment made of them and small helpers for
 * data objects. The flows normally reach services through a ModuleEnvironment.
 */
#include "frame/module_services.h"

#include <QCoreApplication>
#include <QString>

#include "common/log.h"
#include "common/platform_core.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "port/post_to_main.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

namespace sundrix {

HRESULT LookUpService(REFIID riid, void** service) { return CsCmd::CoreService(riid, service); }

HRESULT QueryModuleService(REFIID riid, void** service) {
  // The output is cleared before the core is asked, and success needs both a good result and a
  // non-null service. Other failures become E_FAIL, whatever the core returned.
  if (!service) return E_POINTER;
  *service = nullptr;
  ComPtr<IIMPlatformCore> core;
  if (!PlatformCore::GetCore(core.Put()) || !core) return E_FAIL;
  const HRESULT hr = core->QueryService(riid, service);
  return SUCCEEDED(hr) && *service ? S_OK : E_FAIL;
}

ModuleEnvironment ModuleEnvironment::Platform() {
  ModuleEnvironment environment;
  // The three contact functions call LookUpService directly. Replacing only lookUp in an
  // environment therefore does not redirect them; a test has to replace them as well.
  environment.selfUin = [] { return ContactUtil::GetSelfUin(LookUpService); };
  environment.relationType = [](DWORD uin) { return ContactUtil::GetRelationType(LookUpService, uin); };
  environment.recordAccount = [](DWORD uin) {
    Log::SetExceptionHandler(uin, ContactUtil::GetContactNameEx(LookUpService, uin));
  };
  environment.postQuit = [] {
    port::PostToMain(QCoreApplication::instance(), [](QCoreApplication&) { QCoreApplication::quit(); });
  };
  return environment;
}

ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return nullptr;
  return data;
}

bool DataCopyField(IBaseData* source, const char16_t* sourceKey, IBaseData* destination,
                   const char16_t* destinationKey) {
  if (!source || !destination || !sourceKey || !destinationKey) return false;
  // Compares the key texts, since equal keys may lie at different addresses. This path reads
  // nothing, so true does not prove that the key exists.
  if (source == destination && QString::fromUtf16(sourceKey) == QString::fromUtf16(destinationKey)) return true;
  return BaseData::CopyValue(source, destination, sourceKey, destinationKey);
}

}  // namespace sundrix
