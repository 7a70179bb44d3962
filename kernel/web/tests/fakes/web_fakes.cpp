#include "web_fakes.h"

#include <QString>

#include "interfaces/homedeck_setting.h"
#include "interfaces/platform_core.h"
#include "interfaces/stock_reference.h"
#include "port/bstr.h"
#include "port/module.h"
#include "shared/base_data.h"
#include "testing/stubs/homedeck_setting_stubs.h"

namespace web_fakes {
namespace {

class FakeSettings final
    : public ComObject<FakeSettings, SingleThreadCount, testing_stubs::HomedeckSettingStub, DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }

  HRESULT GetGiftXmlFileVersion(DWORD* version) override {
    if (!version) return E_POINTER;
    *version = m_version;
    return S_OK;
  }
  HRESULT SetGiftXmlFileVersion(DWORD version) override {
    m_version = version;
    return S_OK;
  }
  HRESULT GetPresentGiftUrl(BSTR* url) override {
    if (!url) return E_POINTER;
    if (!m_giftBoxUrl.isNull()) *url = BStr(m_giftBoxUrl).detach();
    return S_OK;
  }
  HRESULT SetPresentGiftUrl(BSTR url) override {
    m_giftBoxUrl = url ? QString::fromUtf16(url) : QString();
    return S_OK;
  }

 private:
  DWORD m_version = 0;
  QString m_giftBoxUrl;
  ~FakeSettings() = default;
};

class FakeStockReference final
    : public ComObject<FakeStockReference, SingleThreadCount, IStockReference, DispatchStub<IIMObject>> {
 public:
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }

  HRESULT GetStockKey(DWORD index, IBaseData* key) override {
    struct Stock {
      DWORD index;
      DWORD market;
      const char16_t* code;
    };
    static constexpr Stock kStocks[] = {
        {kShanghaiStock, 0x101, u"600000"}, {kShenzhenStock, 0x201, u"000001"}, {kStockWithoutCode, 0x101, u""}};
    if (!key) return E_FAIL;
    for (const Stock& stock : kStocks) {
      if (stock.index != index) continue;
      key->SetDword(u"dwMarketType", stock.market);
      key->SetStr(u"strStockCode", stock.code);
      return S_OK;
    }
    return E_FAIL;
  }
  HRESULT UpdateReference(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT GetStockIndex(IBaseData*, DWORD*) override { return E_NOTIMPL; }
  HRESULT GetStockIndexes(IBaseArray*, IBaseArray*) override { return E_NOTIMPL; }
  HRESULT GetStockKeys(IBaseArray*, IBaseArray*) override { return E_NOTIMPL; }
  HRESULT GetStkRefData(DWORD, IBaseData**) override { return E_NOTIMPL; }
  HRESULT GetAllStockIndexes(IBaseArray**) override { return E_NOTIMPL; }
  HRESULT GetPreClosePx(DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT GetTradeDate(DWORD*) override { return E_NOTIMPL; }
  HRESULT GetReferenceVer(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetPreClosePx(DWORD, DWORD) override { return E_NOTIMPL; }

 private:
  ~FakeStockReference() = default;
};

template <typename Fake>
class Factory final : public ComObject<Factory<Fake>, AtomicCount, IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return Fake::create()->QueryInterface(riid, object);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  ~Factory() = default;
};

}  // namespace
}  // namespace web_fakes

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid == web_fakes::CLSID_FakeGiftSettings)
    return web_fakes::Factory<web_fakes::FakeSettings>::create()->QueryInterface(riid, object);
  if (clsid == web_fakes::CLSID_FakeStockReference)
    return web_fakes::Factory<web_fakes::FakeStockReference>::create()->QueryInterface(riid, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}
