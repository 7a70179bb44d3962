/*
 * Shows local HTML in a QTextBrowser, reports clicks and finished documents through the page's
 * callbacks, and picks the backend for new pages. The browser never follows a link itself: a click
 * goes to linkActivated, and whoever set that decides whether to navigate. SetHtml, and Navigate
 * for a local file, report documentComplete before they return, so the callback has to be set
 * first. CreateWebPage uses the replacement factory if one is set, otherwise the program's own
 * page.
 */
#include <QMouseEvent>
#include <QTextBrowser>

#include "lookkit/web_page.h"

namespace lookkit {
namespace {

class TextBrowserPage : public WebPage, public QObject {
 public:
  explicit TextBrowserPage(QWidget* parent) : m_browser(new QTextBrowser(parent)) {
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    m_browser->setContextMenuPolicy(Qt::NoContextMenu);
    m_browser->setFrameShape(QFrame::NoFrame);
    QObject::connect(m_browser, &QTextBrowser::anchorClicked, m_browser, [this](const QUrl& url) {
      if (linkActivated) linkActivated(url);
    });
    // Mouse events reach the viewport, not the browser, so the filter sits there; their positions
    // are then already in the viewport coordinates that anchorAt expects.
    m_browser->viewport()->installEventFilter(this);
  }
  ~TextBrowserPage() override = default;

  QWidget* Widget() override { return m_browser; }

  void Navigate(const QUrl& url) override {
    // Kept even when nothing can be shown, so Url() answers the requested address; a non-local one
    // ends without documentComplete.
    m_url = url;
    if (!url.isLocalFile()) {
      // Remote and other addresses need a web engine; the page stays empty.
      m_browser->clear();
      return;
    }
    m_browser->setSource(url);
    if (documentComplete) documentComplete(url);
  }

  void SetHtml(const QString& html, const QUrl& base) override {
    m_url = base;
    m_browser->document()->setBaseUrl(base);
    m_browser->setHtml(html);
    if (documentComplete) documentComplete(base);
  }

  QUrl Url() const override { return m_url; }

  // Double-clicks and right-clicks report the anchor under the pointer; a right-click on its
  // release, as the view's message filter takes right-button presses.
  bool eventFilter(QObject*, QEvent* event) override {
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (!doubleClick && !release) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto& report = doubleClick ? anchorDoubleClicked : anchorContextMenu;
    if (!report || (release && mouse->button() != Qt::RightButton)) return false;
    const QString anchor = m_browser->anchorAt(mouse->position().toPoint());
    // A relative anchor is resolved against the document's base: b.html under dir/a.html is
    // reported as dir/b.html. With no anchor under the pointer the callback still runs, with an
    // empty QUrl.
    report(anchor.isEmpty() ? QUrl() : m_browser->document()->baseUrl().resolved(QUrl(anchor)));
    return false;
  }
  QString ToHtml() const override { return m_browser->toHtml(); }
  QString SelectedText() const override { return m_browser->textCursor().selectedText(); }

  void RunEdit(Edit command) override {
    switch (command) {
      case Edit::Cut:
        m_browser->cut();
        break;
      case Edit::Copy:
        m_browser->copy();
        break;
      case Edit::Paste:
        m_browser->paste();
        break;
      case Edit::SelectAll:
        m_browser->selectAll();
        break;
    }
  }

  void SetScrollBarsVisible(bool visible) override {
    const Qt::ScrollBarPolicy policy = visible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    m_browser->setVerticalScrollBarPolicy(policy);
    m_browser->setHorizontalScrollBarPolicy(policy);
  }

 private:
  QTextBrowser* m_browser;  // owned by its parent widget
  QUrl m_url;
};

WebPageFactory& Factory() {
  static WebPageFactory current;
  return current;
}

}  // namespace

std::unique_ptr<WebPage> CreateTextBrowserPage(QWidget* parent) { return std::make_unique<TextBrowserPage>(parent); }

WebPageFactory SetWebPageFactory(WebPageFactory replacement) {
  // The previous factory goes back to the caller, who can set it again later; an empty replacement
  // brings CreateProgramPage back.
  return std::exchange(Factory(), std::move(replacement));
}

std::unique_ptr<WebPage> CreateWebPage(QWidget* parent) {
  return Factory() ? Factory()(parent) : CreateProgramPage(parent);
}

}  // namespace lookkit
