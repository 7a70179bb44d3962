// The gift web page of the gift dialog: a web view that turns the page's gift addresses into
// the chosen gift and, for a double click, a send request to the dialog (message 1679).
#pragma once

#include <functional>

#include "lookkit/web_view.h"
#include "port/visibility.h"

class ZV_TEST_API CGiftWnd : public CWYWebView {
 public:
  static constexpr UINT kId = 61020;

  DWORD m_giftId = DWORD(-1);
  DWORD m_price = DWORD(-1);
  // The gift page's address: only its origin picks and sends.
  QString m_pageAddress;

  // Creates the page as a hidden child of the dialog; the page's own navigations (links,
  // scripts) pass the gift protocol too.
  BOOL CreatePage(CWnd* dialog);

  void OnBeforeNavigate2(const QString& url, DWORD flags, const QString& targetFrame, const QByteArray& postData,
                         const QString& headers, BOOL* cancel) override;
};
