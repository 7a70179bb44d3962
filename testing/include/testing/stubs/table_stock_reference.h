// A stock reference served as a component by a test core, answering from a table of stocks by
// index that `Table` hands out at every call (so a test may change the table while the fake
// lives): a stock's key (market type and code), the index of a key naming both, and a stock's
// record (its key and name); E_FAIL for a stock or key the table does not hold. The other
// operations answer E_NOTIMPL.
#pragma once

#include <map>

#include <QString>

#include "shared/base_data.h"
#include "shared/field_read.h"
#include "testing/stubs/served_component.h"
#include "testing/stubs/stock_stubs.h"

namespace testing_stubs {

struct TableStock {
  DWORD market = 0;
  QString code;
  QString name;
};
using StockTable = std::map<DWORD, TableStock>;

// Writes the stock's key: "dwMarketType" and "strStockCode".
inline void WriteStockKey(IBaseData* key, const TableStock& stock) {
  (void)key->SetDword(u"dwMarketType", stock.market);
  (void)key->SetStr(u"strStockCode", BaseData::Wide(stock.code));
}

template <const StockTable& (*Table)()>
class TableStockReference final
    : public ComObject<TableStockReference<Table>, SingleThreadCount, StockReferenceStub, ServedComponent> {
 public:
  HRESULT GetStockKey(DWORD index, IBaseData* key) override {
    const TableStock* stock = Find(index);
    if (!stock || !key) return E_FAIL;
    WriteStockKey(key, *stock);
    return S_OK;
  }
  HRESULT GetStockIndex(IBaseData* key, DWORD* index) override {
    if (!key || !index) return E_FAIL;
    const DWORD market = BaseData::ReadDword(key, u"dwMarketType");
    const QString code = BaseData::ReadStr(key, u"strStockCode");
    for (const auto& [held, stock] : Table())
      if (stock.market == market && stock.code == code) {
        *index = held;
        return S_OK;
      }
    return E_FAIL;
  }
  HRESULT GetStkRefData(DWORD index, IBaseData** record) override {
    const TableStock* stock = Find(index);
    ComPtr<IBaseData> data;
    if (!stock || !record || !BaseData::CreateData(data.Put())) return E_FAIL;
    WriteStockKey(data.get(), *stock);
    (void)data->SetStr(u"strStockName", BaseData::Wide(stock->name));
    *record = data.Detach();
    return S_OK;
  }

 private:
  ~TableStockReference() = default;

  static const TableStock* Find(DWORD index) {
    const auto found = Table().find(index);
    return found == Table().end() ? nullptr : &found->second;
  }
};

}  // namespace testing_stubs
