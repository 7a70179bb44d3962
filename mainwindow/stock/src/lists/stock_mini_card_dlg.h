// A small pop-up card about one stock: a head with its name, code, price and change, and one
// of three views chosen by tabs at the bottom. It hides itself half a second after the
// pointer has left it.
#pragma once

#include <array>
#include <memory>

#include "lookkit/my_base_dlg.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseArray;

namespace homedeck::stock {

class MiniCardViews;

class ZV_TEST_API CStockMiniCardDlg : public CMyBaseDlg {
 public:
  static constexpr UINT kTemplateId = 6196;
  static constexpr UINT_PTR kAutoHideTimer = 1001;
  static constexpr UINT kAutoHideMs = 500;
  static constexpr UINT kTabHoverMs = 100;
  static constexpr int kHeadHeight = 46;

  CStockMiniCardDlg(ServiceSource services, std::unique_ptr<MiniCardViews> views);
  ~CStockMiniCardDlg() override;

  // Opens the card for a stock at a screen point: creates the window when needed, passes the
  // stock to the views and shows it.
  void OpenForStock(DWORD stock, POINT at);
  DWORD Stock() const { return m_stock; }
  int SelectedTab() const { return m_selectedTab; }
  void SelectTab(int tab);
  // Repaints when the list of updated stock ids (dwords) holds the card's stock.
  bool RefreshOnUpdate(IBaseArray* ids);
  CRect TabRect(int tab) const { return m_tabs[tab]; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(CDC& dc) override;

 private:
  void ArmAutoHide();
  void TabAt(POINT point);
  CRect PanelRect() const;

  ServiceSource m_services;
  std::unique_ptr<MiniCardViews> m_views;
  DWORD m_stock = 0;
  int m_selectedTab = -1;
  bool m_tracking = false;
  std::array<CRect, 3> m_tabs;
  CFont m_nameFont, m_codeFont, m_priceFont, m_changeFont;
  // The tab strip drawn with tab 0, 1 or 2 chosen; the rise and fall arrows.
  std::array<CBitmap, 3> m_tabStrips;
  CBitmap m_arrowUp, m_arrowDown;
};

}  // namespace homedeck::stock
