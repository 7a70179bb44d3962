// The web view of the group hall: every address the page goes to is logged; a group choice
// is never loaded: an accepted one goes to the hall dialog as message 1676.
#pragma once

#include <QString>

#include "lookkit/web_view.h"

class CHallList : public CWYWebView {
 public:
  static constexpr UINT kMsgGroupChosen = 1676;

  // Creates the view and routes the page's own navigations (links, redirects) through
  // OnBeforeNavigate2 as well.
  BOOL CreateView(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The hall page's address, whose origin alone may choose groups.
  void SetHallAddress(const QString& address) { m_hallAddress = address; }

  void OnBeforeNavigate2(const QString& url, DWORD flags, const QString& targetFrame, const QByteArray& postData,
                         const QString& headers, BOOL* cancel) override;
  HRESULT OnGetHostInfo(DOCHOSTUIINFO* info) override { return CWYWebView::OnGetHostInfo(info); }

 private:
  QString m_hallAddress;
};
