// The message box and exit-state helpers behind the exports, over a module environment.
#pragma once

#include <QString>

#include "frame/module_services.h"
#include "port/visibility.h"

namespace sundrix::shell {

// Style 0 (OK) is box kind 1, style 4 (yes/no) kind 2; any other style is logged as a failed
// check and shown as kind 1. E_FAIL without the main window's manager.
ZV_TEST_API HRESULT MessageBox(const ModuleEnvironment& environment, const QString& text, const QString& caption,
                               UINT style);
// The exit flow's exiting flag; 1 when the exit flow cannot be found.
ZV_TEST_API DWORD ExitState(const ModuleEnvironment& environment);

}  // namespace sundrix::shell
