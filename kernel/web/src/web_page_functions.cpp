// One-line shortcuts to the platform's web pages through the web entry service.
#include <QRegularExpression>

#include "interfaces/stock_reference.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/web_entry.h"
#include "port/bstr.h"
#include "shared/base_data.h"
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
bool Prepare(const ServiceSource& services, Needs needs, std::initializer_list<Param> params,
             ComPtr<IWebEntryService>& service, ComPtr<IBaseData>& record) {
  // The outputs are filled step by step, so callers may use them only after true.
  service = FindService<IWebEntryService>(services);
  if (!service || !BaseData::CreateData(record.Put()) || !record) return false;
  const DWORD self = ContactUtil::GetSelfUin(services);
  // With Needs::Nothing an unknown own Uin is let through, and own-Uin parameters then carry "0".
  if (needs == Needs::SelfUin && self == 0) return false;
  for (const Param& p : params) {
    // The test is for null, not for empty. An empty text stays empty and BuildQuery later leaves
    // it out, while a null text handed in by a caller turns into the own Uin.
    const QString value = p.value.isNull() ? QString::number(self) : p.value;
    record->SetStr(p.name, BaseData::Wide(value));
  }
  return true;
}

// Opens the page of the given type. The type must begin with a number other than 0, or GetEntryUrl
// rejects it. E_FAIL also covers a missing service and a needed but unknown own Uin.
HRESULT Open(const ServiceSource& services, const char16_t* type, Needs needs, std::initializer_list<Param> params) {
  ComPtr<IWebEntryService> service;
  ComPtr<IBaseData> record;
  if (!Prepare(services, needs, params, service, record)) return E_FAIL;
  return service->OpenEntry(BStr(type).get(), record.get());
}

// Same preparation as Open, but hands back the address instead of opening it; empty text means
// that some step failed.
QString Address(const ServiceSource& services, const char16_t* type, Needs needs, std::initializer_list<Param> params) {
  ComPtr<IWebEntryService> service;
  ComPtr<IBaseData> record;
  if (!Prepare(services, needs, params, service, record)) return {};
  BStr url;
  if (FAILED(service->GetEntryUrl(BStr(type).get(), record.get(), url.Put()))) return {};
  return url.ToQString();
}

// The null value is a marker that Prepare resolves at each call, so this constant stays right when
// another user signs in.
const Param kSelf{u"uin", QString()};
Param Touin(DWORD uin) { return {u"touin", QString::number(uin)}; }
Param UinOf(DWORD uin) { return {u"uin", QString::number(uin)}; }

}  // namespace

// The record starts out empty, yet the address still carries a uin: GetEntryUrl adds the own one
// when it finds none.
HRESULT GotoEntryHome(const ServiceSource& services) { return Open(services, u"100001", Needs::Nothing, {}); }
HRESULT GotoEntryOfUin(const ServiceSource& services, DWORD uin) {
  // Here "uin" names the given user, which also keeps GetEntryUrl from adding the own one.
  return Open(services, u"100002", Needs::Nothing, {UinOf(uin)});
}
HRESULT GotoEntry3(const ServiceSource& services) { return Open(services, u"3", Needs::SelfUin, {kSelf}); }
HRESULT GotoEntry102001(const ServiceSource& services) { return Open(services, u"102001", Needs::SelfUin, {kSelf}); }
HRESULT GotoSelfPage(const ServiceSource& services) { return Open(services, u"1", Needs::SelfUin, {kSelf}); }
HRESULT GotoEntry103001(const ServiceSource& services, DWORD uin) {
  // A target of 0 is refused, but the own Uin may be unknown and then goes out as 0.
  return uin ? Open(services, u"103001", Needs::Nothing, {kSelf, Touin(uin)}) : E_FAIL;
}
// Shares type 1 with GotoSelfPage; only the extra "touin" tells the two requests apart.
HRESULT GotoUserPage(const ServiceSource& services, DWORD uin) {
  return uin ? Open(services, u"1", Needs::Nothing, {kSelf, Touin(uin)}) : E_FAIL;
}
HRESULT GotoEntry6(const ServiceSource& services) { return Open(services, u"6", Needs::SelfUin, {kSelf}); }
HRESULT GotoVorlGroup(const ServiceSource& services) { return Open(services, u"104006", Needs::SelfUin, {kSelf}); }
HRESULT GotoEntry104003(const ServiceSource& services) { return Open(services, u"104003", Needs::SelfUin, {kSelf}); }
HRESULT GotoEntry104002(const ServiceSource& services, DWORD id) {
  // The id travels in the "touin" field although the parameter is not called a Uin; 0 is refused
  // before the service is looked up.
  return id ? Open(services, u"104002", Needs::SelfUin, {kSelf, Touin(id)}) : E_FAIL;
}
// Puts "touin" ahead of "uin", as the next two shortcuts do. The order matters where the record
// keeps it, because ClientKeyPart takes the first "uin=" it meets. A uin of 0 is not refused here.
HRESULT GotoEntry105002(const ServiceSource& services, DWORD uin) {
  return Open(services, u"105002", Needs::Nothing, {Touin(uin), kSelf});
}
HRESULT GotoEntry105005(const ServiceSource& services, DWORD uin) {
  return Open(services, u"105005", Needs::Nothing, {Touin(uin), kSelf});
}
HRESULT GotoEntry105006(const ServiceSource& services, DWORD uin) {
  return Open(services, u"105006", Needs::Nothing, {Touin(uin), kSelf});
}

// The type is chosen by the caller at run time, while Open takes a plain character pointer, so
// this one prepares and opens by itself.
HRESULT GotoBrowerFromStkTeacher(const ServiceSource& services, DWORD uin, const QString& type) {
  ComPtr<IWebEntryService> service;
  ComPtr<IBaseData> record;
  if (!Prepare(services, Needs::SelfUin, {kSelf, Touin(uin)}, service, record)) return E_FAIL;
  return service->OpenEntry(BStr(type).get(), record.get());
}

// The text joins the query as it stands, so the caller must have encoded its values already.
HRESULT GotoSNSInviteFromKMW(const ServiceSource& services, const QString& partParam) {
  return Open(services, u"107001", Needs::SelfUin, {kSelf, {u"ThePartParam", partParam}});
}

// The account is encoded here because BuildQuery does not encode the part parameter. An account
// "a&b" goes in as "account=a%26b"; unencoded, its '&' would begin a new parameter.
HRESULT GotoModifyPassword_HG(const ServiceSource& services, const QString& account) {
  return Open(services, u"100005", Needs::Nothing,
              {{u"ThePartParam", u"account="_s + web_entry::EncodeValue(account)}});
}

HRESULT GotoGroupHeadEdit(const ServiceSource& services, DWORD groupId) {
  return Open(services, u"8", Needs::SelfUin, {kSelf, {u"gid", QString::number(groupId)}});
}
HRESULT GotoMiniBlog(const ServiceSource& services, DWORD uin) {
  return Open(services, u"4", Needs::SelfUin, {kSelf, Touin(uin)});
}
// Sends the bare number as "sindex", whereas GotoStockPage sends a market prefix and a stock code
// under the same name.
HRESULT GotoMiniBlog_Stk(const ServiceSource& services, DWORD number) {
  return Open(services, u"106003", Needs::Nothing, {{u"sindex", QString::number(number)}});
}
// Looks the key up in the stock reference and builds the page's index from market and code. With
// code 123456, a market value that has bit 0x100 gives "SH123456", and one without it gives
// "SZ123456".
HRESULT GotoStockPage(const ServiceSource& services, DWORD stockKey) {
  constexpr DWORD kShanghaiMarket = 0x100;
  DWORD market = 0;
  QString code;
  const auto reference = FindService<IStockReference>(services);
  ComPtr<IBaseData> stock;
  if (reference && BaseData::CreateData(stock.Put()) && stock &&
      SUCCEEDED(reference->GetStockKey(stockKey, stock.get()))) {
    (void)stock->GetDword(u"dwMarketType", &market);
    (void)BaseData::GetStr(stock.get(), u"strStockCode", code);
  }
  // A missing reference service, a failed lookup and a record without a code all leave the code
  // empty and meet in this one check.
  if (code.isEmpty()) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"WebUtil", u"%s", u"股票代码异常！");
    return E_FAIL;
  }
  const QString stockText = ((market & kShanghaiMarket) ? u"SH"_s : u"SZ"_s) + code;
  return Open(services, u"5", Needs::SelfUin, {kSelf, {u"sindex", stockText}});
}

// This page and the related ones below also open while the own Uin is unknown; they then send it
// as 0.
HRESULT GotoWEBStkMatch(const ServiceSource& services) { return Open(services, u"108001", Needs::Nothing, {kSelf}); }
HRESULT GotoTraderRace(const ServiceSource& services, DWORD uin) {
  return Open(services, u"108003", Needs::Nothing, {kSelf, Touin(uin)});
}
HRESULT GotoTraderHitParadeMore(const ServiceSource& services) {
  return Open(services, u"108004", Needs::Nothing, {kSelf});
}
HRESULT GotoStkHitParadeMore(const ServiceSource& services) {
  return Open(services, u"108005", Needs::Nothing, {kSelf});
}
HRESULT GotoStkMatchPrizeSetting(const ServiceSource& services) {
  return Open(services, u"108006", Needs::Nothing, {kSelf});
}
HRESULT GotoStkMatchRule(const ServiceSource& services) { return Open(services, u"108007", Needs::Nothing, {kSelf}); }

// The address travels as a value, so BuildQuery encodes it and its own '&' and '=' cannot split
// the query. "bcode" is left out altogether when not wanted, rather than sent as 0.
HRESULT GotoTheUrl(const ServiceSource& services, const QString& url, BOOL bcode) {
  if (bcode) return Open(services, u"108008", Needs::Nothing, {kSelf, {u"tourl", url}, {u"bcode", u"1"_s}});
  return Open(services, u"108008", Needs::Nothing, {kSelf, {u"tourl", url}});
}

// Returns the address for the caller to use; empty when the own Uin is unknown, so the result
// needs a check.
QString GetEntryUrl105003(const ServiceSource& services, DWORD uin) {
  return Address(services, u"105003", Needs::SelfUin, {kSelf, Touin(uin)});
}
QString GetEntryUrl105004(const ServiceSource& services, DWORD uin) {
  return Address(services, u"105004", Needs::SelfUin, {kSelf, Touin(uin)});
}
QString GetEmbed_StkMatchUrl(const ServiceSource& services, DWORD number) {
  return Address(services, u"108002", Needs::Nothing, {kSelf, {u"funcno", QString::number(number)}});
}

// Goes to the configured address directly, past the entry service, so no query, uin or key is
// added.
HRESULT GotoWebEntryDefault() {
  const QString address = DOR::LoadStringW(u"WebEntryDefault"_s);
  return address.isEmpty() ? E_FAIL : GotoUrl(address);
}

QString GetStkTeacherPanelUrl() { return DOR::LoadStringW(u"StkTeacherPanelUrl"_s); }

// Puts the group number into a configured address pattern. The conversion is found and replaced as
// text rather than passed to a formatting function, so percent escapes elsewhere in the pattern
// survive: "a%20b/%u" with group 500 becomes "a%20b/500".
QString GetCustomGroupHeadUrl(DWORD groupId) {
  // Only the one number conversion of the configured pattern is replaced.
  static const QRegularExpression conversion(u"%l?[du]"_s);
  QString pattern = DOR::LoadStringW(u"GetCustomGroupHeadUrl"_s);
  const QRegularExpressionMatch match = conversion.match(pattern);
  // A pattern without %d, %u, %ld or %lu, an empty one included, gives empty text instead of an
  // address that lacks the group.
  if (!match.hasMatch()) return {};
  return pattern.replace(match.capturedStart(), match.capturedLength(), QString::number(groupId));
}

QString GetSafeLink(const QString& url) { return url; }

}  // namespace Util::Web
