#include "module/stock_classes.h"

#include "stock_pre_login.h"

namespace stock {

std::span<const ServedClass> StockClasses() {
  static const ServedClass classes[] = {
      Served<CStockPreLogin>(CLSID_CStockPreLogin, u"CStockPreLogin"),
  };
  return classes;
}

}  // namespace stock
