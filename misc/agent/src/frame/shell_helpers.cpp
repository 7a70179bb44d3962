/*
 * Finds the needed service in the given environment on each call, then shows a message box through
 * it or asks it whether the application is exiting.
 */
#include "frame/shell_helpers.h"

#include "interfaces/homedeck.h"
#include "interfaces/sundrix.h"
#include "shared/module_log.h"

namespace sundrix::shell {

HRESULT MessageBox(const ModuleEnvironment& environment, const QString& text, const QString& caption, UINT style) {
  constexpr UINT kStyleOk = 0;
  constexpr UINT kStyleYesNo = 4;
  UINT kind = 1;
  if (style == kStyleYesNo) {
    kind = 2;
  } else if (style != kStyleOk) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"DORASSERT", u"不支持的DORMessageBox类型！uType(%d)", int(style));
  }
  const auto homedeck = FindService<IHomedeckMgr>(environment.lookUp);
  if (!homedeck) return E_FAIL;
  return homedeck->ShowMessageBox(caption, text, kind, nullptr);
}

DWORD ExitState(const ModuleEnvironment& environment) {
  const auto flow = FindService<IExitFlow>(environment.lookUp);
  DWORD exiting = 1;
  // A failed query counts as exiting too, so the answer is 0 only when the exit flow itself says
  // so.
  if (!flow || FAILED(flow->IsExiting(&exiting))) return 1;
  return exiting;
}

}  // namespace sundrix::shell
