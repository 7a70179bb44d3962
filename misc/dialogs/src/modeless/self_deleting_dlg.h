// A modeless dialog that owns itself: once its window is destroyed it deletes itself from the
// main loop, after the destruction has unwound. Subclasses that handle WM_DESTROY pass it on
// here last.
#pragma once

#include <memory>

#include "lookkit/common_dlg.h"
#include "port/visibility.h"

class QObject;

namespace sundrix {
namespace notices {
class CTipRichView;
}

namespace dialogs {

class ZV_TEST_API CSelfDeletingDlg : public CCommonDlg {
 protected:
  CSelfDeletingDlg(UINT templateId, CWnd* parent);
  ~CSelfDeletingDlg() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::unique_ptr<QObject> m_guard;
};

// Hands an EN_LINK notice of the tip view with control id `id` (a WM_NOTIFY's lParam) to
// `view`: true when it was one.
ZV_TEST_API bool ForwardTipLink(LPARAM lParam, int id, notices::CTipRichView& view);

}  // namespace dialogs
}  // namespace sundrix
