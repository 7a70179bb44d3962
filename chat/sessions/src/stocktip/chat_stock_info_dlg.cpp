#include "stocktip/chat_stock_info_dlg.h"

CChatStockInfoDlg::CChatStockInfoDlg(CWnd* host) : CDialog(talkpane::kStockInfoTemplate, host) {}
CChatStockInfoDlg::~CChatStockInfoDlg() = default;

void CChatStockInfoDlg::SetStock(DWORD, int, int) {}
BOOL CChatStockInfoDlg::Open() { return FALSE; }
void CChatStockInfoDlg::Reposition() {}
void CChatStockInfoDlg::EnsureQuote() {}
void CChatStockInfoDlg::Hide() {}
