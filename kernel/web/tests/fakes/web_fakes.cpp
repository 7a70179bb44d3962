/*
 * Serves two COM classes from one component module. DllGetClassObject looks up the requested CLSID
 * in kWebClasses, where each entry pairs an id with the function that creates the object. The
 * settings object answers its getters from its own fields, so a value set through one instance is
 * visible only there and goes away with it.
 */
#include "web_fakes.h"

#include <QString>

#include "interfaces/homedeck_setting.h"
#include "port/bstr.h"
#include "port/module.h"
#include "shared/class_table.h"
#include "testing/stubs/homedeck_setting_stubs.h"
#include "testing/stubs/served_component.h"
#include "testing/stubs/table_stock_reference.h"

using namespace Qt::StringLiterals;

namespace web_fakes {
namespace {

class FakeSettings final : public ComObject<FakeSettings, SingleThreadCount, testing_stubs::HomedeckSettingStub,
                                            testing_stubs::ServedComponent> {
 public:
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
    // With no address set the call still returns S_OK and leaves *url untouched, so callers must
    // initialise it. Detach passes ownership of the string to the caller.
    if (!m_giftBoxUrl.isNull()) *url = BStr(m_giftBoxUrl).Detach();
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

// A function, because it is the template argument of TableStockReference below; the table is built
// on the first call.
const testing_stubs::StockTable& FixedStocks() {
  static const testing_stubs::StockTable kStocks = {
      {kShanghaiStock, {0x101, u"600000"_s}},
      {kShenzhenStock, {0x201, u"000001"_s}},
      {kStockWithoutCode, {0x101, QString()}},
  };
  return kStocks;
}

const ComModule::ServedClass kWebClasses[] = {
    {&CLSID_FakeGiftSettings, u"FakeGiftSettings", ComModule::CreateServed<FakeSettings>},
    {&CLSID_FakeStockReference, u"FakeStockReference",
     ComModule::CreateServed<testing_stubs::TableStockReference<FixedStocks>>},
};

}  // namespace
}  // namespace web_fakes

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return ComModule::GetClassObject(web_fakes::kWebClasses, clsid, riid, object);
}
