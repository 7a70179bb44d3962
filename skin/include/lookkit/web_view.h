// The embedded web page view of the client's windows: no border, no scroll bars (or flat
// ones), no context menu, no shift-click into a new window and no background erasing.
#pragma once

#include <memory>

#include <QString>

#include "lookkit/web_page.h"
#include "port/hresult.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

// The host-information record a view fills in.
struct DOCHOSTUIINFO {
  ULONG cbSize = 0;
  DWORD dwFlags = 0;
  DWORD dwDoubleClick = 0;
};
inline constexpr DWORD DOCHOSTUIFLAG_DIALOG = 0x1;
inline constexpr DWORD DOCHOSTUIFLAG_NO3DBORDER = 0x4;
inline constexpr DWORD DOCHOSTUIFLAG_SCROLL_NO = 0x8;
inline constexpr DWORD DOCHOSTUIFLAG_FLAT_SCROLLBAR = 0x80;
inline constexpr DWORD DOCHOSTUIFLAG_THEME = 0x40000;

class ZV_API CWYWebView : public CWnd {
 public:
  CWYWebView();
  ~CWYWebView() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Asks OnBeforeNavigate2, then loads the address unless cancelled.
  void Navigate2(const QString& url);

  virtual HRESULT OnGetHostInfo(DOCHOSTUIINFO* info);
  virtual void OnInitialUpdate() {}
  // The base lets every navigation through.
  virtual void OnBeforeNavigate2(const QString& url, DWORD flags, const QString& targetFrame,
                                 const QByteArray& postData, const QString& headers, BOOL* cancel);
  virtual void OnDocumentComplete(const QString& url);
  // Stops the page from erasing its background (once a document has loaded).
  ZV_LOCAL void SubclassIEWnd();
  ZV_LOCAL void OnEditCut();
  void OnEditCopy();
  ZV_LOCAL void OnEditPaste();
  void OnEditSelectall();

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  lookkit::WebPage* Page() const { return m_page.get(); }
  bool Subclassed() const { return m_subclassed; }
  bool m_bNoScrollBars = true;

 private:
  ZV_LOCAL void ApplyEdit(lookkit::WebPage::Edit command);
  std::unique_ptr<lookkit::WebPage> m_page;
  bool m_subclassed = false;
};
