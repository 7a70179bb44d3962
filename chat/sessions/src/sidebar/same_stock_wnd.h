// The stocks the own user and a contact both follow: four rows at a time with two small page
// buttons, kept current by the shared-stock service's event; a click on a row opens the stock's
// page.
#pragma once

#include <memory>

#include <QString>

#include "module/talkpane_service.h"
#include "port/com.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CButtonEx;
class CSameStockList;
struct IBaseArray;

namespace talkpane {
inline constexpr UINT kStockPageUpId = 6401;
inline constexpr UINT kStockPageDownId = 6402;
inline constexpr UINT kStockListId = 6403;
inline constexpr int kStockRowsShown = 4;
class SameStockSink;
}  // namespace talkpane

class ZV_TEST_API CSameStockWnd : public CWnd {
 public:
  explicit CSameStockWnd(ServiceSource services = talkpane::PlatformService);
  ~CSameStockWnd() override;

  // Creates the page buttons and the list; once, after the window.
  void Setup();
  // Asks for the contact's shared stocks and shows those known now.
  void Load(DWORD uin);
  // The service answered a user's shared stocks.
  void OnSameStocksUpdated(DWORD uin);

  const QString& Title() const { return m_title; }
  int FirstRow() const { return m_firstRow; }
  CSameStockList* List() const { return m_list.get(); }
  CButtonEx* PageUpButton() const { return m_pageUp.get(); }
  CButtonEx* PageDownButton() const { return m_pageDown.get(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Takes the service's cached list and shows its first four stocks under `title`.
  void TakeList(const QString& title, bool titleByCount);
  // Shows the stocks from `first` on.
  void ShowFrom(int first);
  int StockCount() const;
  void ShowButtons(bool show);
  void PlaceChildren();
  void OpenRow(int row);
  void Paint(CDC* dc);

  DWORD m_uin = 0;
  ComPtr<IBaseArray> m_stocks;
  int m_firstRow = 0;
  QString m_title;
  std::unique_ptr<CButtonEx> m_pageDown;
  std::unique_ptr<CButtonEx> m_pageUp;
  std::unique_ptr<CSameStockList> m_list;
  ComPtr<talkpane::SameStockSink> m_sink;
  ServiceSource m_services;  // where the shared stocks and the stock reference are found
};
