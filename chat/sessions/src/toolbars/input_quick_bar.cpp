#include "toolbars/input_quick_bar.h"

BOOL CInputQuickBar::Create(int, DWORD, CWnd*, const RECT&) { return FALSE; }
void CInputQuickBar::SetForbidState(BOOL) {}
QString CInputQuickBar::BuildCaptureTip() { return {}; }
void CInputQuickBar::SetButtonTipById(UINT, const QString&) {}
