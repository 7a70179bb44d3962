#include "webengine_page/web_engine_page.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "port/module.h"
#include "widgetry/html_rules.h"

namespace webengine_page {
namespace {

// The failure kinds of the engine's network error codes.
widgetry::LoadFailure failureOf(const QWebEngineLoadingInfo& info) {
  using widgetry::LoadFailure;
  switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::HttpErrorDomain:
      return {LoadFailure::Http, info.errorCode()};
    case QWebEngineLoadingInfo::DnsErrorDomain:
      return {LoadFailure::UnknownHost, 0};
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
      switch (info.errorCode()) {
        case -105:  // name not resolved
        case -137:  // name resolution failed
          return {LoadFailure::UnknownHost, 0};
        case -7:    // timed out
        case -118:  // connection timed out
          return {LoadFailure::TimedOut, 0};
        case -300:  // invalid address
        case -301:  // disallowed scheme
          return {LoadFailure::BadAddress, 0};
        case -102:  // refused
        case -104:  // failed
        case -109:  // unreachable
          return {LoadFailure::Refused, 0};
        default:
          return {LoadFailure::Other, info.errorCode()};
      }
    default:
      return {LoadFailure::Other, info.errorCode()};
  }
}

class Page;

bool sameAddress(const QUrl& a, const QUrl& b) {
  return a.adjusted(QUrl::StripTrailingSlash) == b.adjusted(QUrl::StripTrailingSlash);
}

// A page made only to learn the address of a new window the page asked for.
class NewWindowProbe final : public QWebEnginePage {
 public:
  NewWindowProbe(QWebEngineProfile* profile, lookkit::WebPage* owner) : QWebEnginePage(profile), m_owner(owner) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    if (m_owner->newWindowRequested) m_owner->newWindowRequested(url);
    deleteLater();
    return false;
  }

 private:
  lookkit::WebPage* m_owner;
};

class EnginePage final : public QWebEnginePage {
 public:
  EnginePage(QObject* parent, lookkit::WebPage* owner) : QWebEnginePage(parent), m_owner(owner) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (!isMainFrame) return true;
    // The owner's own navigation was asked about already; a link followed while a page still
    // loads is asked about like any other.
    if (m_ownNavigation.isValid() && sameAddress(url, m_ownNavigation)) {
      m_ownNavigation.clear();
      return true;
    }
    if (m_owner->beforeNavigate) return m_owner->beforeNavigate(url);
    if (type == NavigationTypeLinkClicked && m_owner->linkActivated) {
      m_owner->linkActivated(url);
      return false;
    }
    return true;
  }
  QWebEnginePage* createWindow(WebWindowType) override { return new NewWindowProbe(profile(), m_owner); }

 public:
  // The navigation the owner started itself, until the engine asks about it.
  QUrl m_ownNavigation;

 private:
  lookkit::WebPage* m_owner;
};

class WebEnginePage final : public lookkit::WebPage {
 public:
  explicit WebEnginePage(QWidget* parent) : m_view(new QWebEngineView(parent)) {
    m_page = new EnginePage(m_view, this);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    QObject::connect(m_page, &QWebEnginePage::loadingChanged, m_view, [this](const QWebEngineLoadingInfo& info) {
      if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) return;
      if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        if (documentComplete) documentComplete(info.url());
      } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && navigateError) {
        navigateError(info.url(), widgetry::NavigateErrorStatus(failureOf(info)));
      }
    });
  }

  QWidget* widget() override { return m_view; }
  void navigate(const QUrl& url) override {
    m_page->m_ownNavigation = url;
    m_view->load(url);
  }
  void setHtml(const QString& html, const QUrl& base) override { m_view->setHtml(html, base); }
  QUrl url() const override { return m_view->url(); }
  QString toHtml() const override { return {}; }
  QString selectedText() const override { return m_view->selectedText(); }
  void edit(Edit command) override {
    switch (command) {
      case Edit::Cut:
        m_page->triggerAction(QWebEnginePage::Cut);
        break;
      case Edit::Copy:
        m_page->triggerAction(QWebEnginePage::Copy);
        break;
      case Edit::Paste:
        m_page->triggerAction(QWebEnginePage::Paste);
        break;
      case Edit::SelectAll:
        m_page->triggerAction(QWebEnginePage::SelectAll);
        break;
    }
  }
  void setScrollBarsVisible(bool visible) override {
    m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, visible);
  }

 private:
  QWebEngineView* m_view;
  EnginePage* m_page;
};

}  // namespace

std::unique_ptr<lookkit::WebPage> CreateWebEnginePage(QWidget* parent) {
  return std::make_unique<WebEnginePage>(parent);
}

}  // namespace webengine_page

// The page maker the program's pages load with this library (the caller owns the page).
ZV_EXPORT lookkit::WebPage* zv_create_web_engine_page(QWidget* parent) {
  return webengine_page::CreateWebEnginePage(parent).release();
}
