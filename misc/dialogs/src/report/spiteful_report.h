// The report service the chat windows ask for: opens a new abuse report dialog.
#pragma once

#include "frame/module_services.h"
#include "frame/sundrix_object.h"
#include "interfaces/abuse_report.h"
#include "interfaces/platform_core.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

class ZV_TEST_API CSpitefulReport : public SundrixObject<CSpitefulReport, ISpitefulReport, IdleIMObject> {
 public:
  CSpitefulReport() = default;

  // IIMObject: the core makes the service as one.

  // Tests put fakes in front of the core.
  void SetServiceSource(ServiceSource lookUp) { m_lookUp = std::move(lookUp); }

  HRESULT Report(BYTE kind, DWORD id, HWND parent) override;

 protected:
  ~CSpitefulReport() override = default;

 private:
  ServiceSource m_lookUp = LookUpService;
};

}  // namespace sundrix::dialogs
