#include "toolbars/buddy_tool_bar.h"

BOOL CBuddyToolBar::Create(CWnd*, int, const RECT&) { return FALSE; }
void CBuddyToolBar::Fill() {}
void CBuddyToolBar::ApplyColours() {}
