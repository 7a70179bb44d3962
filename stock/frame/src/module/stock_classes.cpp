/*
 * Ties each Stock class identifier to the code that makes the class and to the name it is
 * registered under. Every line of the table goes through Served, which binds the class to
 * g_moduleLock, so live objects keep the module loaded. The component server in module_entry.cpp
 * is given this function, and so works from this one list.
 */
#include "module/stock_classes.h"

#include "same_self_stk.h"
#include "self_stk_rank.h"
#include "self_stock_folder.h"
#include "self_stock_mgr.h"
#include "self_stock_searcher.h"
#include "stk_asset_info.h"
#include "stk_day_kline.h"
#include "stk_info_mine.h"
#include "stock_center.h"
#include "stock_market.h"
#include "stock_minute.h"
#include "stock_pre_login.h"
#include "stock_push_data_mgr.h"
#include "stock_radar_chart.h"
#include "stock_reference.h"
#include "stock_searcher.h"

namespace stock {

std::span<const ServedClass> StockClasses() {
  // Being local to the function, the table is built on the first call, whatever the order in which
  // other files' globals start up, and the returned span stays valid after the call.
  static const ServedClass classes[] = {
      Served<CStockCenter>(CLSID_CStockCenter, u"CStockCenter"),
      Served<CStockPreLogin>(CLSID_CStockPreLogin, u"CStockPreLogin"),
      Served<CStockPushDataMgr>(CLSID_CStockPushDataMgr, u"CStockPushDataMgr"),
      Served<CStockReference>(CLSID_CStockReference, u"CStockReference"),
      Served<CStockMarket>(CLSID_CStockMarket, u"CStockMarket"),
      Served<CStockMinute>(CLSID_CStockMinute, u"CStockMinute"),
      Served<CStockSearcher>(CLSID_CStockSearcher, u"CStockSearcher"),
      Served<CStockRadarChart>(CLSID_CStockRadarChart, u"CStockRadarChart"),
      Served<CStkDayKLine>(CLSID_CStkDayKLine, u"CStkDayKLine"),
      Served<CStkAssetInfo>(CLSID_CStkAssetInfo, u"CStkAssetInfo"),
      Served<CStkInfoMine>(CLSID_CStkInfoMine, u"CStkInfoMine"),
      Served<CSelfStockFolder>(CLSID_CSelfStockFolder, u"CSelfStockFolder"),
      Served<CSelfStockMgr>(CLSID_CSelfStockMgr, u"CSelfStockMgr"),
      Served<CSelfStockSearcher>(CLSID_CSelfStockSearcher, u"CSelfStockSearcher"),
      Served<CSameSelfStk>(CLSID_CSameSelfStk, u"CSameSelfStk"),
      Served<CSelfStkRank>(CLSID_CSelfStkRank, u"CSelfStkRank"),
  };
  return classes;
}

}  // namespace stock
