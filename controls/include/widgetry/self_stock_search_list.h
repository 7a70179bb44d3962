// The drop-down list under the stock search box: stock hits in three columns (code, kind,
// name), the user's own stocks first with a red line under the last of them, or "无匹配结果"
// when nothing matched. A picked row reaches the owner as ICallback event 5.
#pragma once

#include <memory>

#include <QString>

#include "interfaces/stock_search_callback.h"
#include "port/com.h"
#include "port/ui/image_list.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CSearchListCtrl;
struct IBaseArray;
struct IBaseData;

class ZV_API CSelfStockSearchList : public CWnd {
 public:
  static constexpr UINT kListId = 34310;
  static constexpr int kMaxRows = 1000;
  static constexpr int kVisibleRows = 8;
  static constexpr int kRowHeight = 19;

  // Over the platform core's services.
  CSelfStockSearchList();
  // The own-stock list is found through `services`.
  ZV_LOCAL explicit CSelfStockSearchList(ServiceSource services);
  ~CSelfStockSearchList() override;

  BOOL CreateList(CWnd* parent, const CRect& rect);
  void SetEventHandler(ICallback* handler);
  void SetData(const QString& text, IBaseArray* hits);
  ZV_LOCAL void AddDataToList(const QString& text, IBaseArray* hits);
  void ShowList(const CRect& anchor);
  void ShowNoResultList(const CRect& anchor);
  int GetShowResultStatus() const { return m_noResult ? 1 : 0; }
  void SelectNextItem();
  void SelectPreItem();
  void ClearSelectState();
  BOOL GetSelectItemData(DWORD& stockIndex, QString& name);
  BOOL GetItemData(int row, DWORD& stockIndex, QString& name);
  BOOL GetItemData(int row, QString& code, QString& name);
  CSearchListCtrl* GetListCtrl() const { return m_list.get(); }
  // The focus is in the list, or, with no focused control, its window is the active one (a
  // desktop that activates the shown drop-down leaves no focused control).
  BOOL HoldsFocus() const;
  void OnMouseWheel(IBaseData* data);
  ZV_LOCAL static QString ConvertStockType(UINT marketType);
  ZV_LOCAL int GetListHeight();
  DWORD LastOwnStock() const { return m_lastOwn; }

  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  ZV_LOCAL void AdjustCtrl();
  ZV_LOCAL void InitHeadCtrl();

 private:
  ZV_LOCAL void ScrollBy(int pixels);
  ZV_LOCAL void RaisePick(int row);

  ServiceSource m_services;
  std::unique_ptr<CSearchListCtrl> m_list;
  CImageList m_images;
  BOOL m_noResult = TRUE;
  ComPtr<ICallback> m_handler;
  DWORD m_lastOwn = DWORD(-1);
};
