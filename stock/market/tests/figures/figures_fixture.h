// What the tests of the per-stock figures share: a recording stock centre and an info storage
// in memory behind the class under test, a reference service with a settable trade date, a
// core whose extension points carry one listener of every figure event, and reply writers.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "interfaces/stock.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "testing/core/test_core.h"
#include "testing/login/reply_writer.h"
#include "testing/stock/memory_storage.h"
#include "testing/stock/recording_center.h"
#include "testing/stubs/fake_stock_reference.h"
#include "testing/stubs/recording_sink.h"

namespace figures_test {

using testing_login::PutDword;
using testing_login::PutText;
using testing_login::PutWord;
using testing_stock::MemoryStorage;
using testing_stock::RecordingCenter;
using testing_stubs::FakeStockReference;
using testing_stubs::RecordingSink;

// Every figure event it hears, as the stock indexes each one named.
class Listener final : public ComObject<Listener, SingleThreadCount, IStockRadarChartSink, IStkDayKLineSink,
                                        IStkAssetInfoSink, IStkInfoMineSink> {
 public:
  struct KLines {
    WORD index;
    DWORD first;
    DWORD last;
    UINT count;
  };
  std::vector<std::vector<DWORD>> radar, assets, news;
  std::vector<KLines> klines;

  HRESULT OnRadarChartDataUpdate(IBaseArray* indexes) override { return note(radar, indexes); }
  HRESULT OnAssetInfoDataUpdate(IBaseArray* indexes) override { return note(assets, indexes); }
  HRESULT OnInfoMineDataUpdate(IBaseArray* indexes) override { return note(news, indexes); }
  HRESULT OnDayKLineDataUpdate(WORD index, DWORD first, DWORD last, IBaseArray* records) override {
    UINT count = 0;
    (void)records->GetCount(&count);
    klines.push_back({index, first, last, count});
    return S_OK;
  }

 private:
  ~Listener() = default;
  static HRESULT note(std::vector<std::vector<DWORD>>& events, IBaseArray* indexes) {
    events.push_back(BaseData::DwordsOf(indexes));
    return S_OK;
  }
};

// A reply under the stock servers' convention: the code, the text, and when the code is 0
// the fields that follow.
inline QByteArray Reply(DWORD code, const QString& text, const QByteArray& fields = {}) {
  QByteArray body;
  PutDword(body, code);
  PutText(body, text);
  return code == 0 ? body + fields : body;
}

inline DWORD DwordOf(IBaseData* data, const char16_t* key) {
  DWORD value = 0xDEAD;
  (void)data->GetDword(key, &value);
  return value;
}

inline INT64 Int64Of(IBaseData* data, const char16_t* key) {
  INT64 value = -1;
  (void)data->GetInt64(key, &value);
  return value;
}

inline QString PromptOf(IBaseData* data) {
  QString prompt;
  if (data) (void)BaseData::GetStr(data, u"@CallbackResult_strFailPrompt", prompt);
  return prompt;
}

// The element objects of an array, in order.
inline std::vector<ComPtr<IBaseData>> Elements(IBaseArray* array) {
  std::vector<ComPtr<IBaseData>> elements;
  UINT count = 0;
  if (array) (void)array->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> element;
    EXPECT_EQ(array->GetData(i, element.Put()), S_OK);
    elements.push_back(element);
  }
  return elements;
}

// A class of the figures started against the fakes, with the listener registered.
template <typename Class>
class FiguresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.started());
    reference->tradeDate = 20261214;
    reference->version = 7;
    core.registerExtension(uuidof<IStockRadarChartSink>(), static_cast<IStockRadarChartSink*>(listener.get()));
    core.registerExtension(uuidof<IStkDayKLineSink>(), static_cast<IStkDayKLineSink*>(listener.get()));
    core.registerExtension(uuidof<IStkAssetInfoSink>(), static_cast<IStkAssetInfoSink*>(listener.get()));
    core.registerExtension(uuidof<IStkInfoMineSink>(), static_cast<IStkInfoMineSink*>(listener.get()));
    subject = Start();
  }

  // A new object of the class on the same fakes, started.
  ComPtr<Class> Start() {
    ComPtr<Class> made = Class::Make();
    made->SetServiceSource([this](REFIID riid, void** out) -> HRESULT {
      if (riid == uuidof<IStockCenter>()) return center->QueryInterface(riid, out);
      if (riid == uuidof<IIMInfoStorage>()) return storage->QueryInterface(riid, out);
      if (riid == uuidof<IStockReference>()) return reference->QueryInterface(riid, out);
      return E_NOINTERFACE;
    });
    EXPECT_EQ(made->OnStart(), S_OK);
    return made;
  }

  static IUnknown* Keyed(RecordingSink* sink) { return sink->keyed(); }

  testing_core::TestCore core{{}};
  ComPtr<RecordingCenter> center = RecordingCenter::Make();
  ComPtr<MemoryStorage> storage = MemoryStorage::Make();
  ComPtr<FakeStockReference> reference = FakeStockReference::Make();
  ComPtr<Listener> listener = Listener::Make();
  ComPtr<Class> subject;
};

}  // namespace figures_test
