// The rules of an own-stock list page that need no window: the order of its stocks, how a
// change notification updates them, moves in the custom order, and which menu items apply.
#pragma once

#include <vector>

#include "lists/stock_list_source.h"

struct IBaseArray;

namespace homedeck::stock {

// The column sort the stock panel's sort strip holds: direction 0 none, 1 larger first,
// 2 smaller first; kind 1 last price, 2 change.
struct StockSortOrder {
  int direction = 0;
  int kind = 0;
};

inline constexpr DWORD kDefaultFolder = 1;
// Folders of managed stocks, whose deletion also deletes them elsewhere.
constexpr bool IsManagedFolder(DWORD folder) { return folder >= 64 && folder <= 127; }

// Whether `a` comes before `b` in a folder's list.
ZV_TEST_API bool StockComesBefore(StockListSource& source, DWORD folder, const StockSortOrder& order, const StockKey& a,
                                  const StockKey& b);

// What a change notification did to a list.
struct StockListChange {
  bool added = false;
  bool removed = false;
  int lastAdded = -1;  // index of the stock added last (new stocks go on top)
};

class ZV_TEST_API StockListRules {
 public:
  StockListRules(StockListSource& source, DWORD folder) : m_source(source), m_folder(folder) {}

  DWORD Folder() const { return m_folder; }
  const std::vector<StockKey>& Items() const { return m_items; }
  int Find(const StockKey& key) const;

  // Reads the folder's keys, last first; an unreadable folder leaves the list empty.
  void LoadStocks();
  void SortStocks(const StockSortOrder& order);
  // Reverses the list, then sorts it, so stocks that compare equal swap their places.
  void ResortStocks(const StockSortOrder& order);
  // One own-stock change notification: an array of data objects holding stock keys.
  StockListChange ApplyStockChanges(IBaseArray* changes);
  // Moves item `from`'s custom position to item `to`'s, then sorts; false when either index
  // is outside the list or the service refuses.
  bool MoveCustomSortPos(int from, int to, const StockSortOrder& order);

 private:
  StockListSource& m_source;
  DWORD m_folder;
  std::vector<StockKey> m_items;
};

// The item menu: which commands are enabled for the focus item.
struct StockItemMenu {
  bool viewQuote = false;    // 1
  bool moveUp = false;       // 5
  bool moveDown = false;     // 6
  bool hasMoveTo = false;    // 3: another folder exists
  bool moveToMenu = false;   // 3 as a sub-menu (else a disabled item)
  bool deleteStock = false;  // 4
};

ZV_TEST_API StockItemMenu ItemMenuFor(const StockKey& key, int index, int count, bool userOnline,
                                      bool otherFolderExists);

// The question asked before a stock is deleted from the menu.
ZV_TEST_API QString DeleteQuestion(DWORD folder);

}  // namespace homedeck::stock
