// The web view shows a remote page with the web engine, loaded the first time one is shown.
#include <gtest/gtest.h>

#include <vector>

#include <QCoreApplication>
#include <QWidget>

#include "lookkit/web_view.h"
#include "port/process_info.h"
#include "testing/event_loop.h"
#include "testing/fake_http_server.h"
#include "testing/recorded_message_boxes.h"

namespace {

class Host : public CWnd {
 public:
  Host() {
    CreateEx(0, QStringLiteral("Host"), {}, WS_POPUP, RECT{0, 0, 420, 300}, nullptr, 0);
    ShowWindow(SW_SHOWNA);
  }
};

}  // namespace

TEST(RemotePage, AServedPageLoadsInTheEngineAndLocalHtmlStaysInTheTextBrowser) {
  // The engine refuses to run as root with its sandbox; tests may run as root.
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  testing_support::FakeHttpServer server;
  ASSERT_TRUE(server.listen());
  server.setHandler([](const testing_support::FakeHttpServer::Request&) {
    testing_support::FakeHttpServer::Response response;
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/html; charset=utf-8"));
    response.body = "<html><head><title>hall</title></head><body><p>group hall</p></body></html>";
    return response;
  });

  Host host;
  CWYWebView view;
  ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 280}, &host, 1));
  view.Page()->SetHtml(QStringLiteral("<p>local</p>"));
  EXPECT_EQ(
      view.Page()->Widget()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)->metaObject()->className(),
      QByteArray("QTextBrowser"));

  QString completed;
  view.Page()->documentComplete = [&](const QUrl& url) { completed = url.toString(); };
  view.Navigate2(server.url(QStringLiteral("/hall.html")));
  ASSERT_TRUE(testing_support::runUntil([&] { return !completed.isEmpty(); }, 60000));
  EXPECT_EQ(completed, server.url(QStringLiteral("/hall.html")));
  // The engine may also ask for the site's icon, at a time of its own.
  std::vector<QByteArray> pages;
  for (const auto& request : server.requests())
    if (request.path != "/favicon.ico") pages.push_back(request.path);
  EXPECT_EQ(pages, std::vector<QByteArray>{"/hall.html"});

  // The page's text is in the engine's document: selecting all of it gives it back.
  view.OnEditSelectall();
  ASSERT_TRUE(testing_support::runUntil([&] { return !view.Page()->SelectedText().isEmpty(); }, 20000));
  EXPECT_EQ(view.Page()->SelectedText().trimmed(), QStringLiteral("group hall"));

  // Local HTML goes back to the text browser.
  view.Page()->SetHtml(QStringLiteral("<p>record</p>"));
  EXPECT_TRUE(view.Page()->ToHtml().contains(QStringLiteral("record")));
}

// A link followed while the page still loads is asked about like any other navigation; only
// the view's own navigation passes unasked.
TEST(RemotePage, ALinkFollowedWhileThePageLoadsIsAskedAbout) {
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  testing_support::FakeHttpServer server;
  ASSERT_TRUE(server.listen());
  server.setHandler([](const testing_support::FakeHttpServer::Request&) {
    testing_support::FakeHttpServer::Response response;
    response.hang = true;  // the page never finishes loading
    return response;
  });

  Host host;
  CWYWebView view;
  ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 280}, &host, 1));
  QStringList asked;
  view.Page()->beforeNavigate = [&](const QUrl& url) {
    asked.append(url.toString());
    return false;
  };
  view.Navigate2(server.url(QStringLiteral("/slow.html")));
  ASSERT_TRUE(testing_support::runUntil([&] { return !server.requests().isEmpty(); }, 60000));

  // The engine's view takes addresses as a link does.
  QWidget* engine = nullptr;
  for (QWidget* w : view.Page()->Widget()->findChildren<QWidget*>())
    if (w->metaObject()->indexOfProperty("url") >= 0) engine = w;
  ASSERT_NE(engine, nullptr);
  const QString link = server.url(QStringLiteral("/gift#id=1&pri=10"));
  engine->setProperty("url", QUrl(link));
  ASSERT_TRUE(testing_support::runUntil([&] { return !asked.isEmpty(); }, 60000));
  EXPECT_EQ(asked, QStringList{link});
  EXPECT_EQ(server.requests().size(), 1);  // the refused link was not fetched
}

// The engine will not start as root with its sandbox on and would end the program. Unless the
// user switched the sandbox off, the user is told once and remote pages stay empty.
TEST(RemotePage, AsRootWithTheSandboxOnTheUserIsToldOnceAndTheProgramGoesOn) {
  if (!port::RunsAsRoot()) GTEST_SKIP() << "the engine refuses only root";
  qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
  qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  testing_support::RecordedMessageBoxes boxes;
  testing_support::FakeHttpServer server;
  ASSERT_TRUE(server.listen());

  Host host;
  CWYWebView view;
  ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 280}, &host, 1));
  view.Navigate2(server.url(QStringLiteral("/gift.html")));
  ASSERT_TRUE(testing_support::runUntil([&] { return !boxes.texts.isEmpty(); }, 20000));
  view.Navigate2(server.url(QStringLiteral("/gift.html")));
  testing_support::runUntil([] { return false; }, 500);
  EXPECT_EQ(boxes.texts.size(), 1);
  EXPECT_TRUE(boxes.texts.value(0).contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX")));
  EXPECT_TRUE(server.requests().isEmpty());
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
