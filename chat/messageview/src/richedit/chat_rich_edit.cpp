#include "talkpane/messageview/chat_rich_edit.h"

#include <QTextCharFormat>

CLinkRichEdit::CLinkRichEdit() = default;
CLinkRichEdit::~CLinkRichEdit() = default;

BOOL CLinkRichEdit::Create(DWORD, const RECT&, CWnd*, UINT) { return FALSE; }
void CLinkRichEdit::SetOwnerWindow(HWND) {}
HWND CLinkRichEdit::GetOwnerWindow() const { return nullptr; }
void CLinkRichEdit::SetBackgroundColor(COLORREF) {}
QTextCharFormat CLinkRichEdit::GetDefaultCharFormat() const { return {}; }
void CLinkRichEdit::SetDefaultCharFormat(const QTextCharFormat&) {}
void CLinkRichEdit::OnLinkNotify(const ENLINK&) {}
BOOL CLinkRichEdit::GetStockTipRect(RECT*) const { return FALSE; }
QTextEdit* CLinkRichEdit::textEdit() const { return nullptr; }

CChatRichEdit::CChatRichEdit() = default;
CChatRichEdit::~CChatRichEdit() = default;

void CChatRichEdit::SetNotifyMessage(UINT) {}
