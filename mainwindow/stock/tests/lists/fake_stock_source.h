// A scripted stand-in of the stock services an own-stock list asks: folders of keys (the
// custom position is the place in the folder unless set), quotes, the online states, and a
// record of the commands that reached it. What a test sets in whileAsking runs while a question
// is open, inside an event loop of the question's own, as a real message box's events do.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "lists/stock_list_source.h"
#include "testing/nested_loop.h"

namespace lists_test {

using homedeck::stock::StockKey;
using homedeck::stock::StockQuote;

class FakeStockSource : public homedeck::stock::StockListSource {
 public:
  std::map<DWORD, std::vector<StockKey>> folders;
  std::map<DWORD, QString> folderNames;
  std::map<QString, int> positions;  // custom positions by code, where set
  std::map<QString, StockQuote> quotes;
  bool readable = true;
  bool online = true;
  bool stockOffline = false;
  bool answer = true;  // the answer to every question
  std::function<void()> whileAsking;

  std::vector<std::pair<int, int>> moves;
  std::vector<QString> questions;
  std::vector<std::pair<QString, DWORD>> deleted;
  std::vector<DWORD> openedPages;
  int searchFocused = 0;

  std::optional<std::vector<StockKey>> FolderKeys(DWORD folder) override {
    if (!readable) return std::nullopt;
    return folders[folder];
  }
  std::optional<bool> IsInFolder(DWORD folder, const StockKey& key) override {
    const auto& keys = folders[folder];
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  }
  int SortPos(DWORD folder, const StockKey& key) override {
    if (const auto it = positions.find(key.code); it != positions.end()) return it->second;
    const auto& keys = folders[folder];
    const auto it = std::find(keys.begin(), keys.end(), key);
    return it == keys.end() ? -1 : static_cast<int>(it - keys.begin());
  }
  bool MovePos(DWORD, int from, int to) override {
    moves.emplace_back(from, to);
    return true;
  }
  std::optional<DWORD> StockId(const StockKey& key) override { return key.code.toUInt(); }
  StockQuote Quote(const StockKey& key) override {
    const auto it = quotes.find(key.code);
    return it == quotes.end() ? StockQuote{} : it->second;
  }
  bool UserOnline() override { return online; }
  bool StockServiceOffline() override { return stockOffline; }
  std::vector<std::pair<DWORD, QString>> Folders() override {
    std::vector<std::pair<DWORD, QString>> list;
    for (const auto& [id, keys] : folders) list.emplace_back(id, folderNames[id]);
    return list;
  }
  bool DeleteStock(const StockKey& key, DWORD folder) override {
    deleted.emplace_back(key.code, folder);
    return true;
  }
  bool Confirm(const QString& text) override {
    questions.push_back(text);
    if (whileAsking) testing_support::RunInNestedLoop(whileAsking);
    return answer;
  }
  void OpenQuotePage(DWORD stockId) override { openedPages.push_back(stockId); }
  void FocusStockSearch() override { ++searchFocused; }
};

inline std::vector<StockKey> Stocks(int count, int first = 600000) {
  std::vector<StockKey> keys;
  for (int i = 0; i < count; ++i) keys.push_back({0x1101, QString::number(first + i)});
  return keys;
}

}  // namespace lists_test
