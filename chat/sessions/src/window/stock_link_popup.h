// The stock information popup over a stock link of a chat window's message view: it opens
// half a second after the pointer rests on the link, stays while the pointer is on the link,
// on its way to the popup or on the popup, and hides a second after the pointer left. Its
// timers (25, 32, 33) run on the window.
#pragma once

#include <memory>

#include "port/types.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CChatRichEdit;
class CChatStockInfoDlg;

namespace talkpane {

class ZV_TEST_API StockLinkPopup {
 public:
  // The popup finds the stock services through `services`.
  StockLinkPopup(CWnd& window, ServiceSource services);
  ~StockLinkPopup();

  // The pointer rests on the link of `stockId` in `view`.
  void Hover(CChatRichEdit& view, DWORD stockId);
  // A timer of the window; false when it is not one of the popup's.
  bool OnTimer(UINT_PTR id, CChatRichEdit* view);
  // Stops a pending opening and hides the popup.
  void Cancel();

  CChatStockInfoDlg* Popup() const { return m_popup.get(); }

 private:
  CWnd& m_window;
  ServiceSource m_services;
  bool m_pending = false;
  DWORD m_stockId = 0;
  CRect m_anchor;
  std::unique_ptr<CChatStockInfoDlg> m_popup;
};

}  // namespace talkpane
