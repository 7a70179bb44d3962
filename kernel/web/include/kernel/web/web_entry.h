// The web entry service: addresses of the platform's web pages (entry type, the user's Uin,
// further parameters and a client key made from the login's service ticket), and the
// shortcuts through which the other modules open those pages.
#pragma once

#include <QString>

#include "interfaces/web_entry.h"

class QUrl;

namespace Util::Web {

// Opens an address for the user; true when it was handed to the browser. Tests and the
// user interface may install their own; null restores the desktop's default.
using UrlOpener = bool (*)(const QUrl& url);
void SetUrlOpener(UrlOpener opener);

// S_OK when an http or https address was opened, else E_FAIL.
HRESULT GotoUrl(const QString& url);
// Opens the community start page, the "WebEntryDefault" setting; E_FAIL when it is empty.
HRESULT GotoWebEntryDefault();

HRESULT GotoEntryHome();
HRESULT GotoEntryOfUin(DWORD uin);
HRESULT GotoEntry3();
HRESULT GotoEntry102001();
HRESULT GotoSelfPage();
HRESULT GotoEntry103001(DWORD uin);
HRESULT GotoUserPage(DWORD uin);
HRESULT GotoEntry6();
HRESULT GotoVorlGroup();
HRESULT GotoEntry104003();
HRESULT GotoEntry104002(DWORD id);
HRESULT GotoEntry105002(DWORD uin);
HRESULT GotoEntry105005(DWORD uin);
HRESULT GotoEntry105006(DWORD uin);
HRESULT GotoBrowerFromStkTeacher(DWORD uin, const QString& type);
HRESULT GotoSNSInviteFromKMW(const QString& partParam);
HRESULT GotoModifyPassword_HG(const QString& account);
HRESULT GotoGroupHeadEdit(DWORD groupId);
HRESULT GotoMiniBlog(DWORD uin);
HRESULT GotoMiniBlog_Stk(DWORD number);
// The page of a stock ("SH" or "SZ" and its code); E_FAIL when the stock has no code.
HRESULT GotoStockPage(DWORD stockKey);
HRESULT GotoWEBStkMatch();
HRESULT GotoTraderRace(DWORD uin);
HRESULT GotoTraderHitParadeMore();
HRESULT GotoStkHitParadeMore();
HRESULT GotoStkMatchPrizeSetting();
HRESULT GotoStkMatchRule();
HRESULT GotoTheUrl(const QString& url, BOOL bcode);

QString GetEntryUrl105003(DWORD uin);
QString GetEntryUrl105004(DWORD uin);
QString GetEmbed_StkMatchUrl(DWORD number);

QString GetStkTeacherPanelUrl();
QString GetCustomGroupHeadUrl(DWORD groupId);
QString GetSafeLink(const QString& url);

}  // namespace Util::Web
