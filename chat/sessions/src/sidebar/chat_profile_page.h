// The side bar's profile page, the base page of one-to-one and temporary chats: the contact's
// and the own account's head pictures in a large size, and the shared-stock window.
#pragma once

#include <memory>

#include "module/talkpane_service.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CHeaderStatic;
class CSameStockWnd;

namespace talkpane {
inline constexpr UINT kProfilePageId = 34307;
inline constexpr UINT kSameStockWndId = 4;
}  // namespace talkpane

class ZV_TEST_API CChatProfilePage : public CWnd {
 public:
  explicit CChatProfilePage(ServiceSource services = talkpane::PlatformService);
  ~CChatProfilePage() override;

  void SetUin(DWORD uin) { m_uin = uin; }
  void PrepareBackground();
  // Creates the head pictures and the shared-stock window; without the contact information
  // service only the contact's head, without a picture.
  void Fill();

  CHeaderStatic* ContactHead() const { return m_contactHead.get(); }
  CHeaderStatic* OwnHead() const { return m_ownHead.get(); }
  CSameStockWnd* SameStocks() const { return m_stocks.get(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout(int height);

  DWORD m_uin = 0;
  CBrush m_background;
  std::unique_ptr<CHeaderStatic> m_contactHead;
  std::unique_ptr<CHeaderStatic> m_ownHead;
  std::unique_ptr<CSameStockWnd> m_stocks;
  ServiceSource m_services;  // where the contacts' information is found
};
