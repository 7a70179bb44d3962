/*
 * Turns each report request into a new dialog and returns S_OK even if none could be opened.
 */
#include "report/spiteful_report.h"

#include "report/spiteful_report_dlg.h"

namespace sundrix::dialogs {

HRESULT CSpitefulReport::Report(BYTE kind, DWORD id, HWND parent) {
  (void)CSpitefulReportDlg::Open(kind, id, parent ? CWnd::FromHandle(parent) : nullptr, m_lookUp);
  return S_OK;
}

}  // namespace sundrix::dialogs
