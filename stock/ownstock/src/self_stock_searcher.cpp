/*
 * Answers text searches over the user's own stocks by narrowing results it already has. A search
 * lowercases its text and returns the cached array on an exact match; otherwise it filters either
 * a cached array whose text lies inside the new one, or the full row list built from the folder
 * lists and the reference data. The filtered array joins the cache, so one search feeds the next.
 * Cached rows stay in use until ClearSearchCache is called, whatever the folders hold by then.
 */
#include "self_stock_searcher.h"

#include <algorithm>
#include <optional>

#include "interfaces/stock_reference.h"
#include "port/codepage.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "stock_services.h"

namespace stock {
namespace {

// Whether the text holds a Chinese character (a character whose code page 936 form opens with
// a lead byte), looking no further than the first character that does not convert; nothing
// when not even the first converts.
std::optional<bool> HoldsChinese(const QString& text) {
  std::optional<bool> chinese;
  for (const QChar c : text) {
    const QByteArray converted = port::ToCp936(QString(c));
    if (converted.isEmpty()) break;
    // Once true the value stays true: "a股" gives false after the first character and true after
    // the second.
    chinese = chinese.value_or(false) || port::IsCp936LeadByte(uchar(converted.front()));
  }
  return chinese;
}

QString LowerField(IBaseData* record, const char16_t* name) {
  QString text;
  (void)BaseData::GetStr(record, name, text);
  return text.toLower();
}

// The query must already be lowercase, since the fields are lowered before the comparison. A row
// without its reference record matches nothing.
bool Matches(IBaseData* row, const QString& query, bool chinese) {
  ComPtr<IBaseData> record;
  if (!row || FAILED(row->GetData(u"pStkRefData", record.Put())) || !record) return false;
  const QString name = LowerField(record.get(), u"strStockName");
  if (chinese) return name.contains(query);
  return LowerField(record.get(), u"strStockCode").contains(query) ||
         LowerField(record.get(), u"strSpellCode").contains(query) || name.contains(query);
}

}  // namespace

CSelfStockSearcher::CSelfStockSearcher() : m_services(PlatformService) {}

CSelfStockSearcher::~CSelfStockSearcher() = default;

HRESULT CSelfStockSearcher::ClearSearchCache() {
  m_cache.clear();
  return S_OK;
}

HRESULT CSelfStockSearcher::SearchSelfStock(BSTR text, IBaseArray** hits) {
  if (!text || !*text || !hits) return E_INVALIDARG;
  *hits = nullptr;
  // Both services are looked up at each search, before the cache, so even a cached text fails
  // while one of them is absent.
  const ComPtr<ISelfStockMgr> lists = FindService<ISelfStockMgr>(m_services);
  const ComPtr<IStockReference> reference = FindService<IStockReference>(m_services);
  if (!lists || !reference) return E_FAIL;
  const QString query = QString::fromUtf16(text).toLower();

  const auto same =
      std::find_if(m_cache.begin(), m_cache.end(), [&](const auto& entry) { return entry.first == query; });
  if (same != m_cache.end()) {
    *hits = ComPtr<IBaseArray>(same->second).Detach();
    return S_OK;
  }
  // The newest earlier result whose text the query extends holds every row the query can match.
  const auto narrower =
      std::find_if(m_cache.rbegin(), m_cache.rend(), [&](const auto& entry) { return query.contains(entry.first); });
  // After "6" and then "60", the text "600" filters the rows of "60", because the reverse walk
  // meets the later entry first.
  const ComPtr<IBaseArray> base = narrower != m_cache.rend() ? narrower->second : AllRows(*lists, *reference);
  if (!base) return E_FAIL;
  const UINT count = BaseData::CountOf(base.get());
  const std::optional<bool> chinese = HoldsChinese(query);
  // The caller gets S_OK with a null array here and nothing is cached, whereas a search that
  // filters rows and matches none returns an empty array.
  if (count == 0 || !chinese) return S_OK;

  ComPtr<IBaseArray> result;
  if (!BaseData::CreateArray(result.Put())) return E_FAIL;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> row;
    if (SUCCEEDED(base->GetData(i, row.Put())) && Matches(row.get(), query, *chinese)) (void)result->AddData(row.get());
  }
  // The cache and the caller hold references to the same array object.
  m_cache.emplace_back(query, result);
  *hits = result.Detach();
  return S_OK;
}

ComPtr<IBaseArray> CSelfStockSearcher::AllRows(ISelfStockMgr& lists, IStockReference& reference) {
  ComPtr<IBaseArray> rows;
  ComPtr<IBaseArray> folders;
  if (!BaseData::CreateArray(rows.Put())) return {};
  (void)lists.GetStockFolderIds(folders.Put());
  for (DWORD folder : BaseData::DwordsOf(folders.get())) {
    ComPtr<IBaseArray> keys;
    ComPtr<IBaseArray> indexes;
    if (FAILED(lists.GetFolderStockList(folder, keys.Put())) || !keys || !BaseData::CreateArray(indexes.Put()))
      continue;
    // Keys the reference data does not hold drop out.
    (void)reference.GetStockIndexes(keys.get(), indexes.get());
    // A stock held by folders 1 and 5 yields two rows that differ in dwFolderID.
    for (DWORD index : BaseData::DwordsOf(indexes.get())) {
      ComPtr<IBaseData> record;
      ComPtr<IBaseData> row;
      if (FAILED(reference.GetStkRefData(index, record.Put())) || !record || FAILED(rows->CreateData(row.Put())) ||
          !row)
        continue;
      (void)row->SetDword(u"dwFolderID", folder);
      (void)row->SetDword(u"dwStockIndex", index);
      (void)row->SetData(u"pStkRefData", record.get());
    }
  }
  return rows;
}

}  // namespace stock
