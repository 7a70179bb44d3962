/*
 * Watches the navigations of the hall's web view and takes group choices out of them. The page's
 * own navigations arrive through the beforeNavigate hook and join the same OnBeforeNavigate2
 * route. There JudgeChoice weighs a choice against the address given by SetHallAddress, which must
 * therefore be set first.
 */
#include "hall/hall_list.h"

#include <QUrl>

#include "hall/hall_address.h"
#include "manager/module_log.h"

using homedeck::hall::ChoiceVerdict;

namespace {

const char16_t* Utf16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

}  // namespace

BOOL CHallList::CreateView(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!Create(style, rect, parent, id)) return FALSE;
  if (lookkit::WebPage* view = Page()) {
    view->beforeNavigate = [this](const QUrl& url) {
      BOOL cancel = FALSE;
      OnBeforeNavigate2(url.toString(), 0, {}, {}, {}, &cancel);
      // The hook's answer is whether to go on, the opposite of the cancel flag.
      return !cancel;
    };
  }
  return TRUE;
}

void CHallList::OnBeforeNavigate2(const QString& url, DWORD flags, const QString& targetFrame,
                                  const QByteArray& postData, const QString& headers, BOOL* cancel) {
  homedeck::WriteModuleLog(u"CHallList", 2, u"-", __LINE__, u"--", u"大厅交互协议=%s\n", Utf16(url));
  if (homedeck::hall::IsGroupChoice(url)) {
    // Cancelled before it is judged, so a refused choice is not loaded either.
    if (cancel) *cancel = TRUE;
    const homedeck::hall::Choice choice = homedeck::hall::JudgeChoice(url, m_hallAddress);
    if (choice.verdict == ChoiceVerdict::Accepted) {
      if (CWnd* parent = GetParent()) parent->SendMessage(kMsgGroupChosen, WPARAM(choice.group), 0);
    } else {
      homedeck::WriteModuleLog(u"CHallList", 2, u"-", __LINE__, u"--", u"group choice refused (%s)\n",
                               choice.verdict == ChoiceVerdict::ForeignOrigin ? u"foreign origin" : u"bad number");
    }
  }
  CWYWebView::OnBeforeNavigate2(url, flags, targetFrame, postData, headers, cancel);
}
