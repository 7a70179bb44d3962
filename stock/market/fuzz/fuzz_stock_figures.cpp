// Server bytes into the per-stock figures: the first byte picks what they are (0 a diagnosis
// push body, 1 a day K-line reply, 2 an asset reply, 3 a news reply) and the rest is the body,
// handled by fresh objects the way the servers' answers reach them.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "shared/base_data.h"
#include "shared/buffer.h"
#include "stk_asset_info.h"
#include "stk_day_kline.h"
#include "stk_info_mine.h"
#include "stock_radar_chart.h"
#include "testing/stock/memory_storage.h"
#include "testing/stock/recording_center.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no byte to pick a case. An input of one byte goes on with an empty body.
  if (size < 1) return 0;
  const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const auto center = testing_stock::RecordingCenter::Make();
  const auto storage = testing_stock::MemoryStorage::Make();
  // The lambda refers to the center and the storage by reference. Both are declared before the
  // objects that use it, so they are destroyed after them.
  const ServiceSource services = [&](REFIID riid, void** out) -> HRESULT {
    if (riid == uuidof<IStockCenter>()) return center->QueryInterface(riid, out);
    if (riid == uuidof<IIMInfoStorage>()) return storage->QueryInterface(riid, out);
    return E_NOINTERFACE;
  };
  const auto radar = stock::CStockRadarChart::Make();
  const auto klines = stock::CStkDayKLine::Make();
  const auto assets = stock::CStkAssetInfo::Make();
  const auto news = stock::CStkInfoMine::Make();
  radar->SetServiceSource(services);
  klines->SetServiceSource(services);
  assets->SetServiceSource(services);
  news->SetServiceSource(services);
  // The objects are started only once their service source is set, and a failed start ends the run
  // before the body is used.
  if (FAILED(radar->OnStart()) || FAILED(klines->OnStart()) || FAILED(assets->OnStart()) || FAILED(news->OnStart()))
    return 0;
  (void)klines->SetDayKLineInterest(1, TRUE);
  // The remainder maps every value of the first byte to one of the four cases, so 5 is handled
  // like 1.
  switch (data[0] % 4) {
    case 0: {
      ComPtr<IBaseData> push;
      CBuffer buffer(body.constData(), DWORD(body.size()));
      if (BaseData::CreateData(push.Put()) && SUCCEEDED(push->SetMem(u"bufBodyBuf", buffer.GetBuffer())))
        (void)radar->RadarChartDataUpdate(0x0A0E, push.get(), nullptr, nullptr);
      break;
    }
    case 1:
      // The body is given as the answer to the first request, and only if the update call
      // succeeded. The null sink means that no caller waits for the result.
      if (SUCCEEDED(klines->UpdateNowDayKLineData(1, nullptr))) (void)center->answer(0, body);
      break;
    case 2: {
      // The request takes a list, so stock 1 is wrapped in an array of words, the element type
      // that the asset packet encodes.
      ComPtr<IBaseArray> indexes;
      if (BaseData::CreateArray(indexes.Put()) && SUCCEEDED(indexes->AddWord(1)) &&
          SUCCEEDED(assets->UpdateNowAssetInfoData(indexes.get(), nullptr, nullptr)))
        (void)center->answer(0, body);
      break;
    }
    default:
      if (SUCCEEDED(news->UpdateNowInfoMineData(1, nullptr))) (void)center->answer(0, body);
      break;
  }
  return 0;
}
