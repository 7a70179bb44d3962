// The stock reference data as tests set it: records by stock index, added as the service makes
// them (market type, code, name, spell code and the name without spaces) and handed out as they
// are held. A key names the stock of its market type and code; `keyMatch` lets the keys of a
// test name stocks by one of the two. Previous close prices (also those the caller sets), the
// trade date and the version answer what the test sets; reference updates are counted and
// succeed at once; GetStockKeys answers E_NOTIMPL.
#pragma once

#include <map>

#include <QString>

#include "interfaces/callback_sinks.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "testing/stubs/stock_stubs.h"

namespace testing_stubs {

// A stock of the reference data.
struct ReferenceStock {
  DWORD marketType = 0;
  QString code;
  QString name;
  QString spell = {};
};

class FakeStockReference final : public ComObject<FakeStockReference, SingleThreadCount, StockReferenceStub> {
 public:
  // Which fields of a key name a stock.
  enum class KeyMatch { MarketAndCode, Code, MarketType };

  std::map<DWORD, ComPtr<IBaseData>> records;  // by stock index
  KeyMatch keyMatch = KeyMatch::MarketAndCode;
  std::map<DWORD, DWORD> preClose;  // previous close prices by stock index
  DWORD tradeDate = 0;
  DWORD version = 0;
  int updates = 0;       // UpdateReference calls
  int indexBatches = 0;  // GetStockIndexes calls

  void Add(DWORD index, const ReferenceStock& stock) {
    ComPtr<IBaseData> record;
    if (!BaseData::CreateData(record.Put())) return;
    QString withoutSpaces = stock.name;
    withoutSpaces.remove(u' ');
    (void)record->SetDword(u"dwMarketType", stock.marketType);
    (void)record->SetStr(u"strStockCode", BaseData::Wide(stock.code));
    (void)record->SetStr(u"strStockName", BaseData::Wide(stock.name));
    (void)record->SetStr(u"strSpellCode", BaseData::Wide(stock.spell));
    (void)record->SetStr(u"strSNTS", BaseData::Wide(withoutSpaces));
    records[index] = record;
  }

  HRESULT UpdateReference(ISinkHelper* sink) override {
    ++updates;
    return sink ? sink->OnResult(CallbackResult::Success, nullptr) : S_OK;
  }
  HRESULT GetStockKey(DWORD index, IBaseData* key) override {
    const auto found = records.find(index);
    if (!key || found == records.end()) return E_FAIL;
    (void)BaseData::CopyValue(found->second.get(), key, u"dwMarketType", u"dwMarketType");
    (void)BaseData::CopyValue(found->second.get(), key, u"strStockCode", u"strStockCode");
    return S_OK;
  }
  HRESULT GetStockIndex(IBaseData* key, DWORD* index) override {
    for (const auto& [held, record] : records) {
      if (!Names(key, record.get())) continue;
      *index = held;
      return S_OK;
    }
    return E_FAIL;
  }
  // The indexes of the keys it knows, in order; E_FAIL when one is unknown.
  HRESULT GetStockIndexes(IBaseArray* keys, IBaseArray* indexes) override {
    ++indexBatches;
    HRESULT result = S_OK;
    for (UINT i = 0; i < BaseData::CountOf(keys); ++i) {
      ComPtr<IBaseData> key;
      DWORD index = 0;
      if (SUCCEEDED(keys->GetData(i, key.Put())) && SUCCEEDED(GetStockIndex(key.get(), &index)))
        (void)indexes->AddDword(index);
      else
        result = E_FAIL;
    }
    return result;
  }
  HRESULT GetStkRefData(DWORD index, IBaseData** record) override {
    const auto found = records.find(index);
    if (found == records.end()) return E_FAIL;
    *record = ComPtr<IBaseData>(found->second).Detach();
    return S_OK;
  }
  HRESULT GetAllStockIndexes(IBaseArray** indexes) override {
    if (!BaseData::CreateArray(indexes)) return E_FAIL;
    for (const auto& entry : records) (void)(*indexes)->AddDword(entry.first);
    return S_OK;
  }
  HRESULT GetPreClosePx(DWORD index, DWORD* price) override {
    const auto found = preClose.find(index);
    if (found == preClose.end()) return E_FAIL;
    *price = found->second;
    return S_OK;
  }
  HRESULT GetTradeDate(DWORD* date) override {
    *date = tradeDate;
    return S_OK;
  }
  HRESULT GetReferenceVer(DWORD* held) override {
    *held = version;
    return S_OK;
  }
  HRESULT SetPreClosePx(DWORD index, DWORD price) override {
    preClose[index] = price;
    return S_OK;
  }

 private:
  ~FakeStockReference() = default;

  bool Names(IBaseData* key, IBaseData* record) const {
    const bool sameMarket = BaseData::ReadDword(key, u"dwMarketType") == BaseData::ReadDword(record, u"dwMarketType");
    const bool sameCode = BaseData::ReadStr(key, u"strStockCode") == BaseData::ReadStr(record, u"strStockCode");
    return (sameMarket || keyMatch == KeyMatch::Code) && (sameCode || keyMatch == KeyMatch::MarketType);
  }
};

}  // namespace testing_stubs
