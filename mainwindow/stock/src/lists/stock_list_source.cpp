/*
 * Answers a StockListSource's questions through the platform services, which are looked up anew on
 * each call. Keys travel to and from them as data objects, and KeyToData and KeyFromData must
 * agree on the two field names. A missing service or a failed call comes back as an empty
 * optional, -1, false, an empty list or a default quote, so callers have to know which of these
 * means "unknown".
 */
#include "lists/stock_list_source.h"

#include "interfaces/homedeck.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/stock_reference.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/web_entry.h"
#include "lists/reply_sink.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace homedeck::stock {

// Gives null when the object cannot be made or either field cannot be written, so no half-filled
// key reaches a service. The callers here test for that before use.
ComPtr<IBaseData> KeyToData(const StockKey& key) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put()) || FAILED(data->SetDword(u"dwMarketType", key.marketType)) ||
      FAILED(data->SetStr(u"strStockCode", BaseData::Wide(key.code))))
    return {};
  return data;
}

// Both fields are required. Null is accepted and gives no key, so callers can pass an item without
// checking it first.
std::optional<StockKey> KeyFromData(IBaseData* data) {
  StockKey key;
  if (!data || FAILED(data->GetDword(u"dwMarketType", &key.marketType)) ||
      !BaseData::GetStr(data, u"strStockCode", key.code))
    return std::nullopt;
  return key;
}

std::optional<std::vector<StockKey>> ServiceStockListSource::FolderKeys(DWORD folder) {
  const auto manager = FindService<ISelfStockMgr>(m_services);
  ComPtr<IBaseArray> keys;
  // No value means the folder could not be read, while an empty vector means it holds no usable
  // keys. Items that fail below are skipped, so the result can be shorter than the count.
  if (!manager || FAILED(manager->GetFolderStockList(folder, keys.Put())) || !keys) return std::nullopt;
  std::vector<StockKey> result;
  UINT count = 0;
  if (FAILED(keys->GetCount(&count))) return std::nullopt;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    if (SUCCEEDED(keys->GetData(i, item.Put())))
      if (const auto key = KeyFromData(item.get())) result.push_back(*key);
  }
  return result;
}

std::optional<bool> ServiceStockListSource::IsInFolder(DWORD folder, const StockKey& key) {
  const auto manager = FindService<ISelfStockMgr>(m_services);
  const auto data = KeyToData(key);
  if (!manager || !data) return std::nullopt;
  const HRESULT held = manager->IsStockInFolder(folder, data.get());
  if (FAILED(held)) return std::nullopt;
  // Three outcomes are kept apart: S_OK is yes, another success code such as S_FALSE is no, and a
  // failure is unknown. StockListRules removes a listed stock on a no but stops on an unknown, so
  // merging the two would empty lists whenever the service fails.
  return held == S_OK;
}

int ServiceStockListSource::SortPos(DWORD folder, const StockKey& key) {
  const auto manager = FindService<ISelfStockMgr>(m_services);
  const auto data = KeyToData(key);
  int position = -1;
  // The -1 is lower than any position from 0 up, so StockComesBefore places such a stock last in
  // the custom order.
  if (!manager || !data || FAILED(manager->GetSortPos(folder, data.get(), &position))) return -1;
  return position;
}

bool ServiceStockListSource::MovePos(DWORD folder, int from, int to) {
  const auto manager = FindService<ISelfStockMgr>(m_services);
  return manager && SUCCEEDED(manager->MovePos(folder, from, to));
}

std::optional<DWORD> ServiceStockListSource::StockId(const StockKey& key) {
  const auto reference = FindService<IStockReference>(m_services);
  const auto data = KeyToData(key);
  DWORD index = 0;
  if (!reference || !data || FAILED(reference->GetStockIndex(data.get(), &index))) return std::nullopt;
  return index;
}

StockQuote ServiceStockListSource::Quote(const StockKey& key) {
  StockQuote quote;
  // Market data is asked for by the numeric id, so the key is resolved first; a key without an id
  // gets the default quote.
  const auto id = StockId(key);
  const auto market = FindService<IStockMarket>(m_services);
  ComPtr<IBaseData> data;
  if (!id || !market || FAILED(market->GetMarketData(*id, data.Put())) || !data) return quote;
  // The call writes straight into the quote, so a failure sets the price back to 0 whatever was
  // left there. The change below goes through a local and is copied only on success; either figure
  // can be missing without losing the other.
  if (FAILED(data->GetDword(u"dwLastPx", &quote.lastPx))) quote.lastPx = 0;
  INT change = 0;
  if (SUCCEEDED(data->GetInt(u"nUpDecline", &change))) quote.upDecline = change;
  return quote;
}

bool ServiceStockListSource::UserOnline() {
  return ContactUtil::IsContactOnline(m_services, ContactUtil::GetSelfUin(m_services));
}

bool ServiceStockListSource::StockServiceOffline() {
  const auto center = FindService<IStockCenter>(m_services);
  // Without the service the answer is false, so false does not prove that the stock service is
  // online.
  return center && center->IsStockOffline();
}

std::vector<std::pair<DWORD, QString>> ServiceStockListSource::Folders() {
  std::vector<std::pair<DWORD, QString>> folders;
  const auto service = FindService<ISelfStockFolder>(m_services);
  ComPtr<IBaseArray> ids;
  if (!service || FAILED(service->GetFolderIdList(ids.Put()))) return folders;
  for (const DWORD id : BaseData::DwordsOf(ids.get())) {
    ComPtr<IBaseData> record;
    QString name;
    // A folder whose record cannot be read still gets its entry, with an empty name, so its id is
    // not lost to the caller.
    if (SUCCEEDED(service->GetFolder(id, record.Put())) && record)
      BaseData::GetStr(record.get(), u"strFolderName", name);
    folders.emplace_back(id, name);
  }
  return folders;
}

bool ServiceStockListSource::DeleteStock(const StockKey& key, DWORD folder) {
  const auto manager = FindService<ISelfStockMgr>(m_services);
  const auto data = KeyToData(key);
  // The reply's failure text is not shown: the notification tells what happened.
  const ComPtr<ReplySink> sink = ReplySink::Make(nullptr);
  // The null tests come first, so the manager is not called without a key object. True says that
  // the call succeeded, not that the stock is already gone.
  return manager && data && SUCCEEDED(manager->DelSelfStock(data.get(), folder, static_cast<ISinkHelper*>(sink.get())));
}

bool ServiceStockListSource::Confirm(const QString& text) {
  const auto manager = FindService<IHomedeckMgr>(m_services);
  // Only S_OK counts as yes. Without the manager nobody can be asked, and the answer is no.
  return manager && manager->ShowMessageBox(u"提示"_s, text, homedeck::kBoxYesNo, nullptr) == S_OK;
}

// The result is dropped, so a caller does not learn whether the page opened.
void ServiceStockListSource::OpenQuotePage(DWORD stockId) { (void)Util::Web::GotoStockPage(m_services, stockId); }

void ServiceStockListSource::FocusStockSearch() {
  if (const auto manager = FindService<IHomedeckMgr>(m_services)) manager->FocusStockSearch();
}

}  // namespace homedeck::stock
