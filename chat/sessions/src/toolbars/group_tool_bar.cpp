#include "toolbars/group_tool_bar.h"

BOOL CGroupToolBar::Create(CWnd*, int, BOOL, const RECT&) { return FALSE; }
void CGroupToolBar::Fill(int) {}
void CGroupToolBar::ApplyColours() {}
