// The web entry service: addresses of the platform's web pages (entry type, the user's Uin,
// further parameters and a client key made from the login's service ticket), and the
// shortcuts through which the other modules open those pages.
#pragma once

#include <QString>

#include "interfaces/web_entry.h"
#include "port/visibility.h"

class QUrl;

namespace Util::Web {

// Opens an address for the user; true when it was handed to the browser. Tests and the
// user interface may install their own; null restores the desktop's default.
using UrlOpener = bool (*)(const QUrl& url);
ZV_API void SetUrlOpener(UrlOpener opener);

// S_OK when an http or https address was opened, else E_FAIL.
ZV_API HRESULT GotoUrl(const QString& url);
// Opens the community start page, the "WebEntryDefault" setting; E_FAIL when it is empty.
ZV_API HRESULT GotoWebEntryDefault();

HRESULT GotoEntryHome();
HRESULT GotoEntryOfUin(DWORD uin);
ZV_API HRESULT GotoEntry3();
HRESULT GotoEntry102001();
ZV_API HRESULT GotoSelfPage();
HRESULT GotoEntry103001(DWORD uin);
ZV_API HRESULT GotoUserPage(DWORD uin);
ZV_API HRESULT GotoEntry6();
ZV_API HRESULT GotoVorlGroup();
ZV_API HRESULT GotoEntry104003();
ZV_API HRESULT GotoEntry104002(DWORD id);
ZV_API HRESULT GotoEntry105002(DWORD uin);
HRESULT GotoEntry105005(DWORD uin);
ZV_API HRESULT GotoEntry105006(DWORD uin);
HRESULT GotoBrowerFromStkTeacher(DWORD uin, const QString& type);
HRESULT GotoSNSInviteFromKMW(const QString& partParam);
ZV_API HRESULT GotoModifyPassword_HG(const QString& account);
ZV_API HRESULT GotoGroupHeadEdit(DWORD groupId);
ZV_API HRESULT GotoMiniBlog(DWORD uin);
ZV_TEST_API HRESULT GotoMiniBlog_Stk(DWORD number);
// The page of a stock ("SH" or "SZ" and its code); E_FAIL when the stock has no code.
ZV_API HRESULT GotoStockPage(DWORD stockKey);
HRESULT GotoWEBStkMatch();
HRESULT GotoTraderRace(DWORD uin);
HRESULT GotoTraderHitParadeMore();
HRESULT GotoStkHitParadeMore();
HRESULT GotoStkMatchPrizeSetting();
HRESULT GotoStkMatchRule();
ZV_TEST_API HRESULT GotoTheUrl(const QString& url, BOOL bcode);

ZV_TEST_API QString GetEntryUrl105003(DWORD uin);
ZV_TEST_API QString GetEntryUrl105004(DWORD uin);
QString GetEmbed_StkMatchUrl(DWORD number);

QString GetStkTeacherPanelUrl();
QString GetCustomGroupHeadUrl(DWORD groupId);
ZV_API QString GetSafeLink(const QString& url);

}  // namespace Util::Web
