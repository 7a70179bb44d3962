// The web entry service: addresses of the platform's web pages (entry type, the user's Uin,
// further parameters and a client key made from the login's service ticket), and the
// shortcuts through which the other modules open those pages.
#pragma once

#include <QString>

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;
class QUrl;

inline constexpr CLSID CLSID_CIWebEntryService = "{2E8C78C9-EDF4-4BB5-83B5-470D87D03177}"_guid;

struct IWebEntryService : IUnknown {
  static constexpr IID iid = "{C3B67F7C-3155-4672-858F-A0455F198D56}"_guid;
  // `params` (may be null): text values in the order their names were first set;
  // "ThePartParam" goes in without a name. *url receives a new BSTR.
  virtual HRESULT GetEntryUrl(BSTR type, IBaseData* params, BSTR* url) = 0;
  // Opens the address in the default browser (http and https only).
  virtual HRESULT OpenEntry(BSTR type, IBaseData* params) = 0;

 protected:
  ~IWebEntryService() = default;
};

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
