/*
 * Keeps the ordered stock keys of one folder and decides how they are sorted, updated and moved,
 * asking a StockListSource for positions, quotes and membership. StockComesBefore holds the
 * ordering rule; SortStocks applies it, and ResortStocks and a successful MoveCustomSortPos end
 * with that sort. LoadStocks and ApplyStockChanges do not sort, so a caller that needs the sorted
 * order has to sort afterwards.
 */
#include "lists/stock_list_rules.h"

#include <algorithm>

#include "shared/base_data.h"
#include "shared/module_log.h"

using namespace Qt::StringLiterals;

namespace homedeck::stock {

bool StockComesBefore(StockListSource& source, DWORD folder, const StockSortOrder& order, const StockKey& a,
                      const StockKey& b) {
  // In the custom order the larger position comes first: 7 stands above 3, and a source's -1 for
  // an unknown position sinks below both.
  if (order.direction == 0) return source.SortPos(folder, b) < source.SortPos(folder, a);
  // Any other pair of values falls back to market type and then code, both descending, which needs
  // no quotes.
  const bool byFigure = (order.direction == 1 || order.direction == 2) && (order.kind == 1 || order.kind == 2);
  if (!byFigure) {
    if (a.marketType != b.marketType) return b.marketType < a.marketType;
    return b.code < a.code;
  }
  const StockQuote qa = source.Quote(a);
  const StockQuote qb = source.Quote(b);
  const auto less = [&](const StockQuote& x, const StockQuote& y) {
    return order.kind == 1 ? x.lastPx < y.lastPx : x.upDecline < y.upDecline;
  };
  // Larger first swaps the operands instead of negating the result. Two equal prices are then "not
  // before" each other in both directions, as std::stable_sort requires, and keep their present
  // order.
  return order.direction == 2 ? less(qa, qb) : less(qb, qa);
}

int StockListRules::Find(const StockKey& key) const {
  const auto it = std::find(m_items.begin(), m_items.end(), key);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

void StockListRules::LoadStocks() {
  m_items.clear();
  // Copied from the back: folder keys A, B, C become C, B, A.
  if (const auto keys = m_source.FolderKeys(m_folder)) m_items.assign(keys->rbegin(), keys->rend());
}

void StockListRules::SortStocks(const StockSortOrder& order) {
  std::stable_sort(m_items.begin(), m_items.end(), [&](const StockKey& a, const StockKey& b) {
    return StockComesBefore(m_source, m_folder, order, a, b);
  });
}

void StockListRules::ResortStocks(const StockSortOrder& order) {
  std::reverse(m_items.begin(), m_items.end());
  SortStocks(order);
}

StockListChange StockListRules::ApplyStockChanges(IBaseArray* changes) {
  StockListChange change;
  UINT count = 0;
  if (!changes || FAILED(changes->GetCount(&count))) return change;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    if (FAILED(changes->GetData(i, item.Put()))) continue;
    const auto key = KeyFromData(item.get());
    if (!key) continue;
    // A notification names stocks but not what happened to them, so each one's membership is
    // compared with the list. A stock found in both or in neither changes nothing, which also
    // covers a key that occurs twice.
    const std::optional<bool> inFolder = m_source.IsInFolder(m_folder, *key);
    if (!inFolder) break;  // without the service nothing is known to have changed
    const int found = Find(*key);
    if (!*inFolder) {
      if (found >= 0) {
        m_items.erase(m_items.begin() + found);
        change.removed = true;
      }
    } else if (found < 0) {
      m_items.insert(m_items.begin(), *key);
      change.added = true;
    }
  }
  // Every addition went on top, so the last one added is the first item.
  if (change.added) change.lastAdded = 0;
  return change;
}

bool StockListRules::MoveCustomSortPos(int from, int to, const StockSortOrder& order) {
  const int size = static_cast<int>(m_items.size());
  if (from < 0 || from >= size || to < 0 || to >= size) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"CSelfStkListPage", u"_MoveCustomSortPosOp 异常情况：(From %d to %d, size:%d)",
                     from, to, size);
    return false;
  }
  // Rows are translated into the service's positions, since the shown order may come from a column
  // sort. Both are read before MovePos changes them.
  const int fromPos = m_source.SortPos(m_folder, m_items[from]);
  const int toPos = m_source.SortPos(m_folder, m_items[to]);
  if (!m_source.MovePos(m_folder, fromPos, toPos)) return false;
  // With direction 0 this picks up the new positions; the other directions do not look at them.
  SortStocks(order);
  return true;
}

StockItemMenu ItemMenuFor(const StockKey& key, int index, int count, bool userOnline, bool otherFolderExists) {
  StockItemMenu menu;
  // Only the low four bits count: 0x21 gives 1 and enables the command, 0x13 gives 3 and does not.
  const DWORD market = key.marketType & 0xF;
  menu.viewQuote = market == 1 || market == 2;
  // Of three stocks, index 0 can only move down and index 2 only up; a single stock can do
  // neither.
  menu.moveUp = index >= 1;
  menu.moveDown = index < count - 1;
  menu.hasMoveTo = otherFolderExists;
  menu.moveToMenu = otherFolderExists && userOnline;
  menu.deleteStock = userOnline;
  return menu;
}

QString DeleteQuestion(DWORD folder) {
  return IsManagedFolder(folder) ? u"删除当前管股，Vantrel “我的股票”内这支管股也会被同步删除"_s
                                 : u"是否删除该只自选股?"_s;
}

}  // namespace homedeck::stock
