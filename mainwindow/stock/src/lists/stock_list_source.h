// What an own-stock list page asks of the stock services, behind one seam so that the page's
// rules run over fakes in tests and over the platform core's services in the program.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "port/com.h"
#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseData;

namespace homedeck::stock {

struct StockKey {
  DWORD marketType = 0;
  QString code;
  bool operator==(const StockKey&) const = default;
};

// The last quote figures the list sorts by; 0 when the stock has none.
struct StockQuote {
  DWORD lastPx = 0;
  LONG upDecline = 0;
};

class StockListSource {
 public:
  virtual ~StockListSource() = default;
  // The folder's keys in the service's order; nothing when the folder cannot be read.
  virtual std::optional<std::vector<StockKey>> FolderKeys(DWORD folder) = 0;
  // Whether the folder holds the stock; nothing when the service cannot be asked.
  virtual std::optional<bool> IsInFolder(DWORD folder, const StockKey& key) = 0;
  // The key's place in the folder's custom order, -1 when it has none.
  virtual int SortPos(DWORD folder, const StockKey& key) = 0;
  virtual bool MovePos(DWORD folder, int from, int to) = 0;
  virtual std::optional<DWORD> StockId(const StockKey& key) = 0;
  virtual StockQuote Quote(const StockKey& key) = 0;

  // What the page's commands need.
  virtual bool UserOnline() = 0;
  virtual bool StockServiceOffline() = 0;
  // Every own-stock folder with its name, in the service's order.
  virtual std::vector<std::pair<DWORD, QString>> Folders() = 0;
  // Asks to delete a stock from a folder; the list changes when the notification comes.
  virtual bool DeleteStock(const StockKey& key, DWORD folder) = 0;
  // A yes/no question; true for yes.
  virtual bool Confirm(const QString& text) = 0;
  virtual void OpenQuotePage(DWORD stockId) = 0;
  virtual void FocusStockSearch() = 0;
};

// A fresh data object holding exactly "dwMarketType" and "strStockCode".
ZV_TEST_API ComPtr<IBaseData> KeyToData(const StockKey& key);
ZV_TEST_API std::optional<StockKey> KeyFromData(IBaseData* data);

// The source over the platform core's services, looked up at each use.
class ZV_TEST_API ServiceStockListSource : public StockListSource {
 public:
  explicit ServiceStockListSource(ServiceSource services) : m_services(std::move(services)) {}
  std::optional<std::vector<StockKey>> FolderKeys(DWORD folder) override;
  std::optional<bool> IsInFolder(DWORD folder, const StockKey& key) override;
  int SortPos(DWORD folder, const StockKey& key) override;
  bool MovePos(DWORD folder, int from, int to) override;
  std::optional<DWORD> StockId(const StockKey& key) override;
  StockQuote Quote(const StockKey& key) override;
  bool UserOnline() override;
  bool StockServiceOffline() override;
  std::vector<std::pair<DWORD, QString>> Folders() override;
  bool DeleteStock(const StockKey& key, DWORD folder) override;
  bool Confirm(const QString& text) override;
  void OpenQuotePage(DWORD stockId) override;
  void FocusStockSearch() override;

 private:
  ServiceSource m_services;
};

}  // namespace homedeck::stock
