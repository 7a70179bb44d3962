// The program's page: local HTML in the text browser, remote addresses in Qt WebEngine. The
// engine lives in a library of its own beside the program, loaded the first time a remote
// page is shown, so windows that show none never pay for it.
#include <QStackedLayout>
#include <QWidget>

#include "lookkit/web_page.h"
#include "port/module.h"
#include "shared_gl_context.h"

namespace lookkit {
namespace {

using EngineFactory = WebPage* (*)(QWidget* parent);

// The engine library; the OpenGL context it shares is made first, as the engine looks for it
// while its library loads.
port::Module* LoadEngine() {
  EnsureSharedOpenGLContext();
  return port::Module::Load(port::ProgramFolder() + QStringLiteral("/libzv_webengine.so")).release();
}

// The engine library's page maker, loaded once and kept for the program's life; null when the
// library is missing (remote pages then stay empty). The maker itself answers null when the
// engine cannot start here.
EngineFactory LoadEngineFactory() {
  static port::Module* const engine = LoadEngine();
  return engine ? reinterpret_cast<EngineFactory>(engine->Symbol("zv_create_web_engine_page")) : nullptr;
}

bool IsRemote(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

class RoutingPage final : public WebPage {
 public:
  explicit RoutingPage(QWidget* parent) : m_host(new QWidget(parent)), m_stack(new QStackedLayout(m_host)) {
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_local = Adopt(CreateTextBrowserPage(m_host));
    m_active = m_local.get();
  }

  QWidget* Widget() override { return m_host; }

  void Navigate(const QUrl& url) override {
    if (IsRemote(url) && !m_remote)
      if (const EngineFactory make = LoadEngineFactory())
        if (WebPage* made = make(m_host)) m_remote = Adopt(std::unique_ptr<WebPage>(made));
    Activate(IsRemote(url) && m_remote ? m_remote.get() : m_local.get());
    m_active->Navigate(url);
  }
  void SetHtml(const QString& html, const QUrl& base) override {
    Activate(m_local.get());
    m_local->SetHtml(html, base);
  }
  QUrl Url() const override { return m_active->Url(); }
  QString ToHtml() const override { return m_active->ToHtml(); }
  QString SelectedText() const override { return m_active->SelectedText(); }
  void RunEdit(Edit command) override { m_active->RunEdit(command); }
  void SetScrollBarsVisible(bool visible) override {
    m_scrollBars = visible;
    m_local->SetScrollBarsVisible(visible);
    if (m_remote) m_remote->SetScrollBarsVisible(visible);
  }

 private:
  // A backend whose events are this page's.
  std::unique_ptr<WebPage> Adopt(std::unique_ptr<WebPage> page) {
    page->linkActivated = [this](const QUrl& url) {
      if (linkActivated) linkActivated(url);
    };
    page->documentComplete = [this](const QUrl& url) {
      if (documentComplete) documentComplete(url);
    };
    page->beforeNavigate = [this](const QUrl& url) { return !beforeNavigate || beforeNavigate(url); };
    page->navigateError = [this](const QUrl& url, long status) {
      if (navigateError) navigateError(url, status);
    };
    page->anchorDoubleClicked = [this](const QUrl& url) {
      if (anchorDoubleClicked) anchorDoubleClicked(url);
    };
    page->anchorContextMenu = [this](const QUrl& url) {
      if (anchorContextMenu) anchorContextMenu(url);
    };
    page->newWindowRequested = [this](const QUrl& url) {
      if (newWindowRequested) newWindowRequested(url);
    };
    page->SetScrollBarsVisible(m_scrollBars);
    m_stack->addWidget(page->Widget());
    return page;
  }
  void Activate(WebPage* page) {
    m_active = page;
    m_stack->setCurrentWidget(page->Widget());
  }

  QWidget* m_host;
  QStackedLayout* m_stack;
  std::unique_ptr<WebPage> m_local;
  std::unique_ptr<WebPage> m_remote;
  WebPage* m_active = nullptr;
  bool m_scrollBars = true;
};

}  // namespace

std::unique_ptr<WebPage> CreateProgramPage(QWidget* parent) { return std::make_unique<RoutingPage>(parent); }

}  // namespace lookkit
