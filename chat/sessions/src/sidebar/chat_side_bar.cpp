#include "sidebar/chat_side_bar.h"

CChatSideBar::CChatSideBar() = default;
CChatSideBar::~CChatSideBar() = default;

BOOL CChatSideBar::Create(DWORD, const RECT&, CWnd*, UINT) { return FALSE; }
void CChatSideBar::SetSession(DWORD, LONG) {}
void CChatSideBar::PrepareBackground() {}
void CChatSideBar::OpenPage(UINT) {}
void CChatSideBar::ClosePage(UINT) {}
bool CChatSideBar::HasNoOpenPage() const { return true; }
void CChatSideBar::OnHostSysCommand(UINT) {}
int CChatSideBar::Width() const { return 0; }
