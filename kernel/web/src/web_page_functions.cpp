// One-line shortcuts to the platform's web pages through the web entry service.
#include <QRegularExpression>

#include "interfaces/stock_reference.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/web_entry.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"
#include "shared/module_log.h"
#include "storage/config.h"
#include "web_entry_url.h"

using namespace Qt::StringLiterals;

namespace Util::Web {

namespace {

// One parameter of an entry address; a value of null text takes the own Uin.
struct Param {
  const char16_t* name;
  QString value;
};

// How a shortcut reaches its page.
enum class Needs { Nothing, SelfUin };

// The service and a parameter record filled in order; false when either is missing or the
// own Uin is needed but unknown.
bool Prepare(Needs needs, std::initializer_list<Param> params, ComPtr<IWebEntryService>& service,
             ComPtr<IBaseData>& record) {
  if (!CsCmd::GetService(service.put()) || !service || !BaseData::CreateData(record.put()) || !record) return false;
  const DWORD self = ContactUtil::GetSelfUin();
  if (needs == Needs::SelfUin && self == 0) return false;
  for (const Param& p : params) {
    const QString value = p.value.isNull() ? QString::number(self) : p.value;
    record->SetStr(p.name, BaseData::Wide(value));
  }
  return true;
}

HRESULT Open(const char16_t* type, Needs needs, std::initializer_list<Param> params) {
  ComPtr<IWebEntryService> service;
  ComPtr<IBaseData> record;
  if (!Prepare(needs, params, service, record)) return E_FAIL;
  return service->OpenEntry(BStr(type).get(), record.get());
}

QString Address(const char16_t* type, Needs needs, std::initializer_list<Param> params) {
  ComPtr<IWebEntryService> service;
  ComPtr<IBaseData> record;
  if (!Prepare(needs, params, service, record)) return {};
  BStr url;
  if (FAILED(service->GetEntryUrl(BStr(type).get(), record.get(), url.put()))) return {};
  return url.toQString();
}

const Param kSelf{u"uin", QString()};
Param Touin(DWORD uin) { return {u"touin", QString::number(uin)}; }
Param UinOf(DWORD uin) { return {u"uin", QString::number(uin)}; }

}  // namespace

HRESULT GotoEntryHome() { return Open(u"100001", Needs::Nothing, {}); }
HRESULT GotoEntryOfUin(DWORD uin) { return Open(u"100002", Needs::Nothing, {UinOf(uin)}); }
HRESULT GotoEntry3() { return Open(u"3", Needs::SelfUin, {kSelf}); }
HRESULT GotoEntry102001() { return Open(u"102001", Needs::SelfUin, {kSelf}); }
HRESULT GotoSelfPage() { return Open(u"1", Needs::SelfUin, {kSelf}); }
HRESULT GotoEntry103001(DWORD uin) { return uin ? Open(u"103001", Needs::Nothing, {kSelf, Touin(uin)}) : E_FAIL; }
HRESULT GotoUserPage(DWORD uin) { return uin ? Open(u"1", Needs::Nothing, {kSelf, Touin(uin)}) : E_FAIL; }
HRESULT GotoEntry6() { return Open(u"6", Needs::SelfUin, {kSelf}); }
HRESULT GotoVorlGroup() { return Open(u"104006", Needs::SelfUin, {kSelf}); }
HRESULT GotoEntry104003() { return Open(u"104003", Needs::SelfUin, {kSelf}); }
HRESULT GotoEntry104002(DWORD id) { return id ? Open(u"104002", Needs::SelfUin, {kSelf, Touin(id)}) : E_FAIL; }
HRESULT GotoEntry105002(DWORD uin) { return Open(u"105002", Needs::Nothing, {Touin(uin), kSelf}); }
HRESULT GotoEntry105005(DWORD uin) { return Open(u"105005", Needs::Nothing, {Touin(uin), kSelf}); }
HRESULT GotoEntry105006(DWORD uin) { return Open(u"105006", Needs::Nothing, {Touin(uin), kSelf}); }

HRESULT GotoBrowerFromStkTeacher(DWORD uin, const QString& type) {
  ComPtr<IWebEntryService> service;
  ComPtr<IBaseData> record;
  if (!Prepare(Needs::SelfUin, {kSelf, Touin(uin)}, service, record)) return E_FAIL;
  return service->OpenEntry(BStr(type).get(), record.get());
}

HRESULT GotoSNSInviteFromKMW(const QString& partParam) {
  return Open(u"107001", Needs::SelfUin, {kSelf, {u"ThePartParam", partParam}});
}

HRESULT GotoModifyPassword_HG(const QString& account) {
  return Open(u"100005", Needs::Nothing, {{u"ThePartParam", u"account="_s + web_entry::EncodeValue(account)}});
}

HRESULT GotoGroupHeadEdit(DWORD groupId) {
  return Open(u"8", Needs::SelfUin, {kSelf, {u"gid", QString::number(groupId)}});
}
HRESULT GotoMiniBlog(DWORD uin) { return Open(u"4", Needs::SelfUin, {kSelf, Touin(uin)}); }
HRESULT GotoMiniBlog_Stk(DWORD number) {
  return Open(u"106003", Needs::Nothing, {{u"sindex", QString::number(number)}});
}
HRESULT GotoStockPage(DWORD stockKey) {
  constexpr DWORD kShanghaiMarket = 0x100;
  DWORD market = 0;
  QString code;
  ComPtr<IStockReference> reference;
  ComPtr<IBaseData> stock;
  if (CsCmd::GetService(reference.put()) && reference && BaseData::CreateData(stock.put()) && stock &&
      SUCCEEDED(reference->GetStockKey(stockKey, stock.get()))) {
    (void)stock->GetDword(u"dwMarketType", &market);
    (void)BaseData::GetStr(stock.get(), u"strStockCode", code);
  }
  if (code.isEmpty()) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"WebUtil", u"%s", u"股票代码异常！");
    return E_FAIL;
  }
  const QString stockText = ((market & kShanghaiMarket) ? u"SH"_s : u"SZ"_s) + code;
  return Open(u"5", Needs::SelfUin, {kSelf, {u"sindex", stockText}});
}

HRESULT GotoWEBStkMatch() { return Open(u"108001", Needs::Nothing, {kSelf}); }
HRESULT GotoTraderRace(DWORD uin) { return Open(u"108003", Needs::Nothing, {kSelf, Touin(uin)}); }
HRESULT GotoTraderHitParadeMore() { return Open(u"108004", Needs::Nothing, {kSelf}); }
HRESULT GotoStkHitParadeMore() { return Open(u"108005", Needs::Nothing, {kSelf}); }
HRESULT GotoStkMatchPrizeSetting() { return Open(u"108006", Needs::Nothing, {kSelf}); }
HRESULT GotoStkMatchRule() { return Open(u"108007", Needs::Nothing, {kSelf}); }

HRESULT GotoTheUrl(const QString& url, BOOL bcode) {
  if (bcode) return Open(u"108008", Needs::Nothing, {kSelf, {u"tourl", url}, {u"bcode", u"1"_s}});
  return Open(u"108008", Needs::Nothing, {kSelf, {u"tourl", url}});
}

QString GetEntryUrl105003(DWORD uin) { return Address(u"105003", Needs::SelfUin, {kSelf, Touin(uin)}); }
QString GetEntryUrl105004(DWORD uin) { return Address(u"105004", Needs::SelfUin, {kSelf, Touin(uin)}); }
QString GetEmbed_StkMatchUrl(DWORD number) {
  return Address(u"108002", Needs::Nothing, {kSelf, {u"funcno", QString::number(number)}});
}

HRESULT GotoWebEntryDefault() {
  const QString address = DOR::LoadStringW(u"WebEntryDefault"_s);
  return address.isEmpty() ? E_FAIL : GotoUrl(address);
}

QString GetStkTeacherPanelUrl() { return DOR::LoadStringW(u"StkTeacherPanelUrl"_s); }

QString GetCustomGroupHeadUrl(DWORD groupId) {
  // Only the one number conversion of the configured pattern is replaced.
  static const QRegularExpression conversion(u"%l?[du]"_s);
  QString pattern = DOR::LoadStringW(u"GetCustomGroupHeadUrl"_s);
  const QRegularExpressionMatch match = conversion.match(pattern);
  if (!match.hasMatch()) return {};
  return pattern.replace(match.capturedStart(), match.capturedLength(), QString::number(groupId));
}

QString GetSafeLink(const QString& url) { return url; }

}  // namespace Util::Web
