#include "window/chat_dlg.h"

CChatDlg::CChatDlg(CWnd* parent) : CBaseDlg(talkpane::kChatDlgTemplate, parent) {}
CChatDlg::~CChatDlg() = default;

void CChatDlg::Init(LONG, DWORD) {}
LONG CChatDlg::GetKind() const { return -1; }
DWORD CChatDlg::GetKey() const { return 0; }
void CChatDlg::SetTitle(const QString&, const QString&) {}
int CChatDlg::ShowNoticeStrip(IBaseData*, BOOL) { return 0; }
void CChatDlg::ShowInfoTip(POINT, const QString&, int) {}
void CChatDlg::AppendSentMessage(IIMMsgPack*, const QString&) {}
void CChatDlg::AppendTextWithStockCodes(const QString&, const CHARFORMATW&) {}
void CChatDlg::CreateSideBar() {}
void CChatDlg::ShowSidePanel() {}
void CChatDlg::HideSidePanel() {}
void CChatDlg::OpenSidePage(UINT) {}
void CChatDlg::CloseSidePage(UINT) {}
void CChatDlg::RequestClose() {}
void CChatDlg::OpenFontDialog() {}
CChatRichEdit* CChatDlg::MessageView() { return nullptr; }
CChatRichEdit* CChatDlg::InputBox() { return nullptr; }
CInputQuickBar* CChatDlg::QuickBar() { return nullptr; }
CChatSideBar* CChatDlg::SideBar() { return nullptr; }
RECT CChatDlg::TopicRect() const { return {}; }
CEdit* CChatDlg::TopicEdit() { return nullptr; }
