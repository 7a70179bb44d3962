/*
 * Orders search hits before they become rows. Buddies are sorted in place; stock hits are read
 * into keys once, thinned out by code and folder, then sorted and returned as references to the
 * same objects.
 */
#include "search_rows.h"

#include <algorithm>

#include "kernel/contacts/contact_order.h"
#include "service_lookups.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace widgetry {
namespace {

struct StockKey {
  QString code;
  QString name;
  DWORD folder = 0;
};

// A hit without stock data keeps an empty code and name, so such hits count as sharing one code.
StockKey KeyOf(IBaseData* hit) {
  StockKey key;
  (void)hit->GetDword(u"dwFolderID", &key.folder);
  if (const auto ref = lookups::StockRefData(hit)) {
    (void)BaseData::GetStr(ref.get(), u"strStockCode", key.code);
    (void)BaseData::GetStr(ref.get(), u"strStockName", key.name);
  }
  return key;
}

}  // namespace

bool TextLess(const QString& a, const QString& b) { return ContactUtil::NameLess(a, 0, b, 0); }

void SortBuddyRows(std::vector<tagSearchItem>& rows) {
  std::sort(rows.begin(), rows.end(), [](const tagSearchItem& a, const tagSearchItem& b) {
    const bool nameHitA = a.hit == 1;
    const bool nameHitB = b.hit == 1;
    // Different kinds of hit decide at once; names are compared only within the same part.
    if (nameHitA != nameHitB) return nameHitA;
    return ContactUtil::NameLess(a.text, a.id, b.text, b.id);
  });
}

std::vector<ComPtr<IBaseData>> UniqueStockHits(IBaseArray* hits) {
  struct Entry {
    ComPtr<IBaseData> hit;
    StockKey key;
  };
  std::vector<Entry> all;
  UINT count = 0;
  if (hits && SUCCEEDED(hits->GetCount(&count))) {
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> hit;
      if (FAILED(hits->GetData(i, hit.Put())) || !hit) continue;
      all.push_back({hit, KeyOf(hit.get())});
    }
  }
  std::vector<Entry> kept;
  for (const Entry& entry : all) {
    // Compares with the full list, so input order doesn't matter: a code in folders 3 and 1 keeps
    // only folder 1's hit. Equal folders don't shadow each other, so both hits stay.
    const bool shadowed = std::any_of(all.begin(), all.end(), [&](const Entry& other) {
      return other.key.code == entry.key.code && other.key.folder < entry.key.folder;
    });
    if (!shadowed) kept.push_back(entry);
  }
  std::sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) {
    if (a.key.code != b.key.code) return TextLess(a.key.code, b.key.code);
    return TextLess(a.key.name, b.key.name);
  });
  std::vector<ComPtr<IBaseData>> result;
  for (Entry& entry : kept) result.push_back(std::move(entry.hit));
  return result;
}

}  // namespace widgetry
