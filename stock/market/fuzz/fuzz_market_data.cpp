// Server bytes into the market data classes: the first byte picks what they are (0 a market
// push body, 1 a subscription reply, 2 a minute patch reply, 3 a reference page reply) and the
// rest is the body, handled by fresh objects the way the servers' answers reach them.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QTimeZone>

#include "shared/base_data.h"
#include "shared/buffer.h"
#include "stock_market.h"
#include "stock_minute.h"
#include "stock_reference.h"
#include "testing/stock/memory_storage.h"
#include "testing/stock/recording_center.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const auto center = testing_stock::RecordingCenter::Make();
  const auto storage = testing_stock::MemoryStorage::Make();
  const auto reference = stock::CStockReference::Make();
  const auto market = stock::CStockMarket::Make();
  const auto minute = stock::CStockMinute::Make();
  const ServiceSource services = [&](REFIID riid, void** out) -> HRESULT {
    if (riid == uuidof<IStockCenter>()) return center->QueryInterface(riid, out);
    if (riid == uuidof<IStkInfoStorage>() || riid == uuidof<IIMInfoStorage>())
      return storage->QueryInterface(riid, out);
    if (riid == uuidof<IStockReference>()) return reference->QueryInterface(riid, out);
    if (riid == uuidof<IStockMarket>()) return market->QueryInterface(riid, out);
    return E_NOINTERFACE;
  };
  reference->SetServiceSource(services);
  market->SetServiceSource(services);
  minute->SetServiceSource(services);
  minute->SetTimeZone(QTimeZone::utc());
  if (FAILED(reference->OnStart()) || FAILED(minute->OnStart())) return 0;
  switch (data[0] % 4) {
    case 0: {
      ComPtr<IBaseData> push;
      CBuffer buffer(body.constData(), DWORD(body.size()));
      if (BaseData::CreateData(push.Put()) && SUCCEEDED(push->SetMem(u"bufBodyBuf", buffer.GetBuffer())))
        (void)market->OnMarketDataUpdate(0x0A05, push.get(), nullptr, nullptr);
      break;
    }
    case 1:
      (void)market->SubscribeStock(1, TRUE);
      if (SUCCEEDED(market->CommitSubscription()) && !center->sent.empty()) (void)center->answer(0, body);
      break;
    case 2:
      if (SUCCEEDED(minute->UpdateMinuteData(1, nullptr))) (void)center->answer(0, body);
      break;
    default:
      if (SUCCEEDED(reference->UpdateReference(nullptr))) (void)center->answer(0, body);
      break;
  }
  return 0;
}
