// The program's one web-view interface: a page shown inside a window. The text-browser page
// shows local HTML without scripts; remote pages are shown by Qt WebEngine behind this same
// interface. Address rules (error pages, retries, parameters) live with the callers.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QUrl>

#include "port/visibility.h"

class QWidget;

namespace lookkit {

class ZV_API WebPage {
 public:
  enum class Edit { Cut, Copy, Paste, SelectAll };

  virtual ~WebPage() = default;
  virtual QWidget* Widget() = 0;
  virtual void Navigate(const QUrl& url) = 0;
  virtual void SetHtml(const QString& html, const QUrl& base = {}) = 0;
  virtual QUrl Url() const = 0;
  virtual QString ToHtml() const = 0;
  virtual QString SelectedText() const = 0;
  // Acts on the page's selection without asking.
  virtual void RunEdit(Edit command) = 0;
  virtual void SetScrollBarsVisible(bool visible) = 0;

  // A link the user followed; the owner decides whether to navigate.
  std::function<void(const QUrl&)> linkActivated;
  // A document finished loading.
  std::function<void(const QUrl&)> documentComplete;
  // When set, asked before each navigation the page starts itself (links, forms,
  // redirects); false cancels it.
  std::function<bool(const QUrl&)> beforeNavigate;
  // A load failed: the HTTP status, or an INET_E_* code for failures below HTTP.
  std::function<void(const QUrl&, long)> navigateError;
  // The page asked for a new window on the address.
  std::function<void(const QUrl&)> newWindowRequested;
  // A double-click, and a right-click, on the page: the address of the anchor under the
  // pointer, or an empty address off the anchors. A single click on an anchor is linkActivated.
  std::function<void(const QUrl&)> anchorDoubleClicked;
  std::function<void(const QUrl&)> anchorContextMenu;
};

using WebPageFactory = std::function<std::unique_ptr<WebPage>(QWidget* parent)>;
// A page over QTextBrowser: local files and HTML; other addresses show nothing.
ZV_API std::unique_ptr<WebPage> CreateTextBrowserPage(QWidget* parent);
// The program's page: local files and HTML in the text browser; http and https addresses in
// Qt WebEngine, from the library libzv_webengine.so beside the program, loaded the first time
// a remote page is shown (without it they show nothing).
std::unique_ptr<WebPage> CreateProgramPage(QWidget* parent);
// The factory web views use (the program's page unless replaced); returns the previous.
ZV_API WebPageFactory SetWebPageFactory(WebPageFactory factory);
ZV_API std::unique_ptr<WebPage> CreateWebPage(QWidget* parent);

}  // namespace lookkit
