/*
 * Watches each address the gift page is about to open and picks gifts out of it. A pick is left in
 * m_giftId and m_price, where CGiftDlg::Send reads it.
 */
#include "gift/gift_wnd.h"

#include <QUrl>

#include "gift/gift_dlg.h"
#include "gift/gift_rules.h"
#include "shared/module_log.h"

BOOL CGiftWnd::CreatePage(CWnd* dialog) {
  if (!Create(WS_CHILD, RECT{}, dialog, kId)) return FALSE;
  Page()->beforeNavigate = [this](const QUrl& url) {
    BOOL cancel = FALSE;
    OnBeforeNavigate2(url.toString(), 0, {}, {}, {}, &cancel);
    return !cancel;
  };
  return TRUE;
}

void CGiftWnd::OnBeforeNavigate2(const QString& url, DWORD flags, const QString& targetFrame,
                                 const QByteArray& postData, const QString& headers, BOOL* cancel) {
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"CGiftWnd", u"礼物交互协议=%s\n",
                   reinterpret_cast<const char16_t*>(url.utf16()));
  const talkpane::gift::GiftNavigation navigation = talkpane::gift::ReadGiftNavigation(url, m_pageAddress);
  // Both change together or not at all, so a price never belongs to another gift.
  if (navigation.giftId && navigation.price) {
    m_giftId = *navigation.giftId;
    m_price = *navigation.price;
  }
  if (navigation.cancel && cancel) *cancel = TRUE;
  // Posted, not sent, so that this navigation callback finishes before the dialog starts sending.
  if (navigation.send)
    if (CWnd* dialog = GetParent()) (void)dialog->PostMessage(talkpane::kMsgGiftSendNow, 0, 0);
  CWYWebView::OnBeforeNavigate2(url, flags, targetFrame, postData, headers, cancel);
}
