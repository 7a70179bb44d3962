#include "module/stock_classes.h"

#include "stock_center.h"
#include "stock_pre_login.h"
#include "stock_push_data_mgr.h"

namespace stock {

std::span<const ServedClass> StockClasses() {
  static const ServedClass classes[] = {
      Served<CStockCenter>(CLSID_CStockCenter, u"CStockCenter"),
      Served<CStockPreLogin>(CLSID_CStockPreLogin, u"CStockPreLogin"),
      Served<CStockPushDataMgr>(CLSID_CStockPushDataMgr, u"CStockPushDataMgr"),
  };
  return classes;
}

}  // namespace stock
