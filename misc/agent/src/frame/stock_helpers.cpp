/*
 * Turns a stock's reference data and quote into display strings, and picks one ranking entry by a
 * number from the caller. ShowTextOf first resolves the stock to a key, which then selects both
 * the name and the quote; what cannot be filled keeps the default of ShowText. PickHotStock is
 * independent of it and finds its service through the environment's query source, not its look-up
 * source.
 */
#include "frame/stock_helpers.h"

#include "interfaces/chat_session.h"
#include "interfaces/group_finger.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/stock_reference.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/tray.h"
#include "shared/base_data.h"
#include "sundrix/app_util.h"

using namespace Qt::StringLiterals;

namespace sundrix::stock {
namespace {

constexpr HRESULT kNotFound = HResult(0x80070490);
constexpr DWORD kRankOwnStocks = 1;

// A field that cannot be read gives 0, the same as a stored zero.
INT IntOf(IBaseData* data, LPCWSTR key) {
  INT value = 0;
  return SUCCEEDED(data->GetInt(key, &value)) ? value : 0;
}
QString Fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

bool CanQuote(const ModuleEnvironment& environment) {
  const auto centre = FindService<IStockCenter>(environment.lookUp);
  return centre && !centre->IsStockOffline() && centre->IsInitDone();
}

}  // namespace

BOOL ShowTextOf(const ModuleEnvironment& environment, IBaseData* stock, ShowText& text) {
  // Cleared first, so that a reused struct shows nothing of the previous stock.
  text = ShowText{};
  if (!stock) return TRUE;
  (void)BaseData::GetStr(stock, u"strStockCode", text.code);

  const auto reference = FindService<IStockReference>(environment.lookUp);
  DWORD key = 0;
  // Without a key there is neither a name nor a quote to ask for, so the code stands in for the
  // name.
  if (!reference || FAILED(reference->GetStockIndex(stock, &key))) {
    text.name = text.code;
    return TRUE;
  }
  DWORD marketType = 0;
  ComPtr<IBaseData> info;
  if (SUCCEEDED(reference->GetStkRefData(key, info.Put())) && info) {
    (void)BaseData::GetStr(info.get(), u"strStockName", text.name);
    marketType = ReadDword(info.get(), u"dwMarketType");
  }

  const auto market = FindService<IStockMarket>(environment.lookUp);
  ComPtr<IBaseData> quote;
  // The code and, if it was found, the name are already filled when this gives up.
  if (!CanQuote(environment) || !market || FAILED(market->GetMarketData(key, quote.Put())) || !quote) return FALSE;
  BOOL empty = FALSE;
  // A last price of zero leaves the dashes in place but still counts as success.
  if (FAILED(market->IsLastPxZero(quote.get(), &empty)) || empty) return TRUE;

  const DWORD high = ReadDword(quote.get(), u"dwHighPx");
  const DWORD low = ReadDword(quote.get(), u"dwLowPx");
  text.lastPrice = ReadDword(quote.get(), u"dwLastPx");
  const INT upDecline = IntOf(quote.get(), u"nUpDecline");
  const INT upDownValue = IntOf(quote.get(), u"nUpDownValue");
  const DWORD turnoverRate = ReadDword(quote.get(), u"dwTurnoverRate");
  const INT volumeRatio = IntOf(quote.get(), u"nVolumeRatio");
  const DWORD averagePrice = ReadDword(quote.get(), u"dwAveragePx");

  // Prices come in thousandths: 12340 becomes "12.34".
  text.lastPriceText = Fixed(text.lastPrice / 1000.0, 2);
  text.changePercentText = StkAppUtil::ChangeRateText(upDecline);
  text.changeValueText = Fixed(upDownValue / 1000.0, 2);
  text.highText = Fixed(high / 1000.0, 2);
  text.lowText = Fixed(low / 1000.0, 2);
  text.changeValue = upDownValue;
  DWORD referenceValue = 0;
  (void)reference->GetPreClosePx(key, &referenceValue);
  // The unsigned difference wraps and the cast restores its sign: 9900 - 10000 gives -100.
  text.averageMinusReference = LONG(averagePrice - referenceValue);

  // The low four bits select the format. Zero, also the value when no reference data was read,
  // leaves these three texts as dashes; 8 shows an average price of 1234 as "1.234", other kinds
  // as "1.23".
  const DWORD kind = marketType & 0xF;
  if (kind != 0) {
    const int decimals = kind == 8 ? 3 : 2;
    text.turnoverRateText = Fixed(turnoverRate / 100.0, 2) + u'%';
    text.volumeRatioText = Fixed(volumeRatio / 100.0, decimals);
    text.averagePriceText = Fixed(averagePrice / 1000.0, decimals);
  }
  return TRUE;
}

HRESULT PickHotStock(const ModuleEnvironment& environment, int random, IBaseData** stock) {
  // The output must start as null, since overwriting a held pointer would lose its reference.
  if (!stock || *stock) return E_FAIL;
  const auto ranking = FindService<ISelfStkRank>(environment.query);
  ComPtr<IBaseArray> list;
  UINT count = 0;
  if (!ranking || FAILED(ranking->GetSelfStkRank(kRankOwnStocks, list.Put())) || !list ||
      FAILED(list->GetCount(&count)) || count == 0)
    return kNotFound;
  // With 12 entries, random 8 gives pick 3 and index 10; with 3 entries it gives index 0.
  const UINT pick = UINT(random % 5);
  const UINT index = count < 5 ? pick % count : count - 5 + pick;
  ComPtr<IBaseData> entry;
  if (FAILED(list->GetData(index, entry.Put())) || !entry) return kNotFound;
  *stock = entry.Detach();
  return S_OK;
}

}  // namespace sundrix::stock
