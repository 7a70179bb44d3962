#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QClipboard>

#include "controls_support.h"
#include "lookkit/web_view.h"

using namespace controls_test;

namespace {

class RecordingView : public CWYWebView {
 public:
  void OnBeforeNavigate2(const QString& url, DWORD, const QString&, const QByteArray&, const QString&,
                         BOOL* cancel) override {
    asked.push_back(url);
    *cancel = url.contains(QLatin1String("blocked")) ? TRUE : FALSE;
  }
  std::vector<QString> asked;
};

}  // namespace

TEST(WebView, HostFlagsAndSwallowedClicks) {
  CWYWebView view;
  DOCHOSTUIINFO info;
  ASSERT_EQ(view.OnGetHostInfo(&info), S_OK);
  EXPECT_EQ(info.cbSize, 20u);
  EXPECT_EQ(info.dwFlags, 0x4000Du);
  view.m_bNoScrollBars = false;
  view.OnGetHostInfo(&info);
  EXPECT_EQ(info.dwFlags, 0x40085u);

  MSG msg;
  msg.message = WM_RBUTTONDOWN;
  EXPECT_TRUE(view.PreTranslateMessage(&msg));
  msg.message = WM_LBUTTONDOWN;
  msg.wParam = MK_LBUTTON | MK_SHIFT;
  EXPECT_TRUE(view.PreTranslateMessage(&msg));
  msg.wParam = MK_LBUTTON;
  EXPECT_FALSE(view.PreTranslateMessage(&msg));
}

TEST(WebView, NavigationAsksFirstAndALoadedPageStopsErasing) {
  RecordingParent parent;
  RecordingView view;
  ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, &parent, 9));
  Pictures files;
  QFile page(files.path(QStringLiteral("page.html")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<html><body><p>hello page</p></body></html>");
  page.close();

  view.Navigate2(files.path(QStringLiteral("blocked.html")));
  EXPECT_FALSE(view.subclassed());
  view.Navigate2(page.fileName());
  EXPECT_EQ(view.asked.size(), 2u);
  EXPECT_TRUE(view.subclassed());
  EXPECT_TRUE(view.page()->toHtml().contains(QLatin1String("hello page")));

  view.OnEditSelectall();
  view.OnEditCopy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello page"));
}
