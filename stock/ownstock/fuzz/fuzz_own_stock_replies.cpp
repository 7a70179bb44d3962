// Server bytes into the own-stock lists, shared stocks and rankings: the first byte picks the
// request answered (0 the list, 1 an add, 2 a move, 3 another user's stocks, 4 a ranking) and
// the rest is the reply body.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "same_self_stk.h"
#include "self_stk_rank.h"
#include "self_stock_folder.h"
#include "self_stock_mgr.h"
#include "shared/base_data.h"
#include "testing/stock/memory_storage.h"
#include "testing/stock/recording_sender.h"

namespace {

// The market type is fixed, so the code alone tells stocks apart here. The result is null if the
// record cannot be created.
ComPtr<IBaseData> Key(const char16_t* code) {
  ComPtr<IBaseData> key;
  if (BaseData::CreateData(key.Put())) {
    (void)key->SetDword(u"dwMarketType", 0x1101);
    (void)key->SetStr(u"strStockCode", code);
  }
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const auto sender = testing_stock::RecordingSender::Make();
  const auto storage = testing_stock::MemoryStorage::Make();
  const auto folder = stock::CSelfStockFolder::Make();
  const auto lists = stock::CSelfStockMgr::Make();
  const auto same = stock::CSameSelfStk::Make();
  const auto ranks = stock::CSelfStkRank::Make();
  // All four objects share this source and find each other through it, so the real folder and list
  // classes work together here. It refers to the local variables, which must outlive its use.
  const ServiceSource services = [&](REFIID riid, void** out) -> HRESULT {
    if (riid == uuidof<ICSSender>()) return sender->QueryInterface(riid, out);
    if (riid == uuidof<IIMInfoStorage>()) return storage->QueryInterface(riid, out);
    if (riid == uuidof<ISelfStockMgr>()) return lists->QueryInterface(riid, out);
    if (riid == uuidof<ISelfStockFolder>()) return folder->QueryInterface(riid, out);
    return E_NOINTERFACE;
  };
  folder->SetServiceSource(services);
  lists->SetServiceSource(services);
  same->SetServiceSource(services);
  ranks->SetServiceSource(services);
  if (FAILED(folder->OnStart()) || FAILED(lists->OnStart())) return 0;
  // The changes need an up-to-date folder list and a held stock.
  const QByteArray folders(
      "\0\0\0\0\0\0\0\0\0\x01\0\x01\0\0\0\x05"
      "A\0",
      18);
  // The literal is split before "600000" so that its digits are not read as part of the \x01
  // escape. It spells out 31 bytes; the 32nd is the literal's own closing zero, so the length must
  // be adjusted with care.
  const QByteArray stocks(
      "\0\0\0\0\0\0\0\0\0\x01\0\x01\0\0\x11\x01"
      "600000\0\0\0\0\0\x01\0\0\0",
      32);
  // One sender records the requests of both objects, so the folder list is request 0 and the stock
  // list request 1. The || chain runs strictly from left to right and stops at the first failure,
  // which keeps those numbers right.
  if (FAILED(folder->UpdateFolderList(nullptr)) || FAILED(sender->answer(0, folders)) ||
      FAILED(lists->UpdateSelfStockList(nullptr)) || FAILED(sender->answer(1, stocks)))
    return 0;
  HRESULT sent = E_FAIL;
  // Any byte picks a request: 7, for example, leaves 2 and so a move.
  switch (data[0] % 5) {
    case 0:
      sent = lists->UpdateSelfStockList(nullptr);
      break;
    case 1:
      // The stock added is not the held "600000", while the move below needs exactly that one.
      sent = lists->AddSelfStock(Key(u"600001").get(), 5, nullptr);
      break;
    case 2:
      sent = lists->MoveSelfStock(Key(u"600000").get(), 1, 5, nullptr);
      break;
    case 3:
      sent = same->UpdateSameSelfStk(20001, nullptr);
      break;
    default:
      sent = ranks->UpdateSelfStkRank(1, nullptr);
      break;
  }
  // The two set-up requests come first in the list, so the one under test is found at its end.
  if (SUCCEEDED(sent)) (void)sender->answer(sender->sent.size() - 1, body);
  // The casts give the four classes one common pointer type, without which the braced list could
  // not be looped over.
  for (IIMObject* object : {static_cast<IIMObject*>(lists.get()), static_cast<IIMObject*>(same.get()),
                            static_cast<IIMObject*>(ranks.get()), static_cast<IIMObject*>(folder.get())})
    (void)object->OnStop();
  return 0;
}
