// The stock reference list: every stock the stock servers know, by the stock index they
// assign (market type, code, name, spell code), downloaded from the Rebuild server in pages
// of 100 against the version held, kept in memory in an index map and a key map and cached in
// the machine-wide stock info storage, so that the next start fetches only what changed. Also
// keeps each stock's previous close price (in memory only). Main thread only.
#pragma once

#include <map>
#include <vector>

#include <QString>

#include "fast_codec_holder.h"
#include "interfaces/platform_core.h"
#include "interfaces/stock_reference.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IIMInfoAspect;
template <typename Owner>
class CSReplyAdapter;

namespace stock {

class FastRecord;

inline constexpr CLSID CLSID_CStockReference = "{A5547D06-B745-434C-B915-D2BED8C03A18}"_guid;

class ZV_TEST_API CStockReference
    : public ComObject<CStockReference, SingleThreadCount, IStockReference, DispatchStub<IIMObject>> {
 public:
  static constexpr WORD kPageSize = 100;

  CStockReference();
  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }

  // IStockReference
  HRESULT UpdateReference(ISinkHelper* sink) override;
  HRESULT GetStockKey(DWORD index, IBaseData* key) override;
  HRESULT GetStockIndex(IBaseData* key, DWORD* index) override;
  HRESULT GetStockIndexes(IBaseArray* keys, IBaseArray* indexes) override;
  HRESULT GetStockKeys(IBaseArray* indexes, IBaseArray* keys) override;
  HRESULT GetStkRefData(DWORD index, IBaseData** record) override;
  HRESULT GetAllStockIndexes(IBaseArray** indexes) override;
  HRESULT GetPreClosePx(DWORD index, DWORD* price) override;
  HRESULT GetTradeDate(DWORD* date) override;
  HRESULT GetReferenceVer(DWORD* version) override;
  HRESULT SetPreClosePx(DWORD index, DWORD price) override;
  // IIMObject: loads the cache; E_FAIL without the stock info storage.
  HRESULT OnStart() override;
  HRESULT OnStop() override { return S_OK; }

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);

 protected:
  ~CStockReference() override;

 private:
  // Market type first (unsigned), then the code by UTF-16 code units.
  struct Key {
    DWORD marketType;
    QString code;
    bool operator<(const Key& other) const {
      return marketType != other.marketType ? marketType < other.marketType : code < other.code;
    }
  };

  HRESULT RequestPage(WORD page);
  HRESULT DecodePage(const QByteArray& body);
  void Store(DWORD index, const ComPtr<IBaseData>& record);
  void Finish();
  void Fail(LONG code, const QString& text, LONG netResult);
  void Save();
  static bool KeyOf(IBaseData* data, Key& key);

  ServiceSource m_services;
  std::map<DWORD, ComPtr<IBaseData>> m_records;
  std::map<Key, DWORD> m_keys;
  std::map<DWORD, DWORD> m_preClose;
  DWORD m_tradeDate = 0xFFFFFFFF;
  DWORD m_refVersion = 0;
  // The update under way.
  DWORD m_newTradeDate = 0xFFFFFFFF;
  DWORD m_newVersion = 0;
  std::vector<DWORD> m_received;
  CCallbackSinkList m_sinks;
  ComPtr<IIMInfoAspect> m_aspect;
  CFastCodecHolder m_codec;
  ComPtr<CSReplyAdapter<CStockReference>> m_replySink;
};

}  // namespace stock
