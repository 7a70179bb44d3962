// The web page control: a page without border or (optionally) scroll bars, silent about
// script errors, that shows a local error page when a page cannot be loaded, returns to the
// failed address from that page's retry link, tells an owner window before each navigation
// (1324) and when a document completes (1325), and filters Shift+left clicks and right
// clicks. New windows open only for http and https addresses, in the desktop's browser.
#pragma once

#include <memory>

#include <QString>

#include "lookkit/web_view.h"
#include "port/hresult.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

namespace lookkit {
class WebPage;
}

inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr int MA_ACTIVATE = 1;
inline constexpr int MA_NOACTIVATEANDEAT = 4;

class ZV_API CDORHtmlCtrlEx : public CWnd {
 public:
  CDORHtmlCtrlEx();
  ~CDORHtmlCtrlEx() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Asks OnBeforeNavigate2, then loads the address unless cancelled.
  void Navigate2(const QString& address);

  void SetMsgWnd(CWnd* window) { m_msgWnd = window; }
  CWnd* GetMsgWnd() const { return m_msgWnd; }
  ZV_LOCAL void OnEditCut();
  ZV_LOCAL void OnEditCopy();
  ZV_LOCAL void OnEditPaste();
  ZV_LOCAL void OnEditSelectall();

  BOOL PreTranslateMessage(MSG* msg) override;
  virtual void PostNcDestroy() {}
  virtual void OnInitialUpdate() {}
  virtual HRESULT OnGetHostInfo(DOCHOSTUIINFO* info);
  virtual void OnBeforeNavigate2(const QString& address, BOOL* cancel);
  virtual void OnNewWindow2(const QString& address, BOOL* cancel);
  virtual void OnDocumentComplete(const QString& address);
  virtual void OnNavigateError(const QString& address, const QString& frame, long status, BOOL* cancel);
  virtual int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);
  virtual void OnDestroy();
  virtual void OnAppCmd(const QString&) {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  lookkit::WebPage* Page() const { return m_page.get(); }
  const QString& FailedAddress() const { return m_failed; }
  int m_noScrollBars = 1;

 private:
  ZV_LOCAL void Notify(UINT message, const QString& address);

  std::unique_ptr<lookkit::WebPage> m_page;
  CWnd* m_msgWnd = nullptr;
  QString m_failed;
};
