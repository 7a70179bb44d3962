// A small cache of stock server addresses of one kind ("StockMarket" or "StockRebuild"): kept
// in the registry domain "StockSvrIPMgr" and seeded from the packaged configuration. The end
// of the list is tried first; addresses that led to a login are moved to the end.
#pragma once

#include <QList>
#include <QString>

#include "port/types.h"
#include "port/visibility.h"
#include "stock_services.h"

namespace stock {

class ZV_TEST_API CStockSvrIPMgr {
 public:
  static constexpr int kMostPicks = 4;

  explicit CStockSvrIPMgr(QString name, ServiceSource services = PlatformService);

  // Starts a login attempt: reloads the cache, or stores the packaged address when it is empty.
  void Reset();
  // The next address to try: FALSE when none is left or kMostPicks were picked since Reset.
  BOOL PickNext(QString& ip, WORD& port);
  // Remembers a working address at the end of the list and stores the list.
  BOOL MarkGood(const QString& ip, WORD port);

  void LoadCache();
  void LoadPackaged();
  void SaveCache();

  struct Address {
    QString ip;
    WORD port = 0;
    bool operator==(const Address&) const = default;
  };
  const QList<Address>& Addresses() const { return m_addresses; }

 private:
  QString m_name;
  ServiceSource m_services;
  QList<Address> m_addresses;
  int m_picks = 0;
};

}  // namespace stock
