#include "webengine_page/web_engine_page.h"

#include <QCoreApplication>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "port/module.h"
#include "port/process_info.h"
#include "port/ui/message_box.h"
#include "port/ui/winuser.h"
#include "widgetry/html_rules.h"

namespace webengine_page {
namespace {

// The failure kinds of the engine's network error codes.
widgetry::LoadFailure FailureOf(const QWebEngineLoadingInfo& info) {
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

// Chromium refuses to start as root with its sandbox on, and ends the whole process. Qt
// switches the sandbox off only where the user asks for it (its documented variable, or the
// switch among the engine's own flags); the program never does so on its own.
bool EngineRefusesToStart() {
  if (!port::RunsAsRoot() || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return false;
  const QStringList flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(u' ', Qt::SkipEmptyParts);
  return !flags.contains(QStringLiteral("--no-sandbox"));
}

// Tells the user once why remote pages stay empty. Queued, so that no modal loop runs inside
// the navigation that asked for the page.
void TellRefusalOnce() {
  static bool told = false;
  if (told) return;
  told = true;
  QMetaObject::invokeMethod(
      qApp,
      [] {
        (void)MessageBox(nullptr,
                         QStringLiteral("本程序以 root 用户运行，网页引擎在 root 下无法启用其沙箱，网页将不会显示。\n"
                                        "请以普通用户运行本程序；或设置环境变量 QTWEBENGINE_DISABLE_SANDBOX=1 "
                                        "（关闭网页引擎的沙箱）后重新启动。"),
                         QStringLiteral("提示"), MB_OK | MB_ICONWARNING);
      },
      Qt::QueuedConnection);
}

class Page;

bool SameAddress(const QUrl& a, const QUrl& b) {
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
    if (m_ownNavigation.isValid() && SameAddress(url, m_ownNavigation)) {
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
        navigateError(info.url(), widgetry::NavigateErrorStatus(FailureOf(info)));
      }
    });
  }

  QWidget* Widget() override { return m_view; }
  void Navigate(const QUrl& url) override {
    m_page->m_ownNavigation = url;
    m_view->load(url);
  }
  void SetHtml(const QString& html, const QUrl& base) override { m_view->setHtml(html, base); }
  QUrl Url() const override { return m_view->url(); }
  QString ToHtml() const override { return {}; }
  QString SelectedText() const override { return m_view->selectedText(); }
  void RunEdit(Edit command) override {
    // In the order of Edit.
    static constexpr QWebEnginePage::WebAction kActions[] = {QWebEnginePage::Cut, QWebEnginePage::Copy,
                                                             QWebEnginePage::Paste, QWebEnginePage::SelectAll};
    m_page->triggerAction(kActions[static_cast<int>(command)]);
  }
  void SetScrollBarsVisible(bool visible) override {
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

// The page maker the program's pages load with this library (the caller owns the page); null
// when the engine cannot start here, after telling the user.
ZV_EXPORT lookkit::WebPage* zv_create_web_engine_page(QWidget* parent) {
  if (webengine_page::EngineRefusesToStart()) {
    webengine_page::TellRefusalOnce();
    return nullptr;
  }
  return webengine_page::CreateWebEnginePage(parent).release();
}
