// The web entry service: addresses of the platform's web pages (entry type, the user's Uin,
// further parameters and a client key made from the login's service ticket), and the
// shortcuts through which the other modules open those pages (through the web entry service
// the caller's source finds).
#pragma once

#include <QString>

#include "interfaces/web_entry.h"
#include "port/visibility.h"
#include "shared/service_source.h"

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

HRESULT GotoEntryHome(const ServiceSource& services);
HRESULT GotoEntryOfUin(const ServiceSource& services, DWORD uin);
ZV_API HRESULT GotoEntry3(const ServiceSource& services);
HRESULT GotoEntry102001(const ServiceSource& services);
ZV_API HRESULT GotoSelfPage(const ServiceSource& services);
HRESULT GotoEntry103001(const ServiceSource& services, DWORD uin);
ZV_API HRESULT GotoUserPage(const ServiceSource& services, DWORD uin);
ZV_API HRESULT GotoEntry6(const ServiceSource& services);
ZV_API HRESULT GotoVorlGroup(const ServiceSource& services);
ZV_API HRESULT GotoEntry104003(const ServiceSource& services);
ZV_API HRESULT GotoEntry104002(const ServiceSource& services, DWORD id);
ZV_API HRESULT GotoEntry105002(const ServiceSource& services, DWORD uin);
HRESULT GotoEntry105005(const ServiceSource& services, DWORD uin);
ZV_API HRESULT GotoEntry105006(const ServiceSource& services, DWORD uin);
HRESULT GotoBrowerFromStkTeacher(const ServiceSource& services, DWORD uin, const QString& type);
HRESULT GotoSNSInviteFromKMW(const ServiceSource& services, const QString& partParam);
ZV_API HRESULT GotoModifyPassword_HG(const ServiceSource& services, const QString& account);
ZV_API HRESULT GotoGroupHeadEdit(const ServiceSource& services, DWORD groupId);
ZV_API HRESULT GotoMiniBlog(const ServiceSource& services, DWORD uin);
ZV_TEST_API HRESULT GotoMiniBlog_Stk(const ServiceSource& services, DWORD number);
// The page of a stock ("SH" or "SZ" and its code); E_FAIL when the stock has no code.
ZV_API HRESULT GotoStockPage(const ServiceSource& services, DWORD stockKey);
HRESULT GotoWEBStkMatch(const ServiceSource& services);
HRESULT GotoTraderRace(const ServiceSource& services, DWORD uin);
HRESULT GotoTraderHitParadeMore(const ServiceSource& services);
HRESULT GotoStkHitParadeMore(const ServiceSource& services);
HRESULT GotoStkMatchPrizeSetting(const ServiceSource& services);
HRESULT GotoStkMatchRule(const ServiceSource& services);
ZV_TEST_API HRESULT GotoTheUrl(const ServiceSource& services, const QString& url, BOOL bcode);

ZV_TEST_API QString GetEntryUrl105003(const ServiceSource& services, DWORD uin);
ZV_TEST_API QString GetEntryUrl105004(const ServiceSource& services, DWORD uin);
QString GetEmbed_StkMatchUrl(const ServiceSource& services, DWORD number);

QString GetStkTeacherPanelUrl();
QString GetCustomGroupHeadUrl(DWORD groupId);
ZV_API QString GetSafeLink(const QString& url);

}  // namespace Util::Web
